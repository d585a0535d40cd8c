#pragma once
// A vehicle template's root, as far as the run needs it: its ID, whether the
// figure's feet are fixed to it, the launch and the count of broken joints.
// Driving and break-up come later; until then AddForce only records the bar
// value, nothing breaks, and PushForce runs a push of the right length that
// moves nothing yet (there is no push body).
//
// Scene fields (content keys): "ID", "_IsUseHolderFoot".
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Tasks.h"

class Vehicle : public engine::Component {
 public:
  int ID = 0;
  bool IsUseHolderFoot_ = false;
  int TotalBreak_ = 0;  // broken joints of this vehicle in this run
  float amount_ = 0;    // force bar value of the launch, 0..1

  static void Describe(engine::FieldTable<Vehicle>& t);

  // The launch with the force bar value (0..1).
  void AddForce(float amount);

  // An extra push from a speed-up strip: after `time` seconds of real time
  // (one frame when 0) it lasts `frame` physics steps. Does nothing while a
  // push runs. `force` is not used (the push strength is the vehicle's own).
  void PushForce(float force, int frame, float time);
  bool Pushing() const { return TaskRunning(pushTask_); }
  // Pushes started so far, and the arguments of the last one (tests, diagnostics).
  int PushCount() const { return pushCount_; }
  int LastPushFrames() const { return lastPushFrames_; }
  float LastPushDelay() const { return lastPushDelay_; }

 private:
  engine::Task Push(int frames, float delay);
  engine::TaskHandle pushTask_;
  int pushCount_ = 0;
  int lastPushFrames_ = 0;
  float lastPushDelay_ = 0;
};
