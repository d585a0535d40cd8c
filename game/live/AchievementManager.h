#pragma once
// The achievements controller, as far as the run and the figure call it.
// Achievements come later; until then every call records nothing.
//
// Lifetime: one lives in the game scene; `instance` is set when it is created
// and cleared when it is destroyed. Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "game/core/GameTypes.h"

class AchievementManager : public engine::Component {
 public:
  static AchievementManager* instance;

  void Awake() override;
  void OnDestroy() override;

  void AddProcess(GoalType /*type*/, int /*amount*/, const std::string& /*name*/ = "") {}
  void ShowAchievementEnd() {}
};
