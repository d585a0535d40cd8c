#pragma once
// A motor-driven wheel: a vehicle part on a hinge to its axle body, with a
// sphere collider. SetMotor starts its motor (only when `Torque_` > 0); while
// it rolls on a Ground surface rather than spinning free it throws dust.
//
// Scene fields (content keys): "_Torque", "_particleName" (and the part's).
#include <string>

#include "engine/core/FieldTableFwd.h"
#include "engine/core/Ref.h"
#include "engine/physics/HingeJoint.h"
#include "game/vehicles/VehiclePart.h"

namespace engine {
class SphereCollider;
}

class VehicalWheel : public VehiclePart {
 public:
  float Torque_ = 1;  // motor strength factor; 0 leaves the wheel free
  std::string _particleName = "wheeldust";
  engine::Ref<engine::HingeJoint> _hingeJoint;        // taken at start; null once broken
  engine::SphereCollider* _sphereCollider = nullptr;  // taken at start

  static void Describe(engine::FieldTable<VehicalWheel>& t);

  void Start() override;
  void OnCollisionStay(const engine::Collision& collision) override;

  // Motor on with force `Torque_` × torque, target −speed × 60 degrees per
  // second (forward for a wheel turning clockwise), free spin.
  void SetMotor(float torque, float speed);
  // z angular velocity of the wheel (rad/s); 0 without a body.
  float AngularSpeed() const;
  // Target velocity of the motor (degrees per second); 0 before SetMotor.
  float MotorTarget() const;

 private:
  void TakeParts();
};
