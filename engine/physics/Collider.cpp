/*
 * Keeps the parameters of the four collider shapes and passes changes on to the physics world. A
 * setter stores its value and calls ShapeChanged(), which tells the world only while physics_ is
 * set, that is, while the collider is registered; at other times the value simply waits for
 * Shape() to report it. Describe() ties each field to its getter and setter, so writes made
 * through the field table get the same checks as those from code.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

Collider::~Collider() {
  if (physics_) physics_->Forget(*this);
}

// This class never assigns physics_ itself; that is left to PhysicsImpl, a friend. When Find()
// returns null the collider stays unregistered and its setters only store values.
void Collider::OnEnable() {
  if (auto* p = detail::PhysicsImpl::Find(*this)) p->Register(*this);
}

void Collider::OnDisable() {
  if (physics_) physics_->Unregister(*this);
}

void Collider::OnDestroy() {
  if (physics_) physics_->ColliderDestroyed(*this);
}

void Collider::ShapeChanged() {
  if (physics_) physics_->ColliderChanged(*this);
}

// A size of 0.5 is returned as is, 0.001 becomes 0.005 silently, and 0, -1, NaN or infinity become
// 0.005 with a warning. The flag is shared by all dimensions of the collider and never reset, so a
// second bad size is not logged.
float Collider::SafeSize(float value, const char* what) const {
  if (std::isfinite(value) && value >= kMinColliderSize) return value;
  if (std::isfinite(value) && value > 0) return kMinColliderSize;  // tiny but meant: no warning
  if (!warnedSize_) {
    Log::Warning(Cat(TypeName(), " on ", gameObject().Path(), ": ", what, " ", value,
                     " is not a size; using ", kMinColliderSize, " m"));
  }
  warnedSize_ = true;
  return kMinColliderSize;
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(Vec3 center) {
  if (!center.IsFinite()) {
    Log::Warning(Cat(TypeName(), ": center must be finite; kept"));
    return;
  }
  center_ = center;
  ShapeChanged();
}

void Collider::SetFriction(float friction) {
  // Negative values become 0, while NaN and infinity leave the old friction in place.
  friction_ = std::isfinite(friction) ? std::max(0.f, friction) : friction_;
  ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
  bounciness_ = std::isfinite(bounciness) ? math::Clamp01(bounciness) : bounciness_;
  ShapeChanged();
}

// A record with a body answers directly, and a static record means none. Otherwise the walk starts
// at the collider's own object and goes up, passing over disabled bodies, so an enabled one on a
// grandparent is found past a disabled one on the parent.
RigidBody* Collider::AttachedRigidbody() const {
  if (record_ && record_->body) return record_->body;
  if (record_ && record_->kind == detail::Record::Kind::Static) return nullptr;
  for (const GameObject* o = &gameObject(); o; o = o->Parent())
    if (auto* b = o->GetComponent<RigidBody>(); b && b->Enabled()) return b;
  return nullptr;
}

Bounds Collider::GetBounds() const {
  // From the simulated shape when there is one, else from the parameters.
  btVector3 lo, hi;
  if (record_ && record_->co && childIndex_ >= 0 && childIndex_ < static_cast<int>(record_->shapes.size())) {
    btTransform t = record_->co->getWorldTransform();
    // In a compound, the child's own transform is applied within the object's pose; without one,
    // the object's pose is already the shape's.
    if (record_->compound && childIndex_ < record_->compound->getNumChildShapes())
      t = t * record_->compound->getChildTransform(childIndex_);
    record_->shapes[childIndex_]->getAabb(t, lo, hi);
  } else {
    detail::BuiltShape s = detail::PhysicsImpl::BuildShape(*this, transform().LossyScale());
    const Vec3 p = transform().Position();
    const btTransform t(detail::ToBt(transform().Rotation()), btVector3(p.x, p.y, 0));
    s.shape->getAabb(t * btTransform(btQuaternion::getIdentity(), s.offset), lo, hi);
  }
  const Vec3 a = detail::FromBt(lo), b = detail::FromBt(hi);
  // Centre and half size: corners (1, 2) and (3, 6) in x and y give (2, 4) and (1, 2).
  return Bounds{(a + b) * 0.5f, (b - a) * 0.5f};
}

// -------------------------------------------------------------------- shapes

void BoxCollider::SetSize(Vec3 size) {
  size_ = size;
  ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.size = size_;
  return s;
}

void BoxCollider::Describe(FieldTable<BoxCollider>& t) {
  DescribeCommon(t);
  t.Property("size", &BoxCollider::Size, &BoxCollider::SetSize);
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.radius = radius_;
  return s;
}

void SphereCollider::Describe(FieldTable<SphereCollider>& t) {
  DescribeCommon(t);
  t.Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
  if (direction < 0 || direction > 2) {
    Log::Warning(Cat("CapsuleCollider: direction ", direction, " is not 0, 1 or 2; kept ", direction_));
    return;
  }
  direction_ = direction;
  ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.radius = radius_;
  s.height = height_;
  s.direction = direction_;
  return s;
}

void CapsuleCollider::Describe(FieldTable<CapsuleCollider>& t) {
  DescribeCommon(t);
  t.Property("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius)
      .Property("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight)
      .Property("direction", &CapsuleCollider::Direction, &CapsuleCollider::SetDirection);
}

void PolygonCollider::SetPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  ShapeChanged();
}

void PolygonCollider::SetDepth(float depth) {
  depth_ = depth;
  ShapeChanged();
}

ColliderShape PolygonCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Polygon;
  // Lends this collider's own vector rather than a copy: the pointer must not outlive the
  // collider, and its contents change with SetPoints().
  s.points = &points_;
  s.depth = depth_;
  return s;
}

void PolygonCollider::Describe(FieldTable<PolygonCollider>& t) {
  DescribeCommon(t);
  t.Property("points", &PolygonCollider::Points, &PolygonCollider::SetPoints)
      .Property("depth", &PolygonCollider::Depth, &PolygonCollider::SetDepth);
}

}  // namespace engine

// Collider itself is abstract, so only the concrete shapes are registered.
TW_REGISTER_COMPONENT_AS(engine::BoxCollider, "BoxCollider")
TW_REGISTER_COMPONENT_AS(engine::SphereCollider, "SphereCollider")
TW_REGISTER_COMPONENT_AS(engine::CapsuleCollider, "CapsuleCollider")
TW_REGISTER_COMPONENT_AS(engine::PolygonCollider, "PolygonCollider")
