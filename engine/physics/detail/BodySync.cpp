// Building the Bullet objects of records, reading transforms before a step
// and writing poses after it.
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/PhysicsImpl.h"

namespace engine::detail {
namespace {

// Absolute tolerance for position coordinates and quaternion components alike. Differences up to
// about this size count as rounding, so they do not teleport or wake a body.
constexpr float kPoseEpsilon = 1e-5f;

// Per-second drag as the per-step factor 1 / (1 + h·drag), in Bullet's form.
float BulletDamping(float drag, float h) {
  // The negated test also catches NaN. Zero, negative and non-finite drag all give no damping.
  if (!(drag > 0) || !std::isfinite(drag)) return 0.f;
  const float perStep = 1.f / (1.f + h * drag);
  // Bullet scales velocity by (1 - damping)^h each step, so the wanted factor is raised to 1/h to
  // cancel that. With drag 1 and h 0.02, perStep is 0.9804, its 50th power is about 0.37 and the
  // damping about 0.63; 0.37^0.02 gives 0.9804 again. The upper clamp stays below 1, where a
  // single step would stop the body dead.
  return std::clamp(1.f - std::pow(perStep, 1.f / h), 0.f, 0.9999f);
}

// Height is left out because the simulation is planar. q and -q are the same rotation, so either
// sign matches.
bool SamePose(Vec3 p, Quat q, Vec3 p0, Quat q0) {
  if (std::fabs(p.x - p0.x) > kPoseEpsilon || std::fabs(p.y - p0.y) > kPoseEpsilon) return false;
  auto near = [](Quat a, Quat b) {
    return std::fabs(a.x - b.x) < kPoseEpsilon && std::fabs(a.y - b.y) < kPoseEpsilon &&
           std::fabs(a.z - b.z) < kPoseEpsilon && std::fabs(a.w - b.w) < kPoseEpsilon;
  };
  return near(q, q0) || near(q, Quat{-q0.x, -q0.y, -q0.z, -q0.w});
}

bool SameScale(Vec3 a, Vec3 b) {
  return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f;
}

}  // namespace

// -------------------------------------------------------------- building

void PhysicsImpl::FlushStructure() {
  if (!structureDirty) return;
  structureDirty = false;
  // Each round works on a swapped-out list, so colliders queued meanwhile go to the next round.
  // After eight rounds the rest stay queued for the next flush.
  for (int guard = 0; !dirtyColliders.empty() && guard < 8; ++guard) {
    std::vector<Collider*> dirty;
    dirty.swap(dirtyColliders);
    for (Collider* c : dirty)
      if (c->physics_ == this && c->slot_ >= 0 && !slots[c->slot_].leaving) Bind(*c);
  }
  // Bodies first: triggers riding them take their poses.
  for (Record* r : std::vector<Record*>(bodies))
    if (r->shapeDirty) RebuildBody(*r);
  // Gathered only after the bodies are rebuilt, because RebuildBody marks its followers dirty and
  // they must be picked up in this same flush.
  std::vector<Record*> singles;
  for (auto& r : records)
    if (r->kind != Record::Kind::Body && r->shapeDirty) singles.push_back(r.get());
  for (Record* r : singles) RebuildSingle(*r);  // may drop records, so not while walking them
  if (orderDirty) {
    // Shallow objects come first. WriteBack walks this order, so a parent is written before its
    // children; the other way round, the parent's write would carry along a child already placed.
    std::stable_sort(bodies.begin(), bodies.end(),
                     [](const Record* a, const Record* b) { return a->depth < b->depth; });
    orderDirty = false;
  }
  // Runs after the bodies, whose rebuild removes their constraints and marks them dirty. A joint
  // that is out of the world but neither destroyed nor broken is tried again at each flush that
  // gets here.
  for (auto& js : joints)
    if (js->dirty || (!js->inWorld && !js->joint->IsDestroyed() && !js->joint->broken_)) TryBuild(*js);
  // RebuildBody sets this flag again for work the loops above have already done, so it is
  // overwritten here. Only colliders still queued call for another flush.
  structureDirty = !dirtyColliders.empty();
}

void PhysicsImpl::Rebuild(Record& r) {
  if (r.kind == Record::Kind::Body)
    RebuildBody(r);
  else
    RebuildSingle(r);
}

void PhysicsImpl::RebuildBody(Record& r) {
  RigidBody& b = *r.body;
  RemoveFromWorld(r);
  // Constraint frames are relative to the body's centre of mass, which may shift below, so no
  // constraint can outlive the rebuild. The loop walks a copy, so changes to r.joints cannot upset
  // it.
  for (JointState* js : std::vector<JointState*>(r.joints)) {
    RemoveConstraint(*js);
    js->dirty = true;
  }
  const btTransform objectPose = ObjectPose(*r.object);
  const btTransform toObject = objectPose.inverse();
  r.scale = r.object->transform().LossyScale();
  r.compound.reset();
  std::vector<std::unique_ptr<btCollisionShape>> oldShapes;
  oldShapes.swap(r.shapes);  // the body may still point at them until setCollisionShape
  r.childColliders = false;
  std::vector<btTransform> rel;
  std::vector<float> area;
  for (size_t i = 0; i < r.colliders.size(); ++i) {
    Collider& c = *r.colliders[i];
    // Shapes, relative poses and compound children all keep the order of r.colliders, so a child
    // index in a contact leads back to its collider.
    c.childIndex_ = static_cast<int>(i);
    BuiltShape s = BuildShape(c, c.transform().LossyScale());
    btTransform colliderPose = objectPose;
    if (&c.gameObject() != r.object) {
      colliderPose = ObjectPose(c.gameObject());
      r.childColliders = true;
    }
    // Object poses carry no scale here; the lossy scale goes into the shape through BuildShape.
    // That is why a scale change needs a rebuild and not just a new pose.
    btTransform t = toObject * colliderPose * btTransform(btQuaternion::getIdentity(), s.offset);
    t.getOrigin().setZ(0);
    rel.push_back(t);
    area.push_back(s.area);
    r.shapes.push_back(std::move(s.shape));
  }
  // Centre of mass in the object's frame.
  btVector3 com(0, 0, 0);
  // Weighted by area: shapes of area 1 at x = 0 and area 3 at x = 4 give (0·1 + 4·3) / 4 = 3. With
  // no area at all the centre falls on the object's origin.
  if (b.autoCenterOfMass_) {
    float total = 0;
    for (size_t i = 0; i < rel.size(); ++i) {
      com += rel[i].getOrigin() * area[i];
      total += area[i];
    }
    com = total > 0 ? com / total : btVector3(0, 0, 0);
  } else {
    // The configured centre is in the object's unscaled units, while the body frame has no scale,
    // so the scale is multiplied in here.
    const Vec3 s = r.scale;
    com = btVector3(b.centerOfMass_.x * s.x, b.centerOfMass_.y * s.y, 0);
  }
  com.setZ(0);
  // Bullet places a body by its centre of mass. Throughout this code body pose = object pose *
  // local, and object pose = body pose * local.inverse(); mixing the two shifts the object by the
  // centre offset.
  r.local = btTransform(btQuaternion::getIdentity(), com);
  btCollisionShape* shape;
  if (r.shapes.empty()) {
    r.shapes.push_back(std::make_unique<btEmptyShape>());
    shape = r.shapes.back().get();
  } else if (r.shapes.size() == 1 && (rel[0].getOrigin() - com).length2() < 1e-12f &&
             rel[0].getRotation().angleShortestPath(btQuaternion::getIdentity()) < 1e-6f) {
    // Used bare only when the shape sits on the centre of mass without rotation, as a bare shape
    // cannot carry an offset. It also keeps the body eligible for continuous detection, since a
    // compound is not convex.
    shape = r.shapes[0].get();
  } else {
    // The first argument turns on Bullet's internal AABB tree, here for more than eight children.
    r.compound = std::make_unique<btCompoundShape>(r.shapes.size() > 8, static_cast<int>(r.shapes.size()));
    for (size_t i = 0; i < r.shapes.size(); ++i) {
      btTransform t = rel[i];
      t.getOrigin() -= com;
      r.compound->addChildShape(t, r.shapes[i].get());
    }
    shape = r.compound.get();
  }
  // Inertia per kilogram about the centre of mass (parallel axes).
  btVector3 inertia(0, 0, 0);
  float total = 0;
  for (float a : area) total += a;
  for (size_t i = 0; i < rel.size(); ++i) {
    // One kilogram is shared out by area, or evenly if there is no area. Two equal shapes at x =
    // -1 and x = 1 get 0.5 kg each, and their offsets add 0.5·1 twice, so 1 to the z inertia on
    // top of their own.
    const float m = total > 0 ? area[i] / total : 1.f / float(rel.size());
    btVector3 own(0, 0, 0);
    r.shapes[i]->calculateLocalInertia(m, own);
    const btVector3 d = rel[i].getOrigin() - com;
    inertia += own + m * btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                                   d.x() * d.x() + d.y() * d.y());
  }
  if (rel.empty()) inertia = btVector3(1, 1, 1);
  // Bullet reads zero inertia as infinite, which would lock the rotation. The floor prevents that,
  // and the negated test replaces NaN as well.
  for (int k = 0; k < 3; ++k)
    if (!(inertia[k] > 1e-9f)) inertia[k] = 1e-9f;
  // Kept per kilogram so that ApplyBodyProps can apply a new mass without rebuilding shapes.
  r.inertiaPerKg = inertia;

  const bool first = r.rb == nullptr;
  if (first) {
    // Mass and inertia are placeholders until ApplyBodyProps sets the real ones below.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, btVector3(1, 1, 1));
    auto rb = std::make_unique<btRigidBody>(info);
    // r.co owns the object; r.rb is a typed view of the same one and must not be deleted.
    r.rb = rb.get();
    r.co = std::move(rb);
    r.co->setUserPointer(&r);
  } else {
    r.rb->setCollisionShape(shape);
  }
  // The body points at the new shape by now, so the old ones can be freed.
  oldShapes.clear();
  const btTransform comPose = objectPose * r.local;
  r.rb->setCenterOfMassTransform(comPose);
  const Vec3 p = r.object->transform().Position();
  r.objectZ = std::isfinite(p.z) ? p.z : 0.f;
  r.curPos = r.prevPos = {objectPose.getOrigin().x(), objectPose.getOrigin().y(), r.objectZ};
  r.curRot = r.prevRot = FromBt(objectPose.getRotation());
  // Snapshots that SyncFromTransforms compares against to tell whether the object, or a collider
  // below it, has moved since.
  r.chain = ChainVersion(*r.object);
  r.childChain = ChildChainVersion(r);
  r.depth = Depth(*r.object);
  r.shapeDirty = false;
  ApplyBodyProps(r);
  // Has to follow ApplyBodyProps: impulses need the real mass and inertia, and the factors mask
  // frozen axes. Only the first build applies these values; a later rebuild keeps the motion the
  // Bullet body already has.
  if (first && r.dynamic) {
    r.rb->setLinearVelocity(ToBt(b.velocity_) * r.rb->getLinearFactor());
    r.rb->setAngularVelocity(ToBt(b.angularVelocity_) * r.rb->getAngularFactor());
    if (b.pendingImpulse_.SqrLength() > 0) r.rb->applyCentralImpulse(ToBt(b.pendingImpulse_));
    if (b.pendingTorqueImpulse_.SqrLength() > 0) r.rb->applyTorqueImpulse(ToBt(b.pendingTorqueImpulse_));
    if (b.pendingForce_.SqrLength() > 0) r.rb->applyCentralForce(ToBt(b.pendingForce_));
    if (b.pendingTorque_.SqrLength() > 0) r.rb->applyTorque(ToBt(b.pendingTorque_));
    const float invI = r.rb->getInvInertiaTensorWorld()[2][2];
    // Bullet multiplies torque by the inverse inertia, so dividing by it first yields the asked
    // acceleration: with invI 0.5, an acceleration of 3 becomes a torque of 6, and 6·0.5 = 3.
    if (b.pendingAngularAcceleration_.SqrLength() > 0 && invI > 0)
      r.rb->applyTorque(ToBt(b.pendingAngularAcceleration_) / invI);
  }
  b.pendingImpulse_ = b.pendingTorqueImpulse_ = b.pendingForce_ = b.pendingTorque_ = Vec3{};
  b.pendingAngularAcceleration_ = Vec3{};
  // A follower's local pose is relative to this body's centre of mass frame, which may just have
  // moved.
  for (Record* f : r.followers) f->shapeDirty = true;
  structureDirty = true;  // followers and joints
  orderDirty = true;
}

void PhysicsImpl::ApplyBodyProps(Record& r) {
  RigidBody& b = *r.body;
  btRigidBody& rb = *r.rb;
  // Bullet sorts bodies into its lists when they are added, by their static and kinematic flags,
  // so the body is taken out before these change and added again at the end.
  RemoveFromWorld(r);
  const bool validMass = b.mass_ > 0 && std::isfinite(b.mass_);
  if (!validMass && !b.warnedMass_) {
    Log::Warning(Cat("RigidBody on ", r.object->Path(), ": mass ", b.mass_,
                     " is not positive; the body stays static"));
    b.warnedMass_ = true;
  }
  r.kinematic = b.isKinematic_;
  r.dynamic = validMass && !b.isKinematic_;
  const int flags = rb.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (r.dynamic) {
    rb.setMassProps(b.mass_, r.inertiaPerKg * b.mass_);
    rb.setCollisionFlags(flags);
    // Left over from a kinematic phase. Bullet's ordinary activation calls do not leave this
    // state, so without forcing it the body could never sleep.
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    rb.activate(true);
  } else {
    rb.setMassProps(0, btVector3(0, 0, 0));
    // Set after setMassProps, which turns on the static flag for zero mass; this replaces it, so a
    // kinematic body is not marked static too.
    rb.setCollisionFlags(
        flags | (r.kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
    if (r.kinematic)
      rb.forceActivationState(DISABLE_DEACTIVATION);
    else
      rb.forceActivationState(ACTIVE_TAG);
    if (!r.kinematic) {
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
    }
  }
  // setMassProps updates only the local inverse inertia; the world tensor must be refreshed before
  // torques are applied.
  rb.updateInertiaTensor();
  const RigidbodyConstraints k = b.constraints_;
  rb.setLinearFactor(btVector3(HasFlag(k, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                               HasFlag(k, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f, 0.f));
  rb.setAngularFactor(btVector3(0, 0, HasFlag(k, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
  // The factors only mask later impulses and forces, so speed already present on a newly frozen
  // axis has to be removed here.
  rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
  rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
  rb.setDamping(BulletDamping(b.drag_, lastStep), BulletDamping(b.angularDrag_, lastStep));
  // Gyroscopic terms vanish for turns about z alone; Bullet's default
  // implicit one would only add rounding noise out of the plane.
  rb.setFlags(b.useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
  if (!r.colliders.empty()) {
    rb.setFriction(r.colliders[0]->Friction());
    rb.setRestitution(r.colliders[0]->Bounciness());
  }
  float ccd = 0;
  if (b.collisionDetection_ == CollisionDetectionMode::Continuous && r.dynamic &&
      rb.getCollisionShape()->isConvex()) {
    btVector3 lo, hi;
    rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    // Half of the smaller half extent: a box 1 by 0.4 has halves 0.5 and 0.2, giving 0.1. Bullet
    // sweeps the body only when it moves farther than this in a step; zero turns sweeping off.
    ccd = std::min(half.x(), half.y()) * 0.5f;
  }
  rb.setCcdMotionThreshold(ccd);
  rb.setCcdSweptSphereRadius(ccd);
  AddToWorld(r);
  // Adding a body may give it the world's gravity, so its own is set afterwards. Bullet stores
  // gravity as a force, so the mass must be set by then too.
  rb.setGravity(b.useGravity_ && r.dynamic ? ToBt(settings.gravity) : btVector3(0, 0, 0));
}

void PhysicsImpl::RebuildSingle(Record& r) {
  if (r.colliders.empty()) {
    // This removes the record, so r must not be used afterwards.
    RemoveRecord(&r, false);
    return;
  }
  Collider& c = *r.colliders[0];
  c.childIndex_ = 0;
  RemoveFromWorld(r);
  r.scale = c.transform().LossyScale();
  BuiltShape s = BuildShape(c, r.scale);
  std::vector<std::unique_ptr<btCollisionShape>> oldShapes;
  oldShapes.swap(r.shapes);
  r.shapes.push_back(std::move(s.shape));
  if (!r.co) {
    r.co = std::make_unique<btCollisionObject>();
    r.co->setUserPointer(&r);
  }
  r.co->setCollisionShape(r.shapes[0].get());
  oldShapes.clear();
  const btTransform shapePose =
      ObjectPose(c.gameObject()) * btTransform(btQuaternion::getIdentity(), s.offset);
  int flags = r.kind == Record::Kind::Trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  if (r.follow && r.follow->rb) {
    // Rides the body: kinematic so it also meets static colliders.
    r.local = r.follow->rb->getWorldTransform().inverse() * shapePose;
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    r.co->setCollisionFlags(flags);
    r.co->forceActivationState(DISABLE_DEACTIVATION);
    r.co->setWorldTransform(r.follow->rb->getWorldTransform() * r.local);
    // Covers only the chain between collider and body, so the body's own motion does not count as
    // a change. It must be compared with ChainBelow, not with ChainVersion.
    r.chain = ChainBelow(c.gameObject(), r.follow->object);
  } else {
    r.local = btTransform(btQuaternion::getIdentity(), s.offset);
    r.co->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
    r.co->forceActivationState(ACTIVE_TAG);
    r.co->setWorldTransform(shapePose);
    r.chain = ChainVersion(c.gameObject());
    MarkPoseChanged(r);
  }
  r.co->setFriction(c.Friction());
  r.co->setRestitution(c.Bounciness());
  r.shapeDirty = false;
  AddToWorld(r);
}

// ----------------------------------------------------------- transforms

void PhysicsImpl::Teleport(Record& r, const btTransform& objectPose) {
  const btTransform t = objectPose * r.local;
  r.rb->setWorldTransform(t);
  // Bullet measures kinematic motion from the interpolation pose. Setting both makes this a jump,
  // not a fast move that would yield a velocity.
  r.rb->setInterpolationWorldTransform(t);
  r.rb->activate(true);
  if (!r.dynamic && r.inWorld) dw->updateSingleAabb(r.rb);
  r.curPos = r.prevPos = {objectPose.getOrigin().x(), objectPose.getOrigin().y(), r.objectZ};
  r.curRot = r.prevRot = FromBt(objectPose.getRotation());
}

void PhysicsImpl::SyncFromTransforms() {
  const std::uint64_t seen = TransformChangeCount();
  for (size_t i = 0; seen != syncedTransforms && i < records.size(); ++i) {
    Record& r = *records[i];
    // Triggers riding a body are placed at the end of this function, once the bodies have their
    // poses.
    if (!r.co || (r.kind == Record::Kind::Trigger && r.follow)) continue;
    const std::uint64_t chain = ChainVersion(*r.object);
    if (r.kind == Record::Kind::Body && r.childColliders && ChildChainVersion(r) != r.childChain) {
      RebuildBody(r);  // a collider below the body moved relative to it
      continue;
    }
    if (chain == r.chain) continue;
    r.chain = chain;
    if (r.object->Layer() != r.layer) UpdateFilter(r);
    const Vec3 scale = r.kind == Record::Kind::Body ? r.object->transform().LossyScale()
                                                    : r.colliders[0]->transform().LossyScale();
    if (!SameScale(scale, r.scale)) {
      Rebuild(r);
      continue;
    }
    const int depth = Depth(*r.object);
    if (depth != r.depth) {
      r.depth = depth;
      orderDirty = true;
    }
    const Vec3 p = r.object->transform().Position();
    const Quat q = r.object->transform().Rotation();
    if (!Finite(p) || !Finite(q)) {
      Log::Warning(Cat("Physics: ", r.object->Path(), " was moved to a non-finite pose; kept where it was"));
      if (r.kind == Record::Kind::Body) {
        r.object->transform().SetPositionAndRotation(r.curPos, r.curRot);
        r.chain = ChainVersion(*r.object);
      }
      continue;
    }
    // Stored before the pose comparison, which ignores z: a change of height alone is kept for
    // WriteBack without disturbing the body.
    r.objectZ = p.z;
    const btTransform pose(ToBt(q), btVector3(p.x, p.y, 0));
    if (r.kind == Record::Kind::Body) {
      if (SamePose(p, q, r.curPos, r.curRot)) continue;
      if (r.kinematic) {
        r.rb->setWorldTransform(pose * r.local);  // Bullet derives the velocity of the move
        r.curPos = {p.x, p.y, p.z};
        r.curRot = q;
      } else {
        Teleport(r, pose);
      }
    } else {
      r.co->setWorldTransform(pose * r.local);
      MarkPoseChanged(r);
      if (r.inWorld) dw->updateSingleAabb(r.co.get());
      // Bodies asleep on a moved static would otherwise hang in the air.
      const int slot = r.colliders.empty() ? -1 : r.colliders[0]->slot_;
      for (const PairState& ps : pairs) {
        if (ps.key.a != slot && ps.key.b != slot) continue;
        Collider* other = slots[ps.key.a == slot ? ps.key.b : ps.key.a].collider;
        if (other && other->record_ && other->record_->rb) other->record_->rb->activate(true);
      }
    }
  }
  // Nothing moved since the walk, and the walk moved nothing itself: every
  // record now matches its object until the next transform change.
  syncedTransforms = TransformChangeCount() == seen ? seen : ~std::uint64_t{0};
  // Kinematic moves asked for through MovePosition / MoveRotation.
  for (Record* r : bodies) {
    RigidBody& b = *r->body;
    if (!r->rb || !(b.hasMovePosition_ || b.hasMoveRotation_)) continue;
    // Recovers the object's pose from the body's, so a request for position alone keeps the
    // rotation, and the reverse.
    btTransform pose = r->rb->getWorldTransform() * r->local.inverse();
    if (b.hasMovePosition_) pose.setOrigin(btVector3(b.movePosition_.x, b.movePosition_.y, 0));
    if (b.hasMoveRotation_) pose.setRotation(ToBt(b.moveRotation_));
    b.hasMovePosition_ = b.hasMoveRotation_ = false;
    if (r->kinematic) {
      r->rb->setWorldTransform(pose * r->local);
      // Tells WriteBack to carry the pose to the object after the step; a kinematic body that was
      // not moved this way is not written.
      r->moved = true;
    } else {
      Teleport(*r, pose);
      r->object->transform().SetPositionAndRotation({pose.getOrigin().x(), pose.getOrigin().y(), r->objectZ},
                                                    FromBt(pose.getRotation()));
      // Read again after our own write, so the next sync does not take it for a move from outside.
      r->chain = ChainVersion(*r->object);
    }
  }
  if (orderDirty) {
    std::stable_sort(bodies.begin(), bodies.end(),
                     [](const Record* a, const Record* b) { return a->depth < b->depth; });
    orderDirty = false;
  }
  // Triggers riding bodies take the bodies' poses.
  for (Record* b : bodies)
    for (Record* f : b->followers) {
      if (!f->co) continue;
      // The collider moved relative to its body, so its stored local pose is stale and must be
      // derived anew.
      if (ChainBelow(*f->object, b->object) != f->chain) {
        RebuildSingle(*f);
        continue;
      }
      f->co->setWorldTransform(b->rb->getWorldTransform() * f->local);
    }
}

void PhysicsImpl::WriteBack() {
  for (Record* r : bodies) {
    if (!r->rb || !r->inWorld) continue;
    // A sleeping dynamic body has not moved, so skipping it leaves its object's transform, and all
    // that hangs on its change count, untouched.
    const bool write = r->dynamic ? r->rb->isActive() : (r->kinematic && r->moved);
    r->moved = false;
    if (!write) continue;
    const btTransform t = r->rb->getWorldTransform() * r->local.inverse();
    const btVector3& o = t.getOrigin();
    const btQuaternion q = t.getRotation();
    if (!Finite(o) || !std::isfinite(q.w())) {
      Log::Warning(Cat("Physics: ", r->object->Path(), " reached a non-finite pose; put back at rest"));
      r->rb->setLinearVelocity(btVector3(0, 0, 0));
      r->rb->setAngularVelocity(btVector3(0, 0, 0));
      // curPos and curRot hold the last pose exchanged with the object, so the body returns there
      // with no velocity.
      Teleport(*r, btTransform(ToBt(r->curRot), btVector3(r->curPos.x, r->curPos.y, 0)));
      r->wrote = true;
      continue;
    }
    const Vec3 pos{o.x(), o.y(), r->objectZ};
    const Quat rot = FromBt(q);
    r->object->transform().SetPositionAndRotation(pos, rot);
    r->curPos = pos;
    r->curRot = rot;
    r->wrote = true;
  }
  // A body that did not move keeps its chain unless an object above it
  // moved, and its riders keep their poses.
  for (Record* r : bodies) {
    if (!r->co) continue;
    const bool wrote = r->wrote;
    r->wrote = false;
    // Done after all the writes, because writing a parent also changes the chains of bodies below
    // it. Otherwise the next sync would see those writes as outside moves.
    if (wrote || r->depth > 0) r->chain = ChainVersion(*r->object);
    if (!wrote) continue;
    for (Record* f : r->followers)
      if (f->co) f->co->setWorldTransform(r->rb->getWorldTransform() * f->local);
  }
}

}  // namespace engine::detail
