#pragma once
// The daily missions controller, as far as the run and the figure call it.
// Missions come later; until then every call records nothing and the
// current mission kind is Score.
//
// Lifetime: one lives in the game scene; _instance is set when it is created
// and cleared when it is destroyed. Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "game/core/GameTypes.h"

class MissionSet : public engine::Component {
 public:
  static MissionSet* _instance;

  GoalType MissionType_ = GoalType::Score;  // kind of the current mission

  void Awake() override;
  void OnDestroy() override;

  void StartFillRun() {}
  void CheckAndSetProcessMission(GoalType /*type*/, float /*value*/) {}
  void CheckAndSetProcessMissionBreakBone(const std::string& /*desc*/) {}
  void SetEndMission() {}
};
