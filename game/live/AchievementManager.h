#pragma once
// Achievements: long-term goals in tiers on one running total each (points,
// bones, flips, air seconds, vehicle parts, points without a vehicle, the
// vehicle's top speed), read from "Data/Achievement". The run adds to them
// at the end of every run and at every bone break; each tier pays its coins
// once when claimed, in the achievements panel or on the end panel's strip.
//
// Only the first achievement of each goal type in the catalog receives
// progress (for Bones, the first of each body part and the first for any
// bone). A once-time
// achievement keeps the best single value instead of a sum.
//
// A claim marks the row at once (a second tap does nothing) and starts the
// coin shower; 0.28 s of real time later the tier is recorded as claimed and
// then paid, in the same frame, so a claim is never paid twice nor recorded
// without its coins.
//
// The red badge on the menu button is on exactly while some achievement has
// a completed tier that is not claimed: it is set at start-up from the
// stored records and after every progress and claim.
//
// Lifetime: one lives in the game scene; `instance` is set when it is created.
// It does not wait for the game clock. Main thread only.
//
// Scene fields: the panel "_PnlAchievement" ("_PnlAnim", "_Blocker", "_Grid",
// "_Scroll", "_ChildAchievementPrefab"), "_RedNote", and the end strip
// "_StripEnd", "_TxtAchievementEnd", "_TxtProcessEnd", "_TxtRewardEnd",
// "_FillEnd" (330 wide), "_CoinEnd", "_BtnReceiveEnd".
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"
#include "game/core/GameTypes.h"

namespace engine::ui {
class UILabel;
class UIPanel;
class UIGrid;
class UIScrollView;
}  // namespace engine::ui

class ChildAchievement;
class AutoTweenEnable;

class AchievementManager : public engine::Component {
 public:
  static AchievementManager* instance;
  static constexpr float kEndWidth = 330;
  static constexpr double kPayDelay = 0.28;

  engine::Ref<engine::GameObject> PnlAchievement_, Blocker_, RedNote_;
  engine::Ref<AutoTweenEnable> PnlAnim_;
  engine::Ref<engine::ui::UIGrid> Grid_;
  engine::Ref<engine::ui::UIScrollView> Scroll_;
  engine::Ref<ChildAchievement> ChildAchievementPrefab_;
  engine::Ref<engine::GameObject> StripEnd_, CoinEnd_, BtnReceiveEnd_;
  engine::Ref<engine::ui::UILabel> TxtAchievementEnd_, TxtProcessEnd_, TxtRewardEnd_;
  engine::Ref<engine::ui::UIPanel> FillEnd_;

  std::vector<engine::Ref<ChildAchievement>> childAchievements;  // rows, in display order

  static void Describe(engine::FieldTable<AchievementManager>& t);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // ---- Called by the run ------------------------------------------------------------
  void AddProcess(GoalType _goalType, int addAmount, const std::string& nameBreak = "");
  void ShowAchievementEnd();
  // An achievement still counts the vehicle's top speed.
  bool WantsVelocity() const;

  // ---- Buttons ------------------------------------------------------------------------
  void Receive();
  void _click_ShowAchievementHome();
  void _click_CloseAchievementHome();
  void ActiveRedNote(bool isActive);

  void SetTxtAchievement(GoalType type, int CountNow, int EndCount,
                         const engine::Ref<engine::ui::UILabel>& labelMission,
                         const engine::Ref<engine::ui::UILabel>& labelProcess, bool isOnceTime,
                         const std::string& bone) const;

  // ---- Rules ----------------------------------------------------------------------------
  void SaveProcess(ChildAchievement& row, int id, GoalType goalType, int addAmount);
  void SapXepThuTuAchievement();
  // Claims the current tier of `row`; `fromEndGame` is the end strip's claim.
  void ClaimTier(ChildAchievement& row, bool fromEndGame);
  // Some row has a completed tier that is not claimed.
  bool AnyToCollect() const;
  void RefreshRedNote() { ActiveRedNote(AnyToCollect()); }

  engine::TaskHandle fillEndTask;

 private:
  engine::Task FillRun(engine::Ref<ChildAchievement> achievement);
  std::vector<engine::Ref<ChildAchievement>> catalogOrder_;
  void PlaceRows();
};
