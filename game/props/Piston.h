#pragma once
// The moving head of a piston: a ground surface (dust, ground contact) that
// keeps the local scale it had when it was made and takes it back whenever it
// is enabled. Its motion comes from a KeyframeAnimation of its template, on a
// kinematic body so it shoves what it meets.
//
// Scene fields (content keys): those of Ground.
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "game/ragdoll/Ground.h"

class Piston : public Ground {
 public:
  static void Describe(engine::FieldTable<Piston>& t);
  void Awake() override;
  void OnEnable() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Vec3 scale_{1, 1, 1};
  bool hasScale_ = false;
};
