// Contact and trigger events: after each step the persistent manifolds are
// read into per-collider-pair touches, merged with the pairs touching after
// the previous step (both sorted by pair key), and begin/stay/end go to the
// components of both sides. Events are gathered first and delivered after,
// so callbacks may add, remove or move anything.
#include <algorithm>
#include <array>
#include <memory>

#include "engine/physics/detail/PhysicsImpl.h"

namespace engine::detail {
namespace {

// A pair begins when a point penetrates and stays while one is within this
// distance, so resting contacts on rounded or hull shapes do not flicker.
constexpr float kStayDistance = 0.005f;

btVector3 PreVelocity(const Record* r) {
  if (!r) return btVector3(0, 0, 0);
  if (r->kind == Record::Kind::Trigger) return r->follow ? r->follow->preVelocity : btVector3(0, 0, 0);
  return r->kind == Record::Kind::Body ? r->preVelocity : btVector3(0, 0, 0);
}

bool Dead(const Collider* c) { return c->IsDestroyed() || c->gameObject().IsDestroyed(); }

// Stable sort by pair key: least significant byte first over the bytes the
// slot numbers use, so equal keys keep their order. A busy step has
// thousands of touching manifolds.
template <typename T, typename KeyOf>
void SortByKey(std::vector<T>& items, std::vector<T>& scratch, std::uint32_t maxSlot, KeyOf key) {
  if (items.size() < 64) {
    std::stable_sort(items.begin(), items.end(), [&](const T& x, const T& y) { return key(x) < key(y); });
    return;
  }
  int bytes = 1;
  while (bytes < 4 && (maxSlot >> (8 * bytes)) != 0) ++bytes;
  scratch.resize(items.size());
  for (int half = 0; half < 2; ++half)
    for (int byte = 0; byte < bytes; ++byte) {
      const int shift = 32 * half + 8 * byte;
      size_t count[257] = {};
      for (const T& r : items) ++count[((key(r) >> shift) & 0xff) + 1];
      for (int k = 0; k < 256; ++k) count[k + 1] += count[k];
      for (const T& r : items) scratch[count[(key(r) >> shift) & 0xff]++] = r;
      items.swap(scratch);
    }
}

struct Delivery {
  enum class Kind : std::uint8_t { Collision, Trigger };
  ContactEvent::Type type;
  Kind kind;
  const Collision* collision;
  Collider* other;
};

void Call(Component& c, const Delivery& d) {
  if (d.kind == Delivery::Kind::Trigger) {
    switch (d.type) {
      case ContactEvent::Type::Begin:
        c.OnTriggerEnter(*d.other);
        break;
      case ContactEvent::Type::Stay:
        c.OnTriggerStay(*d.other);
        break;
      case ContactEvent::Type::End:
        c.OnTriggerExit(*d.other);
        break;
    }
  } else {
    switch (d.type) {
      case ContactEvent::Type::Begin:
        c.OnCollisionEnter(*d.collision);
        break;
      case ContactEvent::Type::Stay:
        c.OnCollisionStay(*d.collision);
        break;
      case ContactEvent::Type::End:
        c.OnCollisionExit(*d.collision);
        break;
    }
  }
}

}  // namespace

bool PhysicsImpl::SlotLive(int slot, std::uint32_t gen) const {
  return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[slot].collider &&
         slots[slot].generation == gen;
}

void PhysicsImpl::ReleaseSlot(int slot) {
  ColliderSlot& s = slots[slot];
  if (s.collider) {
    s.collider->physics_ = nullptr;
    s.collider->slot_ = -1;
    s.collider->record_ = nullptr;
  }
  s.collider = nullptr;
  s.leaving = false;
  s.pendingEnds = 0;
  ++s.generation;
  freeSlots.push_back(slot);
}

void PhysicsImpl::EndPairsOf(int slot) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->key.a != slot && it->key.b != slot) {
      ++it;
      continue;
    }
    if (it->reported) {
      pendingEnds.push_back({ContactEvent::Type::End, *it, 0, 0});
      ++slots[it->key.a].pendingEnds;
      ++slots[it->key.b].pendingEnds;
    }
    it = pairs.erase(it);
  }
}

void PhysicsImpl::DeliverPendingEndsOf(int slot) {
  std::vector<ContactEvent> mine;
  for (auto it = pendingEnds.begin(); it != pendingEnds.end();) {
    if (it->pair.key.a == slot || it->pair.key.b == slot) {
      mine.push_back(*it);
      it = pendingEnds.erase(it);
    } else {
      ++it;
    }
  }
  for (const ContactEvent& e : mine) {
    DeliverEvent(e);
    for (int s : {e.pair.key.a, e.pair.key.b})
      if (s != slot && SlotLive(s, s == e.pair.key.a ? e.pair.key.genA : e.pair.key.genB) &&
          --slots[s].pendingEnds == 0 && slots[s].leaving)
        ReleaseSlot(s);
  }
  slots[slot].pendingEnds = 0;
}

void PhysicsImpl::CollectTouches() {
  manifoldTouches.clear();
  runs.clear();
  keptPairs.clear();
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    auto* r0 = static_cast<Record*>(m->getBody0()->getUserPointer());
    auto* r1 = static_cast<Record*>(m->getBody1()->getUserPointer());
    if (!r0 || !r1) continue;
    // Neither side moved (bodies asleep before and after the step, statics
    // where they were): the points are what they were at the last step, so
    // are its pairs, and their stay events are paused. Keep the pairs; skip
    // the points.
    const bool unchanged = !r0->ChangedInStep() && !r1->ChangedInStep() && !r0->Active() && !r1->Active();
    if (unchanged && r0->colliderSlots.size() == 1 && r1->colliderSlots.size() == 1) {
      // One collider a side (the usual case): one pair, if any point is near enough.
      const int s0 = r0->colliderSlots[0], s1 = r1->colliderSlots[0];
      if (s0 < 0 || s1 < 0 || s0 == s1) continue;
      bool near = false;
      for (int j = 0; j < count && !near; ++j) near = m->getContactPoint(j).getDistance() <= kStayDistance;
      if (!near) continue;
      PairKey pk;
      pk.a = std::min(s0, s1);
      pk.b = std::max(s0, s1);
      keptPairs.push_back(pk.Key());
      continue;
    }
    const size_t first = manifoldTouches.size();
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& cp = m->getContactPoint(j);
      const float d = cp.getDistance();
      if (d > kStayDistance) continue;
      // Slots, not colliders: reading every collider would cost a cache miss a point.
      const int s0 = SlotOf(*r0, cp.m_index0), s1 = SlotOf(*r1, cp.m_index1);
      if (s0 < 0 || s1 < 0 || s0 == s1) continue;
      const bool swap = s0 > s1;
      Touch t;
      t.pair.a = swap ? s1 : s0;
      t.pair.b = swap ? s0 : s1;
      t.key = t.pair.Key();
      if (unchanged) {
        if (keptPairs.empty() || keptPairs.back() != t.key) keptPairs.push_back(t.key);
        continue;
      }
      t.pair.genA = slots[t.pair.a].generation;
      t.pair.genB = slots[t.pair.b].generation;
      t.recA = swap ? r1 : r0;
      t.recB = swap ? r0 : r1;
      t.pointA = swap ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
      t.pointB = swap ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB();
      t.normalToA = swap ? -cp.m_normalWorldOnB : cp.m_normalWorldOnB;
      t.distance = d;
      t.impulse = cp.getAppliedImpulse();
      manifoldTouches.push_back(t);
    }
    // Runs of one key; a manifold between compound bodies may mix several
    // (a stable insertion sort: a manifold holds a handful of points).
    for (size_t k = first + 1; k < manifoldTouches.size(); ++k)
      for (size_t q = k; q > first && manifoldTouches[q].key < manifoldTouches[q - 1].key; --q)
        std::swap(manifoldTouches[q], manifoldTouches[q - 1]);
    for (size_t k = first; k < manifoldTouches.size();) {
      size_t e = k + 1;
      while (e < manifoldTouches.size() && manifoldTouches[e].key == manifoldTouches[k].key) ++e;
      runs.push_back(
          {manifoldTouches[k].key, static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(e - k)});
      k = e;
    }
  }
  // Sorting the runs (a few per manifold) instead of every point gives the
  // same order as a stable sort of the points by key.
  const auto maxSlot = static_cast<std::uint32_t>(slots.size());
  SortByKey(runs, runsScratch, maxSlot, [](const TouchRun& r) { return r.key; });
  touches.clear();
  touches.reserve(manifoldTouches.size());
  for (const TouchRun& r : runs)
    touches.insert(touches.end(), manifoldTouches.begin() + r.begin,
                   manifoldTouches.begin() + r.begin + r.count);
  for (Record* r : changedStatics) r->poseChanged = false;
  changedStatics.clear();
  SortByKey(keptPairs, keptScratch, maxSlot, [](std::uint64_t k) { return k; });
  keptPairs.erase(std::unique(keptPairs.begin(), keptPairs.end()), keptPairs.end());
}

void PhysicsImpl::Dispatch() {
  events.clear();
  nextPairs.clear();
  const size_t nt = touches.size(), np = pairs.size();
  size_t i = 0, k = 0, kept = 0;
  constexpr std::uint64_t kEnd = ~0ull;
  while (i < nt || k < np) {
    const std::uint64_t tk = i < nt ? touches[i].key : kEnd;
    const std::uint64_t pk = k < np ? pairs[k].key.Key() : kEnd;
    if (tk <= pk) {
      size_t j = i;
      float nearest = touches[i].distance;
      while (j < nt && touches[j].key == tk) nearest = std::min(nearest, touches[j++].distance);
      const Touch& t = touches[i];
      const bool existing = tk == pk;
      if (existing || nearest <= 0) {
        PairState ps = existing ? pairs[k] : PairState{t.pair, false, false};
        ps.trigger = t.recA->kind == Record::Kind::Trigger || t.recB->kind == Record::Kind::Trigger;
        // Collisions report only when a dynamic body takes part (a kinematic
        // body sliding over a static one makes no sound).
        const bool report = ps.trigger || t.recA->dynamic || t.recB->dynamic;
        ContactEvent::Type type = ContactEvent::Type::Stay;
        bool emit = true;
        if (report && !ps.reported)
          type = ContactEvent::Type::Begin;
        else if (!report && ps.reported)
          type = ContactEvent::Type::End;
        else if (!report)
          emit = false;
        ps.reported = report;
        if (emit) events.push_back({type, ps, static_cast<int>(i), static_cast<int>(j - i)});
        nextPairs.push_back(ps);
      }
      if (existing) ++k;
      i = j;
    } else {
      while (kept < keptPairs.size() && keptPairs[kept] < pk) ++kept;
      if (kept < keptPairs.size() && keptPairs[kept] == pk)
        nextPairs.push_back(pairs[k]);  // asleep and unchanged
      else if (pairs[k].reported)
        events.push_back({ContactEvent::Type::End, pairs[k], 0, 0});
      ++k;
    }
  }
  pairs.swap(nextPairs);

  dispatching = true;
  std::vector<ContactEvent> ends;
  ends.swap(pendingEnds);
  for (const ContactEvent& e : ends) {
    DeliverEvent(e);
    for (int s : {e.pair.key.a, e.pair.key.b})
      if (SlotLive(s, s == e.pair.key.a ? e.pair.key.genA : e.pair.key.genB) && --slots[s].pendingEnds <= 0 &&
          slots[s].leaving)
        ReleaseSlot(s);
  }
  for (const ContactEvent& e : events) DeliverEvent(e);
  dispatching = false;
}

void PhysicsImpl::DeliverEvent(const ContactEvent& e) {
  const PairKey& key = e.pair.key;
  if (!SlotLive(key.a, key.genA) || !SlotLive(key.b, key.genB)) return;
  Collider* ca = slots[key.a].collider;
  Collider* cb = slots[key.b].collider;
  const bool end = e.type == ContactEvent::Type::End;
  if (!end && (slots[key.a].leaving || slots[key.b].leaving || Dead(ca) || Dead(cb))) return;
  // Current records: callbacks of earlier events may have rebuilt or removed
  // the ones the touches were read from.
  const Record* ra = ca->record_;
  const Record* rb = cb->record_;
  if (e.type == ContactEvent::Type::Stay && !(ra && ra->Active()) && !(rb && rb->Active())) return;  // asleep

  auto bodyOf = [](const Collider* c, const Record* r) -> RigidBody* {
    if (r && r->body) return r->body;
    return c->AttachedRigidbody();
  };
  RigidBody* bodyA = bodyOf(ca, ra);
  RigidBody* bodyB = bodyOf(cb, rb);

  // Both sides' collisions are filled before any callback runs: callbacks may
  // disable colliders and so free the records read here. Side B mirrors side A.
  const int depth = deliverDepth++;
  if (static_cast<int>(scratch.size()) <= depth)
    scratch.push_back(std::make_unique<std::array<Collision, 2>>());
  Collision& colA = (*scratch[static_cast<size_t>(depth)])[0];
  Collision& colB = (*scratch[static_cast<size_t>(depth)])[1];
  if (!e.pair.trigger) {
    auto names = [](Collision& col, Collider* other, RigidBody* otherBody) {
      col.gameObject = &other->gameObject();
      col.collider = other;
      col.rigidbody = otherBody;
      col.transform = otherBody ? &otherBody->transform() : &other->transform();
      col.contacts.clear();
      col.impulse = Vec3{};
      col.relativeVelocity = Vec3{};
    };
    names(colA, cb, bodyB);
    names(colB, ca, bodyA);
    if (!end) {
      colA.relativeVelocity = FromBt(PreVelocity(rb) - PreVelocity(ra));
      for (int n = 0; n < e.count; ++n) {
        const Touch& t = touches[static_cast<size_t>(e.first + n)];
        const btVector3 mid = (t.pointA + t.pointB) * 0.5f;
        const Vec3 normal = FromBt(t.normalToA);
        colA.impulse += normal * t.impulse;
        // Box faces give each corner twice (front and back of the slab): merge.
        auto same = std::find_if(colA.contacts.begin(), colA.contacts.end(), [&](const ContactPoint& p) {
          return std::fabs(p.point.x - mid.x()) < 1e-4f && std::fabs(p.point.y - mid.y()) < 1e-4f;
        });
        if (same != colA.contacts.end()) {
          same->impulse += t.impulse;
          same->separation = std::min(same->separation, t.distance);
          continue;
        }
        colA.contacts.push_back({Vec3{mid.x(), mid.y(), 0}, normal, t.distance, t.impulse, ca, cb});
      }
      colB.relativeVelocity = -colA.relativeVelocity;
      colB.impulse = -colA.impulse;
      colB.contacts.reserve(colA.contacts.size());
      for (const ContactPoint& p : colA.contacts)
        colB.contacts.push_back({p.point, -p.normal, p.separation, p.impulse, cb, ca});
    }
  }

  auto deliver = [&](bool sideA) {
    Collider* self = sideA ? ca : cb;
    Collider* other = sideA ? cb : ca;
    RigidBody* selfBody = sideA ? bodyA : bodyB;
    Delivery d{e.type, e.pair.trigger ? Delivery::Kind::Trigger : Delivery::Kind::Collision, nullptr, other};
    if (!e.pair.trigger) d.collision = sideA ? &colA : &colB;
    const Delivery* dp = &d;
    GameObject& first = self->gameObject();
    world.ForEachLiveComponent(first, [dp](Component& c) { Call(c, *dp); });
    if (selfBody && &selfBody->gameObject() != &first && !selfBody->gameObject().IsDestroyed())
      world.ForEachLiveComponent(selfBody->gameObject(), [dp](Component& c) { Call(c, *dp); });
  };
  deliver(true);
  // The first side's callbacks may have removed the second collider.
  if (SlotLive(key.b, key.genB) && (end || (!Dead(cb) && !Dead(ca)))) deliver(false);
  --deliverDepth;
}

}  // namespace engine::detail
