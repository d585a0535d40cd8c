#pragma once
// Colliders: box, sphere, capsule and convex polygon. A collider belongs to
// the nearest RigidBody on its object or an ancestor; all non-trigger
// colliders of a body (its object and children without a body of their own)
// form one compound shape. A collider with no body is static and follows its
// transform when game code moves it. Triggers report overlaps and never push.
//
// The world is planar: shapes lie centred on z = 0 (the transform's z is kept
// for drawing only) and are extruded `depth` metres along z. Sizes are in the
// object's local units and scale with the transform's x and y scale.
// A size of zero (or NaN) is replaced by kMinColliderSize with a warning.
// Layers: queries test each collider's own object layer; collisions between
// bodies use the layer of the body's object for all of its colliders.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class RigidBody;
namespace detail {
struct PhysicsImpl;
struct Record;
}  // namespace detail

// Smallest extent of any collider dimension, metres.
constexpr float kMinColliderSize = 0.005f;
// Depth of every shape along z when none is given, metres.
constexpr float kDefaultColliderDepth = 1.f;

// Parameters of a collider's shape in its object's local units (unscaled).
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Polygon };
  Kind kind = Kind::Box;
  Vec3 size{1, 1, 1};                         // box: full size (z <= 0 means the default depth)
  float radius = 0.5f;                        // sphere, capsule
  float height = 2.f;                         // capsule: total height including the caps
  int direction = 1;                          // capsule axis: 0 x, 1 y, 2 z
  const std::vector<Vec2>* points = nullptr;  // polygon outline (convex hull is used)
  float depth = kDefaultColliderDepth;        // polygon extrusion
};

class Collider : public Component {
 public:
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // Offset of the shape from the object's origin, local units.
  Vec3 Center() const { return center_; }
  void SetCenter(Vec3 center);
  // Coulomb friction (>= 0) and restitution (0..1). A compound body uses the
  // values of its first collider.
  float Friction() const { return friction_; }
  void SetFriction(float friction);
  float Bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  // The body this collider moves with, or null when static.
  RigidBody* AttachedRigidbody() const;
  // World-space bounds of the shape as simulated (x-y from the pose, z from the depth).
  Bounds GetBounds() const;
  // The shape parameters (what the physics world builds from).
  virtual ColliderShape Shape() const = 0;

  // Registers the fields every collider has (isTrigger, center, friction, bounciness).
  template <typename C>
  static void DescribeCommon(FieldTable<C>& t) {
    t.Property("isTrigger", &Collider::IsTrigger, &Collider::SetTrigger)
        .Property("center", &Collider::Center, &Collider::SetCenter)
        .Property("friction", &Collider::Friction, &Collider::SetFriction)
        .Property("bounciness", &Collider::Bounciness, &Collider::SetBounciness);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Call after a shape parameter changed.
  void ShapeChanged();
  // Logs the bad-size warning once per collider; returns the safe value.
  float SafeSize(float value, const char* what) const;

 private:
  friend struct detail::PhysicsImpl;
  friend class PhysicsWorld;
  detail::PhysicsImpl* physics_ = nullptr;  // set while registered
  detail::Record* record_ = nullptr;        // the Bullet object it is part of
  int slot_ = -1;                           // id in the physics world
  int childIndex_ = -1;                     // index in the record's shape list
  Vec3 center_{};
  float friction_ = 0.6f;
  float bounciness_ = 0.f;
  bool isTrigger_ = false;
  mutable bool warnedSize_ = false;
};

class BoxCollider : public Collider {
 public:
  // Full size in local units; z is the depth (0 means the default depth).
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 size);
  ColliderShape Shape() const override;
  static void Describe(FieldTable<BoxCollider>& t);

 private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  // Radius in local units, scaled by the larger of the x and y scale.
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  ColliderShape Shape() const override;
  static void Describe(FieldTable<SphereCollider>& t);

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  // Total height including both caps; shorter than 2 × radius reads as a sphere.
  float Height() const { return height_; }
  void SetHeight(float height);
  // Axis of the capsule: 0 x, 1 y (default), 2 z.
  int Direction() const { return direction_; }
  void SetDirection(int direction);
  ColliderShape Shape() const override;
  static void Describe(FieldTable<CapsuleCollider>& t);

 private:
  float radius_ = 0.5f;
  float height_ = 2.f;
  int direction_ = 1;
};

// A convex polygon in the x-y plane extruded along z. Concave outlines are
// taken as their convex hull. Fewer than three distinct points (or no area)
// reads as a box of the smallest size at the points' centre, with a warning.
class PolygonCollider : public Collider {
 public:
  std::vector<Vec2> Points() const { return points_; }
  void SetPoints(std::vector<Vec2> points);
  float Depth() const { return depth_; }
  void SetDepth(float depth);
  ColliderShape Shape() const override;
  static void Describe(FieldTable<PolygonCollider>& t);

 private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  float depth_ = kDefaultColliderDepth;
};

}  // namespace engine
