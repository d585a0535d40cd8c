// Overlap and ray queries. Layer masks test each collider's own object
// layer; triggers are skipped on request. Both filters run in the broadphase
// callback (needsCollision), before Bullet's narrow phase, so objects a query
// cannot report cost no contact or ray test.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {
namespace {

// Answers sphere and ray queries by running Bullet's contactTest and rayTest with callbacks that
// filter and collect colliders. Each public method passes through SphereQuery or PrepareRay, which
// reject unusable input, and calls EnsureUpToDate before testing, so recent transform and
// structure changes count. MayReport discards whole objects early; addSingleResult then finds the
// exact collider and checks its layer again. Ray hits are kept as fractions of the ray until
// MakeHit converts them to distances and points.
constexpr float kMaxRayLength = 1e5f;

using detail::PhysicsImpl;
using detail::Record;

// Shifts the layer's bit down to bit 0: for layer 3, a mask of 8 gives 1 and a mask of 4 gives 0.
bool LayerIn(const Collider* c, std::uint32_t mask) { return (mask >> c->gameObject().Layer()) & 1u; }

// Whether a query with these filters could report any collider of the
// object: one of its colliders is on a layer in the mask (a body's children
// may sit on other layers than the body), and it is solid unless triggers count.
bool MayReport(const btBroadphaseProxy* proxy, std::uint32_t mask, bool triggers) {
  auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  auto* r = static_cast<const Record*>(co->getUserPointer());
  // Objects without a Record have no collider to report. A missing contact response is what marks
  // a trigger here.
  if (!r || !(triggers || co->hasContactResponse())) return false;
  if (mask == layers::kAll) return true;
  // One matching collider lets the whole object through, so the callbacks must still test the
  // collider that was actually hit.
  return std::any_of(r->colliders.begin(), r->colliders.end(),
                     [mask](const Collider* c) { return LayerIn(c, mask); });
}

// Collects the colliders touching the probe; with `first`, stops at the first
// one that `accept` takes (a yes/no test).
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(PhysicsImpl& impl, const btCollisionObject* probe, std::uint32_t mask, bool triggers,
                  std::vector<Collider*>* out, const std::function<bool(const Collider&)>* accept)
      : impl(impl), probe(probe), mask(mask), triggers(triggers), out(out), accept(accept) {
    // Opens Bullet's own group and mask fully; needsCollision does the choosing.
    m_collisionFilterGroup = ~0;
    m_collisionFilterMask = ~0;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // Once a yes/no test has succeeded, the remaining objects skip the narrow phase.
    return !found && MayReport(proxy, mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (found || cp.getDistance() > 0) return 0;  // near but not touching
    // Bullet may hand over the pair in either order. The object and the child index must come from
    // the same side, or a compound would name the wrong collider.
    const bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    const int index = probeFirst ? index1 : index0;
    Collider* c = impl.ColliderOf(static_cast<const Record*>(other->getUserPointer()), index);
    if (!c || !LayerIn(c, mask)) return 0;
    if (!out) {
      // A null pointer or an empty function accepts any collider. After a refusal the search goes
      // on, so accept can be asked about the same collider again at another contact point.
      found = !accept || !*accept || (*accept)(*c);
      return 0;
    }
    // One collider can produce several contact points but is listed once.
    if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
    return 0;
  }
  PhysicsImpl& impl;
  const btCollisionObject* probe;
  std::uint32_t mask;
  bool triggers;
  std::vector<Collider*>* out;                         // null: a yes/no test
  const std::function<bool(const Collider&)>* accept;  // yes/no test only
  bool found = false;
};

struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(PhysicsImpl& impl, std::uint32_t mask, bool triggers, bool all)
      : impl(impl), mask(mask), triggers(triggers), all(all) {
    m_collisionFilterGroup = ~0;
    m_collisionFilterMask = ~0;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return MayReport(proxy, mask, triggers); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet passes the child index in m_triangleIndex. A single shape has no such
    // info, and ColliderOf ignores the index when the record has one collider.
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = impl.ColliderOf(static_cast<const Record*>(r.m_collisionObject->getUserPointer()), index);
    // Returning the unchanged fraction leaves the ray at its present length, so a filtered
    // collider does not hide what lies behind it.
    if (!c || !LayerIn(c, mask)) return m_closestHitFraction;
    // A local normal needs only the object's rotation, not its position.
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    if (!all) {
      // Keeps at most one hit: a fraction of 0.6 followed by 0.3 leaves only 0.3, and a later 0.5
      // is ignored.
      if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
      hits.clear();
      m_closestHitFraction = r.m_hitFraction;
    }
    m_collisionObject = r.m_collisionObject;
    hits.push_back({c, r.m_hitFraction, n});
    // When collecting all hits the fraction is never lowered, so Bullet keeps testing objects
    // beyond the first one.
    return all ? m_closestHitFraction : r.m_hitFraction;
  }
  struct Hit {
    Collider* collider;
    float fraction;
    btVector3 normal;
  };
  PhysicsImpl& impl;
  std::uint32_t mask;
  bool triggers;
  bool all;
  std::vector<Hit> hits;
};

// Normalises direction and caps maxDistance in place; callers must use the changed values
// afterwards, since MakeHit relies on a unit direction. Returns false when nothing can be hit.
bool PrepareRay(Vec3 origin, Vec3& direction, float& maxDistance) {
  if (!origin.IsFinite() || !direction.IsFinite() || std::isnan(maxDistance)) {
    Log::Warning("Physics: ray with a non-finite origin, direction or length; nothing hit");
    return false;
  }
  const float len = direction.Length();
  if (len < 1e-12f || !(maxDistance > 0)) return false;
  direction = direction / len;
  // An infinite length is accepted and becomes 1e5, which keeps the ray's end point finite.
  maxDistance = std::min(maxDistance, kMaxRayLength);
  return true;
}

// Bullet's fraction refers to the length actually cast, so length must be the capped one: 0.25 of
// 40 gives a distance of 10. The transform is the attached body's if there is one, otherwise the
// collider's own.
RaycastHit MakeHit(const RayCallback::Hit& h, Vec3 origin, Vec3 direction, float length) {
  RaycastHit hit;
  hit.collider = h.collider;
  hit.rigidbody = h.collider->AttachedRigidbody();
  hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &h.collider->transform();
  hit.distance = h.fraction * length;
  hit.point = origin + direction * hit.distance;
  hit.normal = detail::FromBt(h.normal);
  return hit;
}

bool SphereQuery(PhysicsImpl& impl, const char* name, Vec3 center, float radius, std::uint32_t layerMask,
                 bool hitTriggers, std::vector<Collider*>* out,
                 const std::function<bool(const Collider&)>* accept) {
  if (!center.IsFinite() || std::isnan(radius)) {
    Log::Warning(Cat("Physics: ", name, " with a non-finite centre or radius; nothing found"));
    return false;
  }
  impl.EnsureUpToDate();
  // A zero or negative radius becomes a tiny sphere, which works as a point test.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  // Object poses are flattened to z = 0, so the probe is placed in the same plane whatever the
  // centre's z.
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(center.x, center.y, 0)));
  // The probe is never added to the world; its address is how the callback tells it from the
  // object it touches.
  OverlapCallback cb(impl, &probe, layerMask, hitTriggers, out, accept);
  impl.dw->contactTest(&probe, cb);
  return out ? !out->empty() : cb.found;
}

}  // namespace

int PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out,
                                std::uint32_t layerMask, bool hitTriggers) {
  // Cleared first, so a rejected query returns 0 and leaves no old results behind.
  out.clear();
  SphereQuery(*impl_, "OverlapSphere", center, radius, layerMask, hitTriggers, &out, nullptr);
  return static_cast<int>(out.size());
}

bool PhysicsWorld::CheckSphere(Vec3 center, float radius, std::uint32_t layerMask, bool hitTriggers,
                               const std::function<bool(const Collider&)>& accept) {
  return SphereQuery(*impl_, "CheckSphere", center, radius, layerMask, hitTriggers, nullptr, &accept);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                                                   bool hitTriggers) {
  std::vector<Collider*> out;
  OverlapSphere(center, radius, out, layerMask, hitTriggers);
  return out;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                           std::uint32_t layerMask, bool hitTriggers) {
  if (!PrepareRay(origin, direction, maxDistance)) return false;
  impl_->EnsureUpToDate();
  RayCallback cb(*impl_, layerMask, hitTriggers, false);
  const btVector3 from = detail::ToBt(origin), to = detail::ToBt(origin + direction * maxDistance);
  impl_->dw->rayTest(from, to, cb);
  // On a miss the caller's hit is left untouched.
  if (cb.hits.empty()) return false;
  hit = MakeHit(cb.hits.front(), origin, direction, maxDistance);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 std::uint32_t layerMask, bool hitTriggers) {
  std::vector<RaycastHit> out;
  if (!PrepareRay(origin, direction, maxDistance)) return out;
  impl_->EnsureUpToDate();
  RayCallback cb(*impl_, layerMask, hitTriggers, true);
  impl_->dw->rayTest(detail::ToBt(origin), detail::ToBt(origin + direction * maxDistance), cb);
  for (const auto& h : cb.hits) out.push_back(MakeHit(h, origin, direction, maxDistance));
  // Bullet reports hits in traversal order, not by distance, so they are sorted nearest first.
  std::sort(out.begin(), out.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

}  // namespace engine
