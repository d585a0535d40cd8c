#pragma once
// Any contact with this object starts the run's slow-time effect.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

class SlowOnHit : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& collision) override;
};
