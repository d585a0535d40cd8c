#pragma once
// A conveyor belt: while a body rests on it, its velocity is set to
// `_Dir` x `_Force` x the frame time every physics step.
//
// Scene fields (content keys): "_Dir", "_Force".
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"

namespace engine {
struct Collision;
}

class Conveyor : public engine::Component {
 public:
  engine::Vec3 Dir_{1, 0, 0};
  float Force_ = 0;

  static void Describe(engine::FieldTable<Conveyor>& t);
  void OnCollisionStay(const engine::Collision& collision) override;
};
