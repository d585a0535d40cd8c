#pragma once
// Marks the pistol prop. It has no behaviour of its own: the template's
// turret (a BowTurret shooting bullets) does the shooting.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

class Pistol : public engine::Component {
 public:
  static void Describe(engine::FieldTable<Pistol>&) {}
};
