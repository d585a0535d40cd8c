#pragma once
// Marks the root of a prop: a hazard a map starts with or one the player puts
// on a holder. It has no data of its own; the hazard's behaviour sits on the
// same object or below it.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

class Prop : public engine::Component {
 public:
  static void Describe(engine::FieldTable<Prop>&) {}
};
