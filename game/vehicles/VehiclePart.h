#pragma once
// One rigid body of a vehicle, tracked for ground contact like the figure's
// parts. When a joint on its object breaks under load it scores VehicleBreak
// points from the break force and its mass, counts a break on its vehicle,
// throws the vehicle's crash particles, plays a crash sound and moves with its
// direct children to the broken-part layer (15), which the figure and the
// rest of the vehicle pass through.
//
// Scene fields (content keys): "_IsBroken", "_AudioCrash", "_centerMass",
// "_BreakPosition".
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/ragdoll/GroundCheck.h"

namespace engine {
class RigidBody;
class Transform;
}  // namespace engine
class Vehicle;

class RandomAudio;  // game/ragdoll/RandomAudio.h

class VehiclePart : public GroundCheck {
 public:
  static constexpr int kBrokenLayer = 15;

  engine::RigidBody* _rigidbody = nullptr;   // own body, taken at start
  engine::Ref<Vehicle> _vehicle;             // owner
  bool IsBroken_ = false;                    // a joint on this part broke
  RandomAudio* AudioCrash_ = nullptr;        // crash sound player; may be none
  engine::Transform* _centerMass = nullptr;  // marker of the centre of mass; may be none
  engine::Vec3 BreakPosition_;               // crash particles appear here, from the part's position

  static void Describe(engine::FieldTable<VehiclePart>& t);
  // The part's fields, shared with derived parts (wheels).
  template <typename C>
  static void DescribePart(engine::FieldTable<C>& t) {
    t.Field("_IsBroken", &VehiclePart::IsBroken_)
        .Field("_AudioCrash", &VehiclePart::AudioCrash_)
        .Field("_centerMass", &VehiclePart::_centerMass)
        .Field("_BreakPosition", &VehiclePart::BreakPosition_);
  }

  void Awake() override;
  void Start() override;
  void OnJointBreak(float breakForce) override;

  void Init(Vehicle* owner);

 protected:
  // Takes the body and the centre of mass once (start, or the first Init'd use).
  void SetUpBody();

 private:
  bool bodySet_ = false;
};
