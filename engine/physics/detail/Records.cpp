// Records: registration of colliders and bodies, binding colliders to the
// Bullet object they are part of, and the small lookups records need.
#include <algorithm>
#include <cstdint>

#include "engine/physics/detail/PhysicsImpl.h"

namespace engine::detail {

// ------------------------------------------------------------- registration

void PhysicsImpl::Register(Collider& c) {
  if (c.physics_ == this) {
    // Unregister unbound the collider when it left, so it goes back on the dirty list to be bound
    // again; it keeps the slot number it had.
    if (c.slot_ >= 0 && slots[c.slot_].leaving) {  // back before its ends went out
      slots[c.slot_].leaving = false;
      dirtyColliders.push_back(&c);
      structureDirty = true;
    }
    return;
  }
  int slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<int>(slots.size());
    slots.emplace_back();
  }
  // Taken only after the slot is chosen, since emplace_back can move the whole vector and would
  // leave an earlier reference dangling.
  ColliderSlot& s = slots[slot];
  s.collider = &c;
  s.leaving = false;
  s.pendingEnds = 0;
  c.physics_ = this;
  c.slot_ = slot;
  c.record_ = nullptr;
  dirtyColliders.push_back(&c);
  structureDirty = true;
}

void PhysicsImpl::Unregister(Collider& c) {
  if (c.physics_ != this || c.slot_ < 0 || slots[c.slot_].leaving) return;
  const int slot = c.slot_;
  std::erase(dirtyColliders, &c);
  // Unbind takes the collider out of its record first, so if the record is then removed,
  // RemoveRecord does not put this collider back on the dirty list just cleaned.
  if (c.record_) Unbind(c);
  // A slot with ends still pending stays occupied and marked as leaving, so its number cannot go
  // to another collider while those ends refer to it. Without pending ends it is released at once.
  slots[slot].leaving = true;
  EndPairsOf(slot);
  if (slots[slot].pendingEnds == 0) ReleaseSlot(slot);
}

void PhysicsImpl::ColliderChanged(Collider& c) {
  if (c.physics_ != this || c.slot_ < 0 || slots[c.slot_].leaving) return;
  if (std::find(dirtyColliders.begin(), dirtyColliders.end(), &c) == dirtyColliders.end())
    dirtyColliders.push_back(&c);
  structureDirty = true;
}

void PhysicsImpl::ColliderDestroyed(Collider& c) {
  if (c.physics_ != this) return;
  Unregister(c);
  if (c.physics_ != this || c.slot_ < 0) return;  // released already
  const int slot = c.slot_;
  DeliverPendingEndsOf(slot);
  // Delivering the ends may already have released the slot, so it is released here only if it
  // still holds this collider.
  if (slots[slot].collider == &c) ReleaseSlot(slot);
}

// Drops the collider together with its pairs and undelivered ends, where Unregister would keep the
// slot until the ends are out.
void PhysicsImpl::Forget(Collider& c) {
  if (c.physics_ != this || c.slot_ < 0) return;
  const int slot = c.slot_;
  std::erase(dirtyColliders, &c);
  if (c.record_) Unbind(c);
  std::erase_if(pairs, [&](const PairState& p) { return p.key.a == slot || p.key.b == slot; });
  for (auto it = pendingEnds.begin(); it != pendingEnds.end();) {
    if (it->pair.key.a != slot && it->pair.key.b != slot) {
      ++it;
      continue;
    }
    const int other = it->pair.key.a == slot ? it->pair.key.b : it->pair.key.a;
    it = pendingEnds.erase(it);
    // Each erased end also counted for the other collider. If that one was only waiting for this
    // end before leaving, its slot has to be released here.
    if (--slots[other].pendingEnds == 0 && slots[other].leaving) ReleaseSlot(other);
  }
  ReleaseSlot(slot);
}

void PhysicsImpl::Register(RigidBody& b) {
  if (b.physics_ == this) return;
  b.physics_ = this;
  Record* r = NewRecord(Record::Kind::Body, &b.gameObject());
  r->body = &b;
  b.record_ = r;
  bodies.push_back(r);
  orderDirty = true;
  // Colliders on this object and below may have been static or bound to a body higher up. Queueing
  // them lets Bind look again and find this nearer body.
  for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>())
    if (c->physics_ == this) ColliderChanged(*c);
  structureDirty = true;
}

void PhysicsImpl::Unregister(RigidBody& b) {
  if (b.physics_ != this) return;
  if (Record* r = b.record_) {
    if (r->rb && r->dynamic) {  // keep the motion for a later re-enable
      b.velocity_ = FromBt(r->rb->getLinearVelocity());
      b.angularVelocity_ = FromBt(r->rb->getAngularVelocity());
    }
    RemoveRecord(r, b.IsDestroyed());
  }
  // RemoveRecord has freed the record, so the pointer must not outlive it. With physics_ cleared
  // too, FindBody passes this body over when the queued colliders are bound again.
  b.record_ = nullptr;
  b.physics_ = nullptr;
}

void PhysicsImpl::BodyChanged(RigidBody& b, bool shape) {
  Record* r = b.record_;
  if (!r || !r->rb) return;  // built later with these values
  if (stepping) return;
  if (shape)
    RebuildBody(*r);
  else
    ApplyBodyProps(*r);
}

void PhysicsImpl::SyncBody(RigidBody& b) {
  Record* r = b.record_;
  if (!r || !r->rb || stepping) return;
  const Vec3 p = r->object->transform().Position();
  // The simulation runs in the plane z = 0: the object's own z is kept aside here and Bullet gets
  // 0 in the pose below.
  r->objectZ = p.z;
  const btTransform pose(ToBt(r->object->transform().Rotation()), btVector3(p.x, p.y, 0));
  if (r->kinematic) {
    r->rb->setWorldTransform(pose * r->local);
    r->curPos = p;
    r->curRot = FromBt(pose.getRotation());
  } else {
    Teleport(*r, pose);
  }
  r->chain = ChainVersion(*r->object);
  // Follower triggers are placed relative to the body's Bullet transform, so this runs after the
  // body itself has been moved.
  for (Record* f : r->followers)
    if (f->co) f->co->setWorldTransform(r->rb->getWorldTransform() * f->local);
}

// ------------------------------------------------------------------ records

Record* PhysicsImpl::NewRecord(Record::Kind kind, GameObject* object) {
  auto r = std::make_unique<Record>();
  r->kind = kind;
  r->object = object;
  r->depth = Depth(*object);
  // The raw pointer stays valid while records grows, because the vector moves the owning pointers
  // and not the records. It ends with RemoveRecord.
  Record* raw = r.get();
  records.push_back(std::move(r));
  structureDirty = true;
  return raw;
}

void PhysicsImpl::RemoveRecord(Record* r, bool bodyDestroyed) {
  // Walks a copy, so that changes to r->joints during the removal cannot disturb the loop.
  for (JointState* js : std::vector<JointState*>(r->joints)) {
    RemoveConstraint(*js);
    js->dirty = true;
    // A joint whose body is destroyed goes with it, without the hook.
    if (bodyDestroyed && js->joint && !js->joint->IsDestroyed()) world.Destroy(js->joint);
  }
  // Triggers that followed this body keep their own records. With body now null, Bind sees the
  // same binding if no other body is found, and otherwise rebinds them to the new one.
  for (Record* f : r->followers) {
    f->follow = nullptr;
    f->body = nullptr;
    for (Collider* c : f->colliders) ColliderChanged(*c);
  }
  r->followers.clear();
  if (r->follow) std::erase(r->follow->followers, r);
  // These colliders lose their record but stay registered, so they are queued to be bound afresh;
  // ColliderChanged ignores those that are leaving.
  for (Collider* c : r->colliders) {
    c->record_ = nullptr;
    c->childIndex_ = -1;
    ColliderChanged(*c);
  }
  r->colliders.clear();
  r->colliderSlots.clear();
  // Must come before the record is erased below, as the record owns the collision object the world
  // still points to.
  RemoveFromWorld(*r);
  if (r->poseChanged) std::erase(changedStatics, r);
  if (r->kind == Record::Kind::Body) std::erase(bodies, r);
  // Destroys the record, so r and every other pointer to it are dangling from here on.
  std::erase_if(records, [&](const std::unique_ptr<Record>& p) { return p.get() == r; });
  structureDirty = true;
}

// Body colliders share the record of the nearest body, while each trigger or static collider gets
// a record of its own. The trigger flag wins: a trigger below a body becomes a follower of that
// body and not a part of its shape.
void PhysicsImpl::Bind(Collider& c) {
  RigidBody* body = FindBody(c);
  const Record::Kind kind = c.IsTrigger() ? Record::Kind::Trigger
                            : body        ? Record::Kind::Body
                                          : Record::Kind::Static;
  if (Record* cur = c.record_) {
    const bool same =
        kind == Record::Kind::Body
            ? cur == body->record_
            : cur->kind == kind && cur->body == (kind == Record::Kind::Trigger ? body : nullptr);
    // An unchanged binding only needs its shape rebuilt. A body collider switched to trigger fails
    // this test, since the kind differs, and moves to a new record.
    if (same) {
      cur->shapeDirty = true;
      return;
    }
    // For a trigger or static collider this frees cur, which must not be used afterwards.
    Unbind(c);
  }
  Record* target;
  if (kind == Record::Kind::Body) {
    target = body->record_;
  } else {
    target = NewRecord(kind, &c.gameObject());
    if (kind == Record::Kind::Trigger && body) {
      target->body = body;
      target->follow = body->record_;
      body->record_->followers.push_back(target);
    }
  }
  target->colliders.push_back(&c);
  // colliders and colliderSlots run in parallel: the same index means the same collider, and
  // Unbind erases from both.
  target->colliderSlots.push_back(c.slot_);
  target->shapeDirty = true;
  c.record_ = target;
}

void PhysicsImpl::Unbind(Collider& c) {
  Record* r = c.record_;
  c.record_ = nullptr;
  c.childIndex_ = -1;
  if (!r) return;
  if (auto it = std::find(r->colliders.begin(), r->colliders.end(), &c); it != r->colliders.end()) {
    // The slot entry goes first, because its index is computed from an iterator that the next
    // erase invalidates.
    r->colliderSlots.erase(r->colliderSlots.begin() + (it - r->colliders.begin()));
    r->colliders.erase(it);
  }
  // A body's record lives as long as the body is registered, even with no colliders left; a
  // trigger or static record has no use without its collider.
  if (r->kind == Record::Kind::Body) {
    r->shapeDirty = true;
    structureDirty = true;
  } else {
    RemoveRecord(r, false);
  }
}

// Searches from the collider's own object upwards, so the nearest registered body wins over one
// further up.
RigidBody* PhysicsImpl::FindBody(const Collider& c) const {
  for (const GameObject* o = &c.gameObject(); o; o = o->Parent())
    for (auto& comp : o->Components())
      if (auto* b = dynamic_cast<RigidBody*>(comp.get());
          b && !b->IsDestroyed() && b->physics_ == this && b->record_)
        return b;
  return nullptr;
}

int PhysicsImpl::Depth(const GameObject& o) {
  int d = 0;
  for (const GameObject* p = o.Parent(); p; p = p->Parent()) ++d;
  return d;
}

std::uint64_t PhysicsImpl::ChainVersion(const GameObject& o) const { return ChainBelow(o, nullptr); }

namespace {
// Spreads an object's address over 64 bits (an odd factor: two objects never
// share a value), so that the chain value below also changes when the same
// number of moves sits on other parents.
std::uint64_t Identity(const GameObject* o) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(o)) * 0x9e3779b97f4a7c15ull;
}
}  // namespace

// Changes with every move of the object or an ancestor below `stop`, and
// with a new parent: a plain sum of the versions would stay the same when
// an object moves under a parent that has been moved as often as the old one.
std::uint64_t PhysicsImpl::ChainBelow(const GameObject& o, const GameObject* stop) {
  std::uint64_t sum = 0;
  for (const GameObject* p = &o; p && p != stop; p = p->Parent())
    sum += p->transform().Version() + Identity(p);
  return sum;
}

std::uint64_t PhysicsImpl::ChildChainVersion(const Record& r) const {
  std::uint64_t sum = 0;
  // The sum stops below r.object and skips colliders on that object itself, so it tracks the child
  // objects' placement and leaves out the version of r.object.
  for (const Collider* c : r.colliders)
    if (&c->gameObject() != r.object) sum += ChainBelow(c->gameObject(), r.object) + 1;
  return sum;
}

btTransform PhysicsImpl::ObjectPose(const GameObject& o) const {
  const Vec3 p = o.transform().Position();
  const Quat q = o.transform().Rotation();
  // A NaN or infinite pose never reaches Bullet; the identity stands in for it.
  if (!Finite(p) || !Finite(q)) return btTransform::getIdentity();
  return btTransform(ToBt(q), btVector3(p.x, p.y, 0));
}

void PhysicsImpl::AddToWorld(Record& r) {
  if (r.inWorld || !r.co) return;
  r.layer = r.object->Layer();
  // Each layer is one bit: layer 3 gives group 8. The shift is unsigned so that layer 31 works as
  // well.
  const int group = static_cast<int>(1u << r.layer);
  const int mask = static_cast<int>(LayerRow(r.layer));
  if (r.rb)
    dw->addRigidBody(r.rb, group, mask);
  else
    dw->addCollisionObject(r.co.get(), group, mask);
  r.inWorld = true;
}

void PhysicsImpl::RemoveFromWorld(Record& r) {
  if (!r.inWorld) return;
  // Mirrors the choice in AddToWorld: what went in as a rigid body must come out as one.
  if (r.rb)
    dw->removeRigidBody(r.rb);
  else
    dw->removeCollisionObject(r.co.get());
  r.inWorld = false;
}

void PhysicsImpl::UpdateFilter(Record& r) {
  r.layer = r.object->Layer();
  // Outside the world there is no proxy to edit, and AddToWorld reads the layer again anyway.
  if (!r.inWorld) return;
  btBroadphaseProxy* proxy = r.co->getBroadphaseHandle();
  if (!proxy) return;
  proxy->m_collisionFilterGroup = static_cast<int>(1u << r.layer);
  proxy->m_collisionFilterMask = static_cast<int>(LayerRow(r.layer));
  // Existing pairs survive a plain filter edit; rebuilding the proxy drops them.
  dw->refreshBroadphaseProxy(r.co.get());
}

}  // namespace engine::detail
