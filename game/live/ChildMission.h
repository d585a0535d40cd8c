#pragma once
// One row of the missions panel: the mission's text, its reward, a progress
// bar and label, and a claim button that is white and clickable once the
// progress reaches the target. A claimed row shows its received label.
//
// Rows are made by MissionSet from its row template, one per mission of the
// day; the row keeps a copy of its catalog entry. Each time the row becomes
// active it replays its appear tween (delay 0.28 + 0.1 x its place among its
// siblings), refreshes its bar, and rebuilds its texts when the language has
// changed since they were built.
//
// Scene fields: "_TxtName", "_TxtReward", "_TxtProcess" (labels),
// "_FillProcess" (the clip panel of the bar, 536 wide), "_BtnClaim" (its
// sprite is tinted, its button switched off while it can't be pressed; the
// click sends "Claim" to the row), "_TxtReceived", "_CoinIcon" (where the
// coin shower starts), "_TweenShow" (optional scale tween).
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

class ChildMission : public engine::Component {
 public:
  static constexpr float kBarWidth = 536;

  engine::Ref<engine::ui::UILabel> TxtName_, TxtReward_, TxtProcess_;
  engine::Ref<engine::ui::UIPanel> FillProcess_;
  engine::Ref<engine::GameObject> BtnClaim_, TxtReceived_, CoinIcon_;
  engine::Ref<engine::ui::TweenScale> TweenShow_;

  // ---- State ----------------------------------------------------------------
  MissionListCon missionCon;  // the cached catalog entry
  int ID = 0;
  int currentProcess = 0;
  int endMissionCount = 0;
  bool isClaimed = false;
  std::string languageID;  // the language the texts were built in

  static void Describe(engine::FieldTable<ChildMission>& t);
  void OnEnable() override;

  bool isOnceTime() const { return missionCon.isOnceTime; }
  std::string breakBone() const { return missionCon.Bone(); }
  GoalType goalType() const { return missionCon.goalType; }
  int reward() const { return missionCon.reward; }
  // Progress over target; the target is above 0 (the catalog refuses others).
  float percentSucess() const;
  bool IsComplete() const { return currentProcess >= endMissionCount; }

  // Takes the entry and reads its progress and claim from the store.
  void SetUp(const MissionListCon& mission);
  void SetTxtMission();
  // The bar, the progress label and the claim button from the state.
  void SetFillProcess();
  // The claim button: pays the reward once (0.28 s after the tap).
  void Claim();
};
