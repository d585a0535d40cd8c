/*
 * Runs the rigid body simulation on top of Bullet and offers it to the engine. PhysicsImpl owns
 * the Bullet objects and the records that link them to components; PhysicsWorld is the system that
 * forwards to it, and Physics is a static front that finds the current world and gives neutral
 * answers without one. Each fixed step first applies pending component and transform changes, then
 * runs one Bullet tick, writes results back, checks joint breaks and sends contact events last.
 * Components hold raw pointers into PhysicsImpl, so its destructor must clear them.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {
namespace detail {
namespace {

// Bullet passes only the world to this callback; the user info is the PhysicsImpl given to
// setInternalTickCallback.
void PreTick(btDynamicsWorld* world, btScalar) {
  static_cast<PhysicsImpl*>(world->getWorldUserInfo())->SnapshotVelocities();
}

template <typename T>
void RegisterTree(GameObject& o, PhysicsImpl& impl) {
  // An inactive object ends the walk for its whole subtree, since its children cannot be active in
  // the hierarchy either.
  if (o.IsDestroyed() || !o.ActiveInHierarchy()) return;
  for (auto& c : o.Components())
    if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsActiveAndEnabled()) impl.Register(*t);
  for (auto& ch : o.Children()) RegisterTree<T>(*ch, impl);
}

}  // namespace

bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // Both sides must accept each other: each group has to be in the other's mask, so one refusal is
  // enough to drop the pair.
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  auto* c0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* c1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  // Static against static never moves anything and never reports.
  if (c0->isStaticObject() && c1->isStaticObject()) return false;
  auto* r0 = static_cast<const Record*>(c0->getUserPointer());
  auto* r1 = static_cast<const Record*>(c1->getUserPointer());
  if (r0 && r1) {
    // A record that follows a body stands for that body here. Two followers of the same body thus
    // also compare equal and never pair up.
    const Record* b0 = r0->follow ? r0->follow : r0;
    const Record* b1 = r1->follow ? r1->follow : r1;
    if (b0 == b1) return false;  // a trigger riding its own body
  }
  return true;
}

// The Bullet world keeps raw pointers to the configuration, dispatcher, broadphase and solver, so
// they are created first and must outlive it. Settings are corrected in place, so later getters
// report the values really used.
PhysicsImpl::PhysicsImpl(World& w, const PhysicsSettings& s) : world(w), settings(s) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dw = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                 config.get());
  dw->getPairCache()->setOverlapFilterCallback(&filter);
  // The final true asks for the call before the tick, while velocities are still those from before
  // the solver.
  dw->setInternalTickCallback(&PreTick, this, true);
  dw->setForceUpdateAllAabbs(false);  // statics update their bounds when they move
  if (!Finite(settings.gravity)) settings.gravity = {0, -9.81f, 0};
  dw->setGravity(ToBt(settings.gravity));
  settings.solverIterations = std::clamp(settings.solverIterations, 1, 200);
  // The finite test comes first because clamp lets NaN through. NaN or infinity gives 0.8, while
  // 1.7 gives 1.
  settings.jointErp = std::clamp(std::isfinite(settings.jointErp) ? settings.jointErp : 0.8f, 0.f, 1.f);
  dw->getSolverInfo().m_numIterations = settings.solverIterations;
  dw->getSolverInfo().m_erp = settings.jointErp;

  if (!settings.layersPath.empty()) {
    if (auto doc = resources::LoadJson(settings.layersPath))
      layers.Load(*doc, settings.layersPath);
    else
      Log::Info(Cat("Physics: no layer table \"", settings.layersPath, "\"; every layer collides"));
  }
  // Components that were live before the physics world was added.
  for (auto& root : world.Roots()) {
    // Within a root, bodies go in first, then colliders, then joints. A joint can still be
    // registered before its connected body when that body sits under a later root.
    RegisterTree<RigidBody>(*root, *this);
    RegisterTree<Collider>(*root, *this);
    RegisterTree<Joint>(*root, *this);
  }
}

PhysicsImpl::~PhysicsImpl() {
  // Constraints refer to rigid bodies, so they leave the Bullet world before the bodies do.
  // Clearing the back pointers turns later calls from surviving components into plain stores.
  for (auto& js : joints) {
    RemoveConstraint(*js);
    js->joint->physics_ = nullptr;
    js->joint->state_ = nullptr;
  }
  joints.clear();
  for (auto& slot : slots)
    if (slot.collider && !slot.leaving) {
      slot.collider->physics_ = nullptr;
      slot.collider->record_ = nullptr;
      slot.collider->slot_ = -1;
    }
  for (auto& r : records) {
    if (r->kind == Record::Kind::Body && r->body) {
      r->body->physics_ = nullptr;
      r->body->record_ = nullptr;
    }
    RemoveFromWorld(*r);
  }
  records.clear();
}

PhysicsImpl* PhysicsImpl::Find(Component& c) {
  // Templates are never simulated, so they are turned away before the system lookup.
  if (c.gameObject().IsTemplate()) return nullptr;
  auto* system = c.world().GetSystem<PhysicsWorld>();
  return system ? &system->Impl() : nullptr;
}

// ------------------------------------------------------------------ the step

void PhysicsImpl::EnsureUpToDate() {
  FlushStructure();
  SyncFromTransforms();
}

void PhysicsImpl::Step(float h) {
  // Written as !(h > 0) so that NaN is refused along with zero and negative steps; the second test
  // stops infinity.
  if (!(h > 0) || !std::isfinite(h)) return;
  lastStep = h;
  // Ends of colliders removed since the last step come first.
  EnsureUpToDate();
  PreStepJoints(h);
  for (Record* r : bodies) {
    // The pose the last step ended with becomes the start of the interpolation span. This has to
    // happen before the tick and WriteBack bring new poses.
    r->prevPos = r->curPos;
    r->prevRot = r->curRot;
    r->awakeBefore = true;  // the pre-step snapshot tells; without a step nothing is taken as unchanged
  }
  stepping = true;
  // With one substep allowed and a fixed step equal to h, Bullet runs exactly one tick of length h
  // and carries no time over. Its own interpolation between ticks is not used.
  dw->stepSimulation(h, 1, h);
  stepping = false;
  WriteBack();
  CheckBreaks();
  CollectTouches();
  // Callbacks run after the tick, when stepping is false again and poses, breaks and touches have
  // been handled, so game code never runs inside the Bullet step from here.
  Dispatch();
}

void PhysicsImpl::SnapshotVelocities() {
  for (Record* r : bodies) {
    // Contacts report the approach speed, which the solver is about to change, so it is saved now.
    // Bodies that are neither dynamic nor kinematic count as standing still.
    r->preVelocity = r->rb && (r->dynamic || r->kinematic) ? r->rb->getLinearVelocity() : btVector3(0, 0, 0);
    // A record without a Bullet body counts as awake.
    r->awakeBefore = !r->rb || r->rb->isActive();
  }
}

}  // namespace detail

// ------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world, PhysicsSettings settings)
    : impl_(std::make_unique<detail::PhysicsImpl>(world, settings)) {}

// Defined here, where PhysicsImpl is a complete type, as the unique_ptr needs to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(World&, float step) { impl_->Step(step); }

Vec3 PhysicsWorld::Gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::SetGravity(Vec3 gravity) {
  if (!gravity.IsFinite()) {
    Log::Warning("Physics: gravity must be finite; kept");
    return;
  }
  impl_->settings.gravity = gravity;
  impl_->dw->setGravity(detail::ToBt(gravity));
  // Bodies keep their own gravity copy.
  for (detail::Record* r : impl_->bodies)
    if (r->rb && r->body && r->body->UseGravity()) {
      r->rb->setGravity(detail::ToBt(gravity));
      // Bullet does not move sleeping bodies, so without this a resting one would ignore the new
      // gravity until something else woke it.
      r->rb->activate();
    }
}

int PhysicsWorld::SolverIterations() const { return impl_->settings.solverIterations; }

void PhysicsWorld::SetSolverIterations(int iterations) {
  // Same range as at construction: 0 becomes 1 and 500 becomes 200.
  impl_->settings.solverIterations = std::clamp(iterations, 1, 200);
  impl_->dw->getSolverInfo().m_numIterations = impl_->settings.solverIterations;
}

float PhysicsWorld::JointErp() const { return impl_->settings.jointErp; }

void PhysicsWorld::SetJointErp(float erp) {
  if (!std::isfinite(erp)) return;
  impl_->settings.jointErp = std::clamp(erp, 0.f, 1.f);
  impl_->dw->getSolverInfo().m_erp = impl_->settings.jointErp;
}

const PhysicsLayers& PhysicsWorld::Layers() const { return impl_->layers; }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  impl_->layers.SetCollide(a, b, collide);
  // The broadphase tests the group and mask stored on each proxy, not the matrix, so the records'
  // filters have to be refreshed after a change.
  for (auto& r : impl_->records) impl_->UpdateFilter(*r);
}

void PhysicsWorld::SetDebugDraw(bool on) { impl_->debugDraw = on; }
bool PhysicsWorld::DebugDraw() const { return impl_->debugDraw; }

PhysicsWorld::Stats PhysicsWorld::GetStats() const {
  Stats s;
  for (auto& r : impl_->records) {
    if (!r->inWorld) continue;
    // Anything else in the world counts as static here, including records that are not bodies,
    // such as colliders without one.
    if (r->kind == detail::Record::Kind::Body && (r->dynamic || r->kinematic))
      ++s.bodies;
    else
      ++s.statics;
  }
  for (auto& js : impl_->joints) s.joints += js->inWorld ? 1 : 0;
  s.touchingPairs = static_cast<int>(impl_->pairs.size());
  return s;
}

// Gives a pose for drawing between fixed steps. On false, pos and rot are left untouched, so the
// caller must have its own pose ready.
bool PhysicsWorld::InterpolatedPose(const GameObject& bodyObject, float alpha, Vec3& pos, Quat& rot) const {
  const RigidBody* body = bodyObject.GetComponent<RigidBody>();
  if (!body || !body->record_ || !body->record_->rb) return false;
  const detail::Record& r = *body->record_;
  // 0 is the pose before the last step and 1 the one after it when interpolating. A non-finite
  // alpha counts as 1.
  alpha = math::Clamp01(std::isfinite(alpha) ? alpha : 1.f);
  switch (body->Interpolation()) {
    case RigidbodyInterpolation::None:
      return false;
    case RigidbodyInterpolation::Interpolate:
      pos = Vec3::Lerp(r.prevPos, r.curPos, alpha);
      rot = Quat::Slerp(r.prevRot, r.curRot, alpha);
      break;
    case RigidbodyInterpolation::Extrapolate: {
      // Extrapolation runs ahead of the last pose at the present velocity. With alpha 0.5, a step
      // of 0.02 s and 3 m/s, t is 0.01 s and the body is drawn 0.03 m further on.
      const float t = alpha * impl_->lastStep;
      pos = r.curPos + detail::FromBt(r.rb->getLinearVelocity()) * t;
      const float w = r.rb->getAngularVelocity().z() * t;
      // The turn is about world z, so it multiplies from the left. Bullet's rate is in radians per
      // second and AngleAxis takes degrees.
      rot = (Quat::AngleAxis(w * kRad2Deg, {0, 0, 1}) * r.curRot).Normalized();
      break;
    }
  }
  // The simulation is planar, so depth comes from the record and replaces whatever z the blend
  // produced.
  pos.z = r.objectZ;
  return true;
}

// ------------------------------------------------------------------ Physics

PhysicsWorld* Physics::Current() {
  World* w = World::Current();
  return w ? w->GetSystem<PhysicsWorld>() : nullptr;
}

// Without a current physics world the queries find nothing instead of failing.
std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                                              bool hitTriggers) {
  PhysicsWorld* p = Current();
  return p ? p->OverlapSphere(center, radius, layerMask, hitTriggers) : std::vector<Collider*>{};
}

bool Physics::CheckSphere(Vec3 center, float radius, std::uint32_t layerMask, bool hitTriggers,
                          const std::function<bool(const Collider&)>& accept) {
  PhysicsWorld* p = Current();
  return p && p->CheckSphere(center, radius, layerMask, hitTriggers, accept);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, bool hitTriggers) {
  PhysicsWorld* p = Current();
  // The world's version takes maxDistance before hit, the reverse of this one.
  return p && p->Raycast(origin, direction, maxDistance, hit, layerMask, hitTriggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      bool hitTriggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, hitTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                            std::uint32_t layerMask, bool hitTriggers) {
  PhysicsWorld* p = Current();
  return p ? p->RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers)
           : std::vector<RaycastHit>{};
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  // The matrix stores "collides", the opposite of ignore, hence the negation. Without a world the
  // request is dropped, not remembered.
  if (PhysicsWorld* p = Current()) p->SetLayerCollision(a, b, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* p = Current();
  // Without a world no pair counts as ignored.
  return p && !p->LayersCollide(a, b);
}

Vec3 Physics::Gravity() {
  PhysicsWorld* p = Current();
  // The fallback equals the gravity the constructor uses when its setting is not finite.
  return p ? p->Gravity() : Vec3{0, -9.81f, 0};
}

void Physics::SetGravity(Vec3 gravity) {
  if (PhysicsWorld* p = Current()) p->SetGravity(gravity);
}

}  // namespace engine
