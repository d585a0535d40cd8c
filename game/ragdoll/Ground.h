#pragma once
// Marks a surface that counts as ground for GroundCheck and for the figure's
// muscle mode. Hard impacts on it throw the `_particleName` effect at the
// first contact points; a speed-up strip pushes every intact vehicle part
// resting on it while the run is launched.
//
// Scene fields (content keys): "_particleName", "_minForceToParticle",
// "_UseSpeedUp", "_force", "frame", "time".
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

class Ground : public engine::Component {
 public:
  std::string _particleName = "dust";  // impact effect (any letter case)
  float _minForceToParticle = 26;      // smallest impact strength (m/s, truncated) that throws dust
  bool UseSpeedUp_ = false;            // a speed-up strip
  float _force = 0;                    // push strength handed to the vehicle
  int frame = 0;                       // push length in physics steps
  float time = 0;                      // push delay, seconds of real time

  static void Describe(engine::FieldTable<Ground>& t);

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;

  // Impact strength of a contact: truncate(|relative velocity| + |other body's velocity|).
  static int ImpactStrength(const engine::Collision& collision);
};
