/*
 * Keeps one achievement row in step with its stored record. SetUp reads the record, mends it
 * against the catalog entry, writes it back if it changed, then derives the tier, texts and bar
 * from it. AchievementManager supplies the wording and handles claims, so the row itself only
 * displays state and passes the tap on. The save member is the source from which the tier's target
 * and reward are taken.
 */
#include "game/live/ChildAchievement.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/RecordCodec.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/UIPanel.h"
#include "game/live/AchievementManager.h"
#include "game/live/LiveEnums.h"
#include "game/live/LiveHost.h"
#include "game/live/LiveWidgets.h"
#include "game/live/MissionText.h"
#include "game/progress/PrefKeys.h"

namespace {

using engine::Cat;
using engine::Log;

// A stored record made consistent with its catalog entry; "" when it needed
// nothing, else what was wrong (the record is then rebuilt or mended).
std::string Mend(SaveChildAchievement& save, const DataAchievement& data) {
  // The checks run from worst to mildest, and the first match returns. A wrong ID or a negative
  // number loses the record; the other cases keep the claims. With 3 tiers, index 5 and the flag
  // off becomes index 3 with the flag on, while index 1 with the flag on also becomes 3, so no
  // tier can be claimed again after the flag was set. The last check is reached only with the flag
  // on.
  const int tiers = static_cast<int>(data.endAchievementCounts.size());
  if (save.ID != data.ID) {
    const int stored = save.ID;
    save = SaveChildAchievement{data.ID, 0, 0, false};
    return Cat("it holds ID ", stored, "; rebuilt");
  }
  if (save.index < 0 || save.currentPoint < 0) {
    save = SaveChildAchievement{data.ID, 0, 0, false};
    return "negative tier or total; rebuilt";
  }
  if (save.index >= tiers && !save.isClaimedAll) {
    save.index = tiers;
    save.isClaimedAll = true;
    return "every tier was claimed; marked so";
  }
  if (save.isClaimedAll && save.index < tiers) {
    save.index = tiers;
    return "claimed-all with tiers left; kept as claimed";
  }
  if (save.index > tiers) {
    save.index = tiers;
    return "more tiers claimed than exist; capped";
  }
  return "";
}

}  // namespace

void ChildAchievement::Describe(engine::FieldTable<ChildAchievement>& t) {
  t.Field("_TxtName", &ChildAchievement::TxtName_)
      .Field("_TxtReward", &ChildAchievement::TxtReward_)
      .Field("_TxtProcess", &ChildAchievement::TxtProcess_)
      .Field("_FillProcess", &ChildAchievement::FillProcess_)
      .Field("_BtnClaim", &ChildAchievement::BtnClaim_)
      .Field("_TxtReceived", &ChildAchievement::TxtReceived_)
      .Field("_CoinIcon", &ChildAchievement::CoinIcon_)
      .Field("_TweenShow", &ChildAchievement::TweenShow_);
}

// Can exceed 1, as the total keeps running past a target: 150 of 100 gives 1.5.
float ChildAchievement::percentSucess() const {
  return endAchievementCount > 0
             ? static_cast<float>(currentProcess) / static_cast<float>(endAchievementCount)
             : 0.f;
}

void ChildAchievement::SetUp(const DataAchievement& entry) {
  languageID = live_host::Language();
  data = entry;
  ID = entry.ID;
  const std::string key = Key(ID);
  // Stays true for a fresh or unreadable record and turns false only when the stored one read well
  // and needed no mending, which spares a needless write.
  bool store = true;
  if (PrefKeys::Has(PrefId::SaveAchievement_, ID)) {
    SaveChildAchievement stored;
    if (engine::records::FromText(PrefKeys::GetString(PrefId::SaveAchievement_, ID), stored, key)) {
      save = stored;
      const std::string why = Mend(save, data);
      store = !why.empty();
      if (store) Log::Warning(Cat("\"", key, "\": ", why));
    } else {
      Log::Error(Cat("\"", key, "\" does not read; the achievement starts over"));
      save = SaveChildAchievement{ID, 0, 0, false};
    }
  } else {
    save = SaveChildAchievement{ID, 0, 0, false};
  }
  if (store) Store();
  isClaimed = save.isClaimedAll;
  goalType = entry.goalType;
  isOnceTime = entry.isOnceTime;
  breakBone = entry.NameBreak;
  currentProcess = save.currentPoint;
  // Needs data and save to be in place, and must come before the text and the bar, which both use
  // the target it sets.
  TakeTier();
  SetText();
  SetFillProcess(false);
}

void ChildAchievement::TakeTier() {
  const int tiers = TierCount();
  if (tiers == 0) return;
  // Once every tier is claimed, index equals the tier count, one past the end. The row then goes
  // on showing the last tier: with 3 tiers, index 3 gives t = 2.
  const int t = std::clamp(save.isClaimedAll ? tiers - 1 : save.index, 0, tiers - 1);
  reward = data.rewards[static_cast<std::size_t>(t)];
  endAchievementCount = data.endAchievementCounts[static_cast<std::size_t>(t)];
}

void ChildAchievement::Store() const {
  PrefKeys::SetString(PrefId::SaveAchievement_, engine::records::ToText(save), ID);
}

void ChildAchievement::SetText() {
  if (AchievementManager* manager = AchievementManager::instance)
    manager->SetTxtAchievement(goalType, currentProcess, endAchievementCount, TxtName_, TxtProcess_,
                               isOnceTime, breakBone);
  live_widgets::SetText(TxtReward_, std::to_string(reward));
}

void ChildAchievement::SetFillProcess(bool isSmooth) {
  if (isSmooth) {
    // Moves the bar a full width back first, so the smooth fill starts from empty instead of from
    // the last shown value.
    live_widgets::SetBarOffset(FillProcess_, -kBarWidth);
    live_host::SmoothFill(FillProcess_.Get(), percentSucess(), static_cast<int>(kBarWidth));
  } else {
    live_widgets::SetBar(FillProcess_, percentSucess(), kBarWidth);
  }
  live_widgets::SetText(TxtProcess_, mission_text::Progress(currentProcess, endAchievementCount));
  live_widgets::SetClaimState(BtnClaim_, TxtReceived_, isClaimed, currentProcess >= endAchievementCount);
}

void ChildAchievement::OnEnable() {
  if (auto* tween = TweenShow_.Get()) {
    tween->SetDelay(live_widgets::AppearDelay(gameObject()));
    tween->PlayFromStart(true);
    SetFillProcess(false);
  }
  // A tier count of 0 means SetUp has not run yet, so there is no text to rebuild.
  if (TierCount() > 0 && languageID != live_host::Language()) {
    languageID = live_host::Language();
    SetText();
  }
}

void ChildAchievement::Claim() {
  live_host::Click();
  if (AchievementManager* manager = AchievementManager::instance) manager->ClaimTier(*this, false);
}

TW_REGISTER_COMPONENT(ChildAchievement)
TW_UI_MESSAGE(ChildAchievement, Claim)
