#pragma once
// The service bridge, as far as the run needs it: the native ad slot and the
// level start and completion reports. The ad rules and the analytics behind
// them come later; until then these calls do nothing.
//
// Lifetime: the first one created publishes itself in `instance`; it is
// cleared when that one is destroyed. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"

namespace Corvane::Bridge {

class BridgeController : public engine::Component {
 public:
  static BridgeController* instance;

  void Awake() override;
  void OnDestroy() override;

  void ShowNative() {}
  void HideNative() {}
  void LogLevelStartWithParameter(int /*level*/) {}
  void LogLevelCompleteWithParameter(int /*level*/) {}
};

}  // namespace Corvane::Bridge
