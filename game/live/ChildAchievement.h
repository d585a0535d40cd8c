#pragma once
// One row of the achievements panel: the current tier's text, reward and
// progress bar, and a claim button that is white and clickable once the
// running total reaches the tier's target. Its stored record lives under
// "SaveAchievement_<ID>".
//
// Scene fields: as a mission row ("_TxtName", "_TxtReward", "_TxtProcess",
// "_FillProcess" 536 wide, "_BtnClaim" sending "Claim", "_TxtReceived",
// "_CoinIcon", "_TweenShow").
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/live/LiveRecords.h"

namespace engine::ui {
class UILabel;
class UIPanel;
class TweenScale;
}  // namespace engine::ui

class ChildAchievement : public engine::Component {
 public:
  static constexpr float kBarWidth = 536;

  engine::Ref<engine::ui::UILabel> TxtName_, TxtReward_, TxtProcess_;
  engine::Ref<engine::ui::UIPanel> FillProcess_;
  engine::Ref<engine::GameObject> BtnClaim_, TxtReceived_, CoinIcon_;
  engine::Ref<engine::ui::TweenScale> TweenShow_;

  // ---- State ----------------------------------------------------------------
  DataAchievement data;  // the cached catalog entry
  SaveChildAchievement save;
  int ID = 0;
  GoalType goalType = GoalType::Score;
  bool isOnceTime = false;
  std::string breakBone;
  int reward = 0;               // of the current tier
  int currentProcess = 0;       // = save.currentPoint
  int endAchievementCount = 1;  // target of the current tier
  // True while a claim is being paid, and once every tier is claimed.
  bool isClaimed = false;
  std::string languageID;

  static void Describe(engine::FieldTable<ChildAchievement>& t);
  void OnEnable() override;

  float percentSucess() const;
  int TierCount() const { return static_cast<int>(data.endAchievementCounts.size()); }

  // Reads the stored record (a fresh one, stored at once, when absent or
  // damaged) and shows the current tier.
  void SetUp(const DataAchievement& entry);
  void SetText();
  void SetFillProcess(bool isSmooth);
  void Claim();
  // Stores `save` under its key.
  void Store() const;
  // Takes the current tier's target and reward from `save`.
  void TakeTier();

  static std::string Key(int id) { return "SaveAchievement_" + std::to_string(id); }
};
