#pragma once
// A place on a map where the player may put a prop. The chosen template is
// re-created at every reset, upright at the holder's position; a tap on the
// holder (pressed and released over it, not claimed by the interface) is
// handed to the run controller's prop placement.
//
// Scene fields (content keys): "_PropTemplate" (none at first), "_ClickRadius"
// (metres around the holder a tap counts when the holder has no collider).
//
// Lifetime: a direct child of a map instance, destroyed with it. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class Prop;

class PropHolder : public engine::Component {
 public:
  Prop* PropTemplate_ = nullptr;                 // the chosen template, or none
  engine::Ref<engine::GameObject> PropCurrent_;  // the prop placed here, or null
  float ClickRadius_ = 1;

  static void Describe(engine::FieldTable<PropHolder>& t);

  // Chooses `prop` for this holder and puts it there at once. A null
  // template is refused with a warning (the holder keeps what it had).
  void GetProp(Prop* prop);
  // Destroys the current prop; unless IsDesTroy, re-creates it from the
  // chosen template (nothing when none is chosen).
  void Reset(bool IsDesTroy);

  // The world point (z ignored) lies on the holder for a tap.
  bool Covers(engine::Vec3 worldPoint) const;

  void Update() override;

 private:
  bool pressed_ = false;  // a press began over this holder
};
