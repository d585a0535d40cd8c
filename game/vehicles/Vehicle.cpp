/*
 * Launches a vehicle and keeps it driving. AddForce sets it going: it frees the parts, starts the
 * push and the engine sound, and turns on the wheel motors, recording the wheels in
 * _torquedWheels. FixedUpdate then applies a ramped drive force while those wheels hold, and
 * Update passes the speed to the engine audio; both wait for IsStart_. The launch push and
 * PushForce share pushTask_, so one push runs at a time.
 */
#include "game/vehicles/Vehicle.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "game/live/MissionSet.h"
#include "game/progress/Func.h"
#include "game/run/GamePlayCTL.h"
#include "game/vehicles/EngineAudio.h"
#include "game/vehicles/VehicalWheel.h"
#include "game/vehicles/VehiclePart.h"

namespace {

constexpr int kLaunchPushSteps = 10;
constexpr float kFullRampShare = 2.f / 3.f;  // the ramp jumps to full force here
constexpr float kWeakLaunchFloor = 0.8f;     // a weak launch drives at least this hard
constexpr float kBaseTorqueShare = 0.25f;    // wheel torque of a bar value of 0

bool SoundOn() { return EngineSoundOn(); }

}  // namespace

void Vehicle::Describe(engine::FieldTable<Vehicle>& t) {
  t.Field("ID", &Vehicle::ID)
      .Field("_pushBody", &Vehicle::_pushBody)
      .Field("_PushBodyForce", &Vehicle::PushBodyForce_)
      .Field("_MoveBody", &Vehicle::MoveBody_)
      .Field("_MoveForce", &Vehicle::MoveForce_)
      .Field("_Frame", &Vehicle::Frame_)
      .Field("_Speed", &Vehicle::Speed_)
      .Field("_MaxTorque", &Vehicle::MaxTorque_)
      .Field("_CrashParticleName", &Vehicle::CrashParticleName_)
      .Field("_engineAudio", &Vehicle::_engineAudio)
      .Field("_isUseMoveBodyEngine", &Vehicle::_isUseMoveBodyEngine)
      .Field("_IsUseHolderFoot", &Vehicle::IsUseHolderFoot_)
      .Field("_isUseMoveForce", &Vehicle::_isUseMoveForce);
}

bool Vehicle::Showcase() const {
  return GamePlayCTL::_instance && GamePlayCTL::_instance->IsAnimMainMenuIsPlay_;
}

void Vehicle::Start() { CollectParts(); }

// Called from Start and from AddForce, as a launch may come first; the flag lets Init run once per
// part. Parts added later aren't picked up.
void Vehicle::CollectParts() {
  if (collected_) return;
  collected_ = true;
  AllPart_.clear();
  for (VehiclePart* part : gameObject().GetComponentsInChildren<VehiclePart>()) {
    AllPart_.push_back(part);
    part->Init(this);
  }
}

void Vehicle::AddForce(float amount) {
  CollectParts();
  IsStart_ = true;
  _amount = amount;
  // A head start for the ramp in FixedUpdate: Frame_ 50 and amount 0.5 start it at 5.
  abc = Frame_ / 5 * amount;
  for (VehiclePart* part : AllPart_) {
    if (part->IsDestroyed()) continue;
    // A kinematic body ignores forces, so the parts are released before the push and the drive.
    if (auto* body = part->gameObject().GetComponent<engine::RigidBody>()) body->SetKinematic(false);
  }
  if (_pushBody && gameObject().ActiveInHierarchy()) {
    // A new launch replaces a push still running, whereas PushForce gives way to it.
    StopTask(pushTask_);
    ++pushCount_;
    const engine::Vec2 f = PushBodyForce_ * _amount;
    pushTask_ = StartTask(Push({f.x, f.y, 0}, kLaunchPushSteps, 0), "vehicle-push");
  }
  // The engine starts with the launch (the showcase stays silent).
  if (EngineAudio* audio = _engineAudio.Get(); audio && SoundOn() && !Showcase()) audio->Play();
  // With MaxTorque_ 100, an amount of 0 gives 25, 0.5 gives 62.5, and 1 or more gives 100.
  const float torque =
      kBaseTorqueShare * MaxTorque_ + engine::math::Clamp01(amount) * (1 - kBaseTorqueShare) * MaxTorque_;
  for (VehicalWheel* wheel : gameObject().GetComponentsInChildren<VehicalWheel>()) {
    _torquedWheels.emplace_back(wheel);
    // Each wheel draws its own factor, so their torques differ by up to a tenth either way.
    wheel->SetMotor(engine::Random::Range(0.9f, 1.1f) * torque, Speed_);
  }
}

void Vehicle::PushForce(float /*force*/, int frame, float time) {
  if (TaskRunning(pushTask_)) return;
  ++pushCount_;
  const engine::Vec2 f = MoveForce_ / 3;
  pushTask_ = StartTask(Push({f.x, f.y, 0}, frame, time), "vehicle-push");
}

// The force fades in equal steps: over 10 frames it goes 1, 0.9 and so on down to 0.1. The body is
// fetched anew each step because it may be gone after a wait.
engine::Task Vehicle::Push(engine::Vec3 force, int frames, float delay) {
  co_await engine::RealSeconds(delay);
  for (int i = 0; i < frames; ++i) {
    engine::RigidBody* body = _pushBody.Get();
    if (!body) break;
    body->AddForce(force * (1 - static_cast<float>(i) / static_cast<float>(frames)));
    co_await engine::NextFixedStep();
  }
  pushTask_ = {};
}

// One broken or destroyed wheel is enough for false. With no wheels recorded it's true, so a
// vehicle without wheels still drives.
bool Vehicle::CheckHaveWheel() const {
  return std::all_of(_torquedWheels.begin(), _torquedWheels.end(),
                     [](const engine::Ref<VehicalWheel>& w) { return w && !w->IsBroken_; });
}

void Vehicle::FixedUpdate() {
  engine::RigidBody* drive = MoveBody_.Get();
  lastDrive_ = {};
  if (drive && IsStart_ && (_isUseMoveForce || CheckHaveWheel())) {
    // With Frame_ 50 the threshold is 33.3: abc climbs by 1 a step, and once past that it jumps to
    // 50, full force.
    if (abc >= kFullRampShare * Frame_) {
      abc = Frame_;
      // Stored, so a launch of 0.5 drives at 0.8 from here on.
      if (_amount < kWeakLaunchFloor) _amount = kWeakLaunchFloor;
    } else {
      abc += 1;
    }
    // A ramp of no length drives at full force at once.
    const float ramp = Frame_ > 0 ? engine::math::Clamp01(abc / Frame_) : 1.f;
    lastDrive_ = MoveForce_ * (_amount * ramp);
    drive->AddRelativeForce({lastDrive_.x, lastDrive_.y, 0});
  }
  GamePlayCTL* ctl = GamePlayCTL::_instance;
  if (drive && ctl && !ctl->IsAnimMainMenuIsPlay_ && MissionSet::_instance &&
      MissionSet::_instance->WantsVelocity()) {
    const float vx = drive->Velocity().x;
    // Keeps the highest speed, cut to a whole number: 12.7 is stored as 12.
    if (vx > static_cast<float>(ctl->VehicleMisison_)) ctl->VehicleMisison_ = static_cast<int>(vx);
  }
}

void Vehicle::Update() {
  EngineAudio* audio = _engineAudio.Get();
  if (!audio || !SoundOn() || !IsStart_ || Showcase()) return;
  // Uses the speed measured in the previous frame; the code below measures the next one.
  audio->SetValue(_engineAudioSound);
  if (!_engineBroken && !_torquedWheels.empty()) {
    _notBrokentorquedWheels.clear();
    for (const auto& w : _torquedWheels)
      if (w && !w->IsBroken_) _notBrokentorquedWheels.push_back(w.Get());
    if (_notBrokentorquedWheels.empty()) {
      _engineBroken = true;
      // SetValue clamps -1 to the rest pitch. From the next frame on, the drive body's speed takes
      // over if _isUseMoveBodyEngine is set.
      _engineAudioSound = -1;
    } else {
      // Targets are negative for forward motion, so the front wheel is the one driven fastest.
      // Wheels with equal targets keep their recorded order.
      std::stable_sort(_notBrokentorquedWheels.begin(), _notBrokentorquedWheels.end(),
                       [](VehicalWheel* a, VehicalWheel* b) { return a->MotorTarget() < b->MotorTarget(); });
      if (engine::RigidBody* body = _notBrokentorquedWheels.front()->_rigidbody)
        _engineAudioSound = body->Velocity().x;
    }
  } else if (_isUseMoveBodyEngine) {
    if (engine::RigidBody* drive = MoveBody_.Get()) _engineAudioSound = drive->Velocity().x;
  }
}

TW_REGISTER_COMPONENT(Vehicle)
