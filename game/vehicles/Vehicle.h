#pragma once
// The root of a vehicle: a small tree of rigid bodies (VehiclePart, wheels
// are VehicalWheel) joined by breakable joints. Frozen (kinematic) as the
// template delivers it until AddForce: then the parts are released, the push
// body gets a launch push that fades over ten physics steps, every wheel's
// motor starts with a torque from the force bar value, and the drive body is
// pushed every physics step with a force that ramps up over `_Frame` steps
// for as long as the wheels are whole (always with `_isUseMoveForce`). The
// engine sound follows the speed of the slowest-turning whole wheel, or of
// the drive body.
//
// One per run (GamePlayCTL makes it from the template of the chosen ID and
// destroys it at every reset); the menu showcase drives a second one, which
// scores nothing and stays silent. Main thread only.
//
// Scene fields (content keys): "ID", "_pushBody", "_PushBodyForce",
// "_MoveBody", "_MoveForce", "_Frame", "_Speed", "_MaxTorque",
// "_CrashParticleName", "_engineAudio", "_isUseMoveBodyEngine",
// "_IsUseHolderFoot", "_isUseMoveForce".
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"

namespace engine {
class RigidBody;
}
class VehiclePart;
class VehicalWheel;
class EngineAudio;

class Vehicle : public engine::Component {
 public:
  // ---- Scene -----------------------------------------------------------------
  int ID = 0;
  engine::Ref<engine::RigidBody> _pushBody;  // launch push goes here; may be none
  engine::Vec2 PushBodyForce_;               // launch push at full force (N)
  engine::Ref<engine::RigidBody> MoveBody_;  // pushed every step while driving; may be none
  engine::Vec2 MoveForce_;                   // drive force at full ramp, in the body's own axes (N)
  float Frame_ = 10;                         // length of the drive ramp, physics steps
  float Speed_ = 0;                          // wheel motor speed
  float MaxTorque_ = 0;                      // wheel motor torque at full force
  std::string CrashParticleName_ = "Crash";
  engine::Ref<EngineAudio> _engineAudio;  // may be none
  bool _isUseMoveBodyEngine = false;      // no wheel feeds the sound: use the drive body
  bool IsUseHolderFoot_ = false;          // the figure's feet are fixed too
  bool _isUseMoveForce = false;           // keep driving with broken wheels

  // ---- Run state -------------------------------------------------------------
  std::vector<VehiclePart*> AllPart_;                     // parts below the root
  std::vector<engine::Ref<VehicalWheel>> _torquedWheels;  // wheels given a motor at launch
  std::vector<VehicalWheel*> _notBrokentorquedWheels;     // whole wheels, for the sound
  float _amount = 0;            // bar value of the launch (0.8 once a weak ramp completes)
  float abc = 0;                // ramp counter, physics steps
  int TotalBreak_ = 0;          // broken joints of this vehicle
  float _engineAudioSound = 0;  // speed fed to the engine sound
  bool IsStart_ = false;
  bool _engineBroken = false;  // every driven wheel broke off

  static void Describe(engine::FieldTable<Vehicle>& t);

  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  // The launch with the force bar value (0..1).
  void AddForce(float amount);
  // An extra push from a speed-up strip: after `time` seconds of real time
  // (one frame when 0), a third of the drive force fading over `frame`
  // physics steps. Ignored while a push runs; `force` is not used.
  void PushForce(float force, int frame, float time);
  // Every wheel given a motor exists and is whole (true while there are none).
  bool CheckHaveWheel() const;

  bool Pushing() const { return TaskRunning(pushTask_); }
  int PushCount() const { return pushCount_; }  // pushes started (tests, diagnostics)
  // Drive force applied at the last physics step, in the drive body's axes.
  engine::Vec2 LastDriveForce() const { return lastDrive_; }

 private:
  void CollectParts();
  engine::Task Push(engine::Vec3 force, int frames, float delay);
  bool Showcase() const;

  engine::TaskHandle pushTask_;
  int pushCount_ = 0;
  engine::Vec2 lastDrive_;
  bool collected_ = false;
};
