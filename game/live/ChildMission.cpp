/*
 * Shows one mission row from two sources: the copied catalog entry for target and reward, and
 * MissionSet for progress and claim. SetUp must run first; after that OnEnable replays the appear
 * tween and rebuilds the texts if the language changed. Claim checks the row's own state and
 * leaves the payment to MissionSet.
 */
#include "game/live/ChildMission.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "game/live/LiveHost.h"
#include "game/live/LiveWidgets.h"
#include "game/live/MissionSet.h"
#include "game/live/MissionText.h"

void ChildMission::Describe(engine::FieldTable<ChildMission>& t) {
  t.Field("_TxtName", &ChildMission::TxtName_)
      .Field("_TxtReward", &ChildMission::TxtReward_)
      .Field("_TxtProcess", &ChildMission::TxtProcess_)
      .Field("_FillProcess", &ChildMission::FillProcess_)
      .Field("_BtnClaim", &ChildMission::BtnClaim_)
      .Field("_TxtReceived", &ChildMission::TxtReceived_)
      .Field("_CoinIcon", &ChildMission::CoinIcon_)
      .Field("_TweenShow", &ChildMission::TweenShow_);
}

float ChildMission::percentSucess() const {
  return endMissionCount > 0 ? static_cast<float>(currentProcess) / static_cast<float>(endMissionCount) : 0.f;
}

void ChildMission::SetUp(const MissionListCon& mission) {
  languageID = live_host::Language();
  missionCon = mission;
  ID = mission.ID;
  endMissionCount = mission.EndMissionCount;
  MissionSet* set = MissionSet::_instance;
  // Without a MissionSet the row shows no progress and counts as unclaimed, so it can still be
  // displayed.
  currentProcess = set ? set->GetProcessCurrent(ID) : 0;
  isClaimed = set && set->GetClaimedCurrent(ID);
  SetTxtMission();
  live_widgets::SetText(TxtReward_, std::to_string(reward()));
  SetFillProcess();
}

void ChildMission::SetTxtMission() {
  live_widgets::SetText(TxtName_,
                        mission_text::Mission(goalType(), endMissionCount, isOnceTime(), breakBone()));
  live_widgets::SetText(TxtProcess_, mission_text::Progress(currentProcess, endMissionCount));
}

void ChildMission::SetFillProcess() {
  live_widgets::SetBar(FillProcess_, percentSucess(), kBarWidth);
  live_widgets::SetText(TxtProcess_, mission_text::Progress(currentProcess, endMissionCount));
  // Runs after isClaimed and currentProcess are set, since the button and the received label
  // follow from both.
  live_widgets::SetClaimState(BtnClaim_, TxtReceived_, isClaimed, IsComplete());
}

void ChildMission::OnEnable() {
  if (auto* tween = TweenShow_.Get()) {
    tween->SetDelay(live_widgets::AppearDelay(gameObject()));
    tween->PlayFromStart(true);
    SetFillProcess();
  }
  // The target is 0 until SetUp copies an entry, and the catalog loader refuses targets of 0 or
  // less, so 0 reliably marks an unused row.
  if (!missionCon.EndMissionCount) return;  // not set up yet
  if (languageID != live_host::Language()) {
    MissionSet* set = MissionSet::_instance;
    // Reads the progress again because SetTxtMission also rewrites the progress label.
    if (set) currentProcess = set->GetProcessCurrent(ID);
    languageID = live_host::Language();
    SetTxtMission();
  }
}

void ChildMission::Claim() {
  live_host::Click();
  // A tap on a claimed or unfinished row ends here, before MissionSet is asked to pay.
  if (isClaimed || !IsComplete()) return;
  if (MissionSet* set = MissionSet::_instance) set->ClaimRow(*this, CoinIcon_.Get(), 1.f);
}

TW_REGISTER_COMPONENT(ChildMission)
TW_UI_MESSAGE(ChildMission, Claim)
