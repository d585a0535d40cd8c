#pragma once
// The cross-promotion display, as far as the run calls it. Creatives come
// later; until then nothing is shown.
//
// Lifetime: publishes itself in `instance` when it starts; cleared when it is
// destroyed. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

class AdCheo : public engine::Component {
 public:
  static AdCheo* instance;

  void Start() override;
  void OnDestroy() override;

  void CloseVideo() {}
  void ShowVideoEndGame() {}
};
