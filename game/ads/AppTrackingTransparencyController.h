#pragma once
// The tracking permission. The platform this game runs on asks none, so the
// controller only publishes itself in `instance` when created (cleared when
// destroyed).
#include "engine/core/Component.h"

class AppTrackingTransparencyController : public engine::Component {
 public:
  static AppTrackingTransparencyController* instance;
  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
};

// A banner repair that this platform never needs: it does nothing.
class FixErrorBanner {
 public:
  static void Fix() {}
};
