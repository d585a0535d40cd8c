#pragma once
// A place on a map where the player may put a prop. Choosing props comes
// with prop placement; until then no holder has a prop template, so a reset
// only clears what stands on it.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class PropHolder : public engine::Component {
 public:
  engine::Ref<engine::GameObject> PropCurrent_;  // the prop placed here, or null

  static void Describe(engine::FieldTable<PropHolder>&) {}

  // Destroys the current prop; re-creating it from the chosen template comes
  // with prop placement.
  void Reset(bool IsDesTroy);
};
