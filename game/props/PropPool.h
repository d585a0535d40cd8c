#pragma once
// The object pool the props share (arrows of the arrow zones): one per world,
// kept on a root object that survives scene changes, made on first use.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/ObjectPool.h"

class PropPool : public engine::Component {
 public:
  static void Describe(engine::FieldTable<PropPool>&) {}

  // The pool of `world`, made on first use.
  static engine::ObjectPool& Get(engine::World& world);

  void OnDestroy() override;

 private:
  std::unique_ptr<engine::ObjectPool> pool_;
};
