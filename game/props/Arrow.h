#pragma once
// An arrow (or a bullet): once shot it flies straight along its own -x axis
// at `_speed`, sweeping its path every frame so it cannot pass through thin
// things. What it hits first (not a trigger, not on the arrow's own layer)
// stops it: a body part takes truncate(_speed x _damage) damage and the arrow
// sticks in it; ground or any body holds it too (a fixed joint to the body,
// or to the world); a body it hits is pushed along the flight with
// 100 x _Force x _speed newtons. An arrow that hits something it cannot stick
// in drops; one that hits nothing gives up after kMaxFlight metres and hides,
// and so does one whose body it stuck in is gone.
//
// Scene fields (content keys): "_speed" (m/s), "_damage", "_Force".
// The template carries a trigger collider (switched on when shot) and
// usually a kinematic rigid body without gravity (dynamic once shot, so the
// joint can carry it with what it hit).
//
// Lifetime: made by a turret or taken from the prop pool by an arrow zone,
// which recycles it. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class RigidBody;
struct Collision;
}  // namespace engine

class Arrow : public engine::Component {
 public:
  static constexpr float kMaxFlight = 400;  // metres

  bool _isFlying = false;
  float _speed = 200;
  float _damage = 1;
  float Force_ = 1;
  engine::Vec2 ShotPosition_{};

  static void Describe(engine::FieldTable<Arrow>& t);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  void Shot();
  // Back to the prop pool (arrows of arrow zones).
  void RecycleArrow();
  void Hit(engine::Collider& other);

  // What the arrow stuck in (its joint's body, or the object it was parented
  // to); null while flying or when it hit nothing with a body.
  engine::RigidBody* StuckTo() const;

 private:
  void Unstick();
  void MoveTo(engine::Vec3 position);
  engine::Collider* collider_ = nullptr;
  engine::RigidBody* body_ = nullptr;
  engine::Ref<engine::RigidBody> stuckIn_;  // the body it stuck in, if any
  bool stuckInBody_ = false;
  float flown_ = 0;
};
