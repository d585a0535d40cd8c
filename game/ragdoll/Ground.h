#pragma once
// Marks a surface that counts as ground for GroundCheck and for the figure's
// muscle mode. The dust on impact and the speed-up push of speed-up strips
// are not built yet: the fields are read from content but do nothing.
//
// Scene fields (content keys): "_particleName", "_minForceToParticle",
// "_UseSpeedUp", "_force", "frame", "time".
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

class Ground : public engine::Component {
 public:
  std::string _particleName = "dust";  // impact effect (not emitted yet)
  float _minForceToParticle = 26;      // smallest impact strength that throws dust
  bool UseSpeedUp_ = false;            // a speed-up strip (no push yet)
  float _force = 0;                    // push strength handed to the vehicle
  int frame = 0;                       // push length in physics steps
  float time = 0;                      // push delay, seconds of real time

  static void Describe(engine::FieldTable<Ground>& t);
};
