#include "game/vehicles/Vehicle.h"

void Vehicle::Describe(engine::FieldTable<Vehicle>& t) {
  t.Field("ID", &Vehicle::ID).Field("_IsUseHolderFoot", &Vehicle::IsUseHolderFoot_);
}

void Vehicle::AddForce(float amount) { amount_ = amount; }

void Vehicle::PushForce(float /*force*/, int frame, float time) {
  if (TaskRunning(pushTask_)) return;
  ++pushCount_;
  lastPushFrames_ = frame;
  lastPushDelay_ = time;
  pushTask_ = StartTask(Push(frame, time), "vehicle-push");
}

engine::Task Vehicle::Push(int frames, float delay) {
  co_await engine::RealSeconds(delay);
  // One physics step per push step; the force itself comes with the drive.
  for (int i = 0; i < frames; ++i) co_await engine::NextFixedStep();
  pushTask_ = {};
}

TW_REGISTER_COMPONENT(Vehicle)
