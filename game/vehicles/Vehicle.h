#pragma once
// A vehicle template's root, as far as the run needs it: its ID, whether the
// figure's feet are fixed to it, the launch and the count of broken joints.
// Driving and break-up come later; until then AddForce only records the bar
// value and nothing breaks.
//
// Scene fields (content keys): "ID", "_IsUseHolderFoot".
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

class Vehicle : public engine::Component {
 public:
  int ID = 0;
  bool IsUseHolderFoot_ = false;
  int TotalBreak_ = 0;  // broken joints of this vehicle in this run
  float amount_ = 0;    // force bar value of the launch, 0..1

  static void Describe(engine::FieldTable<Vehicle>& t);

  // The launch with the force bar value (0..1).
  void AddForce(float amount);
};
