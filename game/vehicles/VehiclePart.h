#pragma once
// One rigid body of a vehicle, tracked for ground contact like the figure's
// parts. For now only what ground surfaces need: its owner and whether it
// has broken off. Crash particles, sounds and break scoring come with the
// vehicle's break-up.
//
// Scene fields (content keys): "_IsBroken".
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/ragdoll/GroundCheck.h"

class Vehicle;

class VehiclePart : public GroundCheck {
 public:
  engine::Ref<Vehicle> _vehicle;  // owner: the Vehicle above this part, found at start
  bool IsBroken_ = false;         // broken off its vehicle

  static void Describe(engine::FieldTable<VehiclePart>& t);
  void Start() override;
};
