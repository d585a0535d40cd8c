#pragma once
// The daily missions: ten drawn from "Data/Mission" at the first launch of
// each calendar day (the game clock's decision), fed by every run and every
// bone break, claimed for coins in the missions panel or on the end panel.
// Two strips show the unclaimed mission closest to completion: one at the
// start of each run, one on the end panel with a receive button.
//
// Stored (preference store): "DataCurrentMissonDay", the day's missions as a
// JSON array of catalog entries (claimed ones moved to the end), and
// "ProcessMissionDay", a JSON object from mission ID (decimal) to
// {"Item1": progress, "Item2": claimed}. Both are read and written through
// their records (LiveRecords.h). A stored list that does not read, or breaks
// a catalog rule, is drawn again with an error line; a progress map that
// does not read starts from zero for the day's missions (claims are kept in
// it only, so a damaged map can't pay a claim twice without the progress
// being earned again).
//
// Progress: a positive ID adds each value; an ID of zero or below keeps the
// best single value. Progress is not capped at the target and goes on after
// a claim. A claim marks the row at once (a second tap does nothing), starts
// the coin shower, and 0.28 s of real time later records the claim and then
// pays, so a claim is never paid without being recorded.
//
// Lifetime: one lives in the game scene, `_instance` set when it is created.
// Its start waits for the game clock (isCheckedTimeOnline and isDoneStart);
// until then the run's calls find no rows and do nothing. Main thread only.
//
// Scene fields (content keys): "_MissionType"; the panel "_PnlMission" (with
// an AutoTweenEnable), "_Blocker", "_Grid", "_Scroll", "_ChildMissionPrefab";
// the end strip "_StripEnd", "_TxtMissionEnd", "_TxtCountEnd",
// "_TxtRewardEnd", "_FillEnd" (330 wide), "_BtnReceiveEnd", "_CoinEnd"; the
// start strip "_StripStart", "_TxtMissionStart", "_TxtCountStart",
// "_FillStart" (506 wide), "_TweenStart" (scale tween that shows and hides it);
// "_RedNote", the main menu button's badge (a completed mission to claim).
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"
#include "game/core/GameTypes.h"
#include "game/live/LiveRecords.h"

namespace engine::ui {
class UILabel;
class UIPanel;
class UIGrid;
class UIScrollView;
class TweenScale;
}  // namespace engine::ui

class ChildMission;
class AutoTweenEnable;

class MissionSet : public engine::Component {
 public:
  static MissionSet* _instance;

  static constexpr int kMissionsPerDay = 10;
  static constexpr float kEndWidth = 330;
  static constexpr float kStartWidth = 506;
  static constexpr double kPayDelay = 0.28;  // real seconds from a claim to its payment
  static constexpr const char* kKeyList = "DataCurrentMissonDay";
  static constexpr const char* kKeyProcess = "ProcessMissionDay";

  // Which run value the run's own mission counter follows (scene data).
  GoalType MissionType_ = GoalType::Score;

  engine::Ref<engine::GameObject> PnlMission_, Blocker_, RedNote_;
  engine::Ref<AutoTweenEnable> PnlAnim_;
  engine::Ref<engine::ui::UIGrid> Grid_;
  engine::Ref<engine::ui::UIScrollView> Scroll_;
  engine::Ref<ChildMission> ChildMissionPrefab_;
  engine::Ref<engine::GameObject> StripEnd_, BtnReceiveEnd_, CoinEnd_;
  engine::Ref<engine::ui::UILabel> TxtMissionEnd_, TxtCountEnd_, TxtRewardEnd_;
  engine::Ref<engine::ui::UIPanel> FillEnd_;
  engine::Ref<engine::GameObject> StripStart_;
  engine::Ref<engine::ui::UILabel> TxtMissionStart_, TxtCountStart_;
  engine::Ref<engine::ui::UIPanel> FillStart_;
  engine::Ref<engine::ui::TweenScale> TweenStart_;

  // ---- State ----------------------------------------------------------------
  std::vector<MissionListCon> listMissionDay;                // the day's missions
  std::vector<engine::Ref<ChildMission>> childMissions;      // rows, in display order
  std::vector<MissionListCon> listMissionBreakBone;          // the day's Bones missions
  std::vector<std::pair<std::string, int>> listMissionBone;  // (body part, mission ID)
  // The badge shows while a completed mission waits for its claim.
  bool AnyToCollect() const;
  void RefreshRedNote();
  // The rows exist (the start-up after the clock has finished).
  bool IsSetUp() const { return setUp_; }

  static void Describe(engine::FieldTable<MissionSet>& t);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // ---- Called by the run --------------------------------------------------------
  void CheckAndSetProcessMission(GoalType goalType, float value);
  void CheckAndSetProcessMissionBreakBone(const std::string& nameBone);
  void StartFillRun();
  void SetEndMission();
  // Whether the run should measure the vehicle's best speed: the run's
  // counter follows Velocity, or today has a Velocity mission, or an
  // achievement counts it.
  bool WantsVelocity() const;

  // ---- Menus and buttons ----------------------------------------------------------
  void ShowPanelMission();
  void ClosePanelMission();
  void Receive();  // the end strip's receive button
  void SetTextLanguagleMission();

  // ---- Progress -------------------------------------------------------------------
  void SetProcessCurrent(int idMission, int addAmount);
  int GetProcessCurrent(int idMission) const;
  bool GetClaimedCurrent(int idMission) const;
  // The first unclaimed row, or null.
  ChildMission* GetChildMissionShowCurrent() const;
  void SapXepThuTuMission();
  // Marks the row claimed and pays after kPayDelay; `from` is where the coin
  // shower starts, `labelDelay` the delay of the balance count.
  void ClaimRow(ChildMission& row, const engine::GameObject* from, float labelDelay);
  // Records the claim (both keys); false, with a warning, when the day's
  // progress has no such mission or it is claimed already (nothing to pay).
  bool ClaimMission(const MissionListCon& mission);

  // The stored map, empty when absent or damaged.
  MissionProcessMap LoadProcess() const;

  // Running fill tasks (tests).
  engine::TaskHandle fillEndTask, fillStartTask;

 private:
  engine::Task StartUp();
  engine::Task FillRun();
  engine::Task FillRunStartGame();
  void SetUpDay();
  bool LoadDay();
  void DrawDay();
  void BuildRows();
  void StoreList() const;
  void StoreProcess(const MissionProcessMap& map) const;
  void WriteStripTexts(const ChildMission& row);
  void PlaceRows();
  bool setUp_ = false;
};
