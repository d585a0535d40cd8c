/*
 * Tracks achievement progress, pays out finished tiers and shows them in the home panel and the
 * end strip. Start builds one row per catalog entry and keeps the rows in two lists: catalogOrder_
 * stays fixed and decides which row receives progress, while childAchievements is re-sorted for
 * display. AddProcess feeds the rows and stores them. ClaimTier pays after a delay and then moves
 * the row to its next tier. The end strip works on the front of the sorted list, so a sort has to
 * come before it.
 */
#include "game/live/AchievementManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollView.h"
#include "game/live/AutoTweenEnable.h"
#include "game/live/ChildAchievement.h"
#include "game/live/LiveCatalogs.h"
#include "game/live/LiveHost.h"
#include "game/live/LiveWidgets.h"
#include "game/live/MissionText.h"
#include "game/util/HalvekDelay.h"

AchievementManager* AchievementManager::instance = nullptr;

namespace {

int SaturatingAdd(int a, int b) {
  // Added in 64 bits and then clamped, so the largest int plus 1 stays at the largest int, and 3
  // plus -5 gives 0.
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<int>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max()));
}

}  // namespace

void AchievementManager::Describe(engine::FieldTable<AchievementManager>& t) {
  t.Field("_PnlAchievement", &AchievementManager::PnlAchievement_)
      .Field("_PnlAnim", &AchievementManager::PnlAnim_)
      .Field("_Blocker", &AchievementManager::Blocker_)
      .Field("_Grid", &AchievementManager::Grid_)
      .Field("_Scroll", &AchievementManager::Scroll_)
      .Field("_ChildAchievementPrefab", &AchievementManager::ChildAchievementPrefab_)
      .Field("_RedNote", &AchievementManager::RedNote_)
      .Field("_StripEnd", &AchievementManager::StripEnd_)
      .Field("_TxtAchievementEnd", &AchievementManager::TxtAchievementEnd_)
      .Field("_TxtProcessEnd", &AchievementManager::TxtProcessEnd_)
      .Field("_TxtRewardEnd", &AchievementManager::TxtRewardEnd_)
      .Field("_FillEnd", &AchievementManager::FillEnd_)
      .Field("_CoinEnd", &AchievementManager::CoinEnd_)
      .Field("_BtnReceiveEnd", &AchievementManager::BtnReceiveEnd_);
}

// The newest manager takes over the instance. OnDestroy therefore clears it only if it still
// points to itself, so an older one going away later does not wipe out its successor.
void AchievementManager::Awake() { instance = this; }

void AchievementManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void AchievementManager::Start() {
  // Rows go under the grid, or under this object when no grid is set.
  engine::GameObject* parent = Grid_ ? &Grid_->gameObject() : &gameObject();
  for (const auto& entry : live_catalogs::LoadAchievements()) {
    ChildAchievement* row = nullptr;
    // Without a prefab a bare row is created, so progress and claims still have a row to work on.
    if (ChildAchievement* prefab = ChildAchievementPrefab_.Get())
      row = world().Instantiate(*prefab, parent);
    else
      row = world().CreateObject("ChildAchievement", parent)->AddComponent<ChildAchievement>();
    row->gameObject().SetName(engine::Cat("Achievement ", entry.ID));
    row->SetUp(entry);
    // Both lists refer to the same rows; sorting one leaves the other in catalog order.
    childAchievements.emplace_back(row);
    catalogOrder_.emplace_back(row);
  }
  SapXepThuTuAchievement();
  RefreshRedNote();
}

// ---- Progress ---------------------------------------------------------------------------

void AchievementManager::AddProcess(GoalType _goalType, int addAmount, const std::string& nameBreak) {
  // The first in catalog order: the display order changes with progress.
  auto first = [this](GoalType type, const std::string* bone) -> ChildAchievement* {
    for (auto& row : catalogOrder_)
      if (row && row->goalType == type && (!bone || row->breakBone == *bone)) return row.Get();
    return nullptr;
  };
  if (_goalType == GoalType::Bones) {
    static const std::string kAny;
    // A named bone can advance two rows: the first one for that bone and the first one whose
    // breakBone is empty, meaning any bone. Further rows of the same kind get nothing from this
    // call.
    ChildAchievement* named = first(GoalType::Bones, &nameBreak);
    ChildAchievement* any = first(GoalType::Bones, &kAny);
    if (any) SaveProcess(*any, any->ID, GoalType::Bones, addAmount);
    // A part without a name is "any bone" already: counted once.
    if (named && named != any) SaveProcess(*named, named->ID, GoalType::Bones, addAmount);
    return;
  }
  if (ChildAchievement* row = first(_goalType, nullptr)) SaveProcess(*row, row->ID, _goalType, addAmount);
}

void AchievementManager::SaveProcess(ChildAchievement& row, int id, GoalType goalType, int addAmount) {
  if (id != row.ID || goalType != row.goalType) return;
  // A one-time goal keeps the best single amount, others add up: after 40 and then 25 the first
  // stands at 40, the second at 65.
  if (row.isOnceTime)
    row.save.currentPoint = std::max(row.save.currentPoint, addAmount);
  else
    row.save.currentPoint = SaturatingAdd(row.save.currentPoint, addAmount);
  // The row's working copy follows the saved value, and both are settled before Store writes them.
  row.currentProcess = row.save.currentPoint;
  row.Store();
  // Progress can only switch the note on; turning it off is left to other callers of
  // ActiveRedNote.
  if (row.percentSucess() >= 1) ActiveRedNote(true);
}

bool AchievementManager::WantsVelocity() const {
  // Only an unfinished velocity row counts, so the answer turns false once all their tiers are
  // claimed.
  for (const auto& row : childAchievements)
    if (row && row->goalType == GoalType::Velocity && !row->save.isClaimedAll) return true;
  return false;
}

bool AchievementManager::AnyToCollect() const {
  for (const auto& row : childAchievements)
    if (row && !row->save.isClaimedAll && row->currentProcess >= row->endAchievementCount) return true;
  return false;
}

void AchievementManager::ActiveRedNote(bool isActive) { live_widgets::SetShown(RedNote_, isActive); }

void AchievementManager::SapXepThuTuAchievement() {
  using Row = engine::Ref<ChildAchievement>;
  // Highest progress first; ties go to the smaller goal, then the smaller reward, and the stable
  // sort leaves full ties in their previous order.
  std::stable_sort(childAchievements.begin(), childAchievements.end(), [](const Row& a, const Row& b) {
    // Missing rows sort last, and two missing rows compare equal, which keeps the ordering strict
    // as the sort requires.
    if (!a || !b) return static_cast<bool>(a) && !b;
    if (a->percentSucess() != b->percentSucess()) return a->percentSucess() > b->percentSucess();
    if (a->endAchievementCount != b->endAchievementCount)
      return a->endAchievementCount < b->endAchievementCount;
    return a->reward < b->reward;
  });
  // Moves claimed and missing rows behind the open ones without disturbing the order inside either
  // group. A claimed row at 100% thus ends up below an open one at 20%.
  std::stable_partition(childAchievements.begin(), childAchievements.end(),
                        [](const Row& r) { return r && !r->isClaimed; });
  PlaceRows();
}

void AchievementManager::PlaceRows() {
  // The index grows only for rows that still exist, so the grid's children are numbered without
  // gaps.
  int index = 0;
  for (auto& row : childAchievements)
    if (row) row->transform().SetSiblingIndex(index++);
  if (auto* grid = Grid_.Get()) grid->Reposition();
}

// ---- Claims -----------------------------------------------------------------------------

void AchievementManager::ClaimTier(ChildAchievement& row, bool fromEndGame) {
  // isClaimed doubles as the mark of a payment in progress: it is set at once and the payout comes
  // later, so a second tap during the delay is turned away here.
  if (row.isClaimed || row.save.isClaimedAll || row.currentProcess < row.endAchievementCount) return;
  row.isClaimed = true;
  if (!fromEndGame) live_widgets::SetClaimState(row.BtnClaim_, row.TxtReceived_, true, true);
  live_host::CoinShower(fromEndGame ? CoinEnd_.Get() : row.CoinIcon_.Get());
  // The row may be destroyed during the delay, so the callback holds a Ref and looks the row up
  // again instead of keeping the reference.
  engine::Ref<ChildAchievement> ref(&row);
  // Remembered so that the callback can tell whether the row is still on the tier that was
  // claimed.
  const int claimedTier = row.save.index;
  StartTask(Corvane::Delay::HalvekDelay::waitRealTime(
                static_cast<float>(kPayDelay),
                [this, ref, claimedTier, fromEndGame] {
                  ChildAchievement* r = ref.Get();
                  // Nothing has been stored or paid up to this point, so leaving here changes no
                  // saved progress. The test also keeps claimedTier within the tiers of the row.
                  if (!r || r->save.index != claimedTier || r->save.isClaimedAll) return;
                  // Read by the remembered tier, before the index moves on.
                  const int paid = r->data.rewards[static_cast<std::size_t>(claimedTier)];
                  // The tier is stored as claimed, then paid, in one frame.
                  r->save.index += 1;
                  // With 3 tiers, claiming tier 2 raises the index to 3 and closes the
                  // achievement.
                  if (r->save.index >= r->TierCount()) r->save.isClaimedAll = true;
                  r->Store();
                  live_host::PayCoins(paid, 1.f);
                  engine::Log::Info(engine::Cat("Achievement ", r->ID, ": tier ", claimedTier, " claimed, ",
                                                paid, " coins"));
                  // Reopens the row for its next tier; only a row with every tier claimed stays
                  // marked.
                  r->isClaimed = r->save.isClaimedAll;
                  r->TakeTier();
                  // Progress is carried over, not reset: a row at 12 points whose next goal is 10
                  // can be claimed again straight away.
                  r->currentProcess = r->save.currentPoint;
                  r->SetText();
                  // ShowAchievementEnd sorts by itself and may bring up the next finished row; the
                  // panel path has to sort here.
                  if (fromEndGame) {
                    ShowAchievementEnd();
                  } else {
                    r->SetFillProcess(true);
                    SapXepThuTuAchievement();
                  }
                  RefreshRedNote();
                }),
            "achievement-pay");
}

void AchievementManager::Receive() {
  live_host::Click();
  if (childAchievements.empty()) return;
  ChildAchievement* first = childAchievements.front().Get();
  // Checked again at the tap, because the front row may have changed since the strip was filled.
  if (!first || first->percentSucess() < 1 || first->isClaimed) return;
  // Hidden before the claim; the button comes back when FillRun reaches the end of a new fill.
  live_widgets::SetShown(BtnReceiveEnd_, false);
  ClaimTier(*first, true);
}

// ---- End strip --------------------------------------------------------------------------

void AchievementManager::ShowAchievementEnd() {
  SapXepThuTuAchievement();
  ChildAchievement* first = childAchievements.empty() ? nullptr : childAchievements.front().Get();
  // Stops the previous fill, so two tasks do not move the same bar.
  StopTask(fillEndTask);
  if (first && first->percentSucess() >= 1 && !first->isClaimed) {
    live_widgets::SetShown(StripEnd_, true);
    fillEndTask = StartTask(FillRun(engine::Ref<ChildAchievement>(first)), "achievement-fill-end");
  } else {
    live_widgets::SetShown(StripEnd_, false);
  }
}

engine::Task AchievementManager::FillRun(engine::Ref<ChildAchievement> achievement) {
  // The row is read only before the first wait. Later steps use copied numbers and the strip's own
  // widgets, so the row may disappear meanwhile.
  ChildAchievement* row = achievement.Get();
  if (!row) co_return;
  SetTxtAchievement(row->goalType, row->currentProcess, row->endAchievementCount, TxtAchievementEnd_,
                    TxtProcessEnd_, row->isOnceTime, row->breakBone);
  live_widgets::SetShown(BtnReceiveEnd_, false);
  live_widgets::SetBarOffset(FillEnd_, -kEndWidth);
  live_widgets::SetText(TxtRewardEnd_, std::to_string(row->reward));
  const float fraction = row->percentSucess();
  // Limited to the width of the bar: the offset runs from -kEndWidth when empty to 0 when full,
  // and progress of 150% also stops at 0.
  const float target = std::min(fraction > 0 ? fraction * kEndWidth : 0.f, kEndWidth);
  const double t0 = world().time().GameTime();
  // Ends after one game second or 100 waits, whichever comes first. The cap on waits lets the fill
  // finish even when game time is stopped.
  for (int step = 0; step < 100; ++step) {
    const double elapsed = world().time().GameTime() - t0;
    if (elapsed >= 1.0) break;
    co_await engine::RealSeconds(0.01);
    const double now = world().time().GameTime() - t0;
    live_widgets::SetBarOffset(FillEnd_, target * static_cast<float>(std::clamp(now, 0.0, 1.0)) - kEndWidth);
  }
  // Sets the exact end position, which the last step may have missed.
  live_widgets::SetBarOffset(FillEnd_, target - kEndWidth);
  live_widgets::SetShown(BtnReceiveEnd_, true);
  engine::Ref<engine::GameObject> fill(FillEnd_ ? &FillEnd_->gameObject() : nullptr);
  // Four blinks of 0.6 s each take 2.4 s of real time, and a full run ends with the bar shown.
  for (int blink = 0; blink < 4; ++blink) {
    co_await engine::RealSeconds(0.3);
    live_widgets::SetShown(fill, false);
    co_await engine::RealSeconds(0.3);
    live_widgets::SetShown(fill, true);
  }
}

// ---- Panel and texts --------------------------------------------------------------------

void AchievementManager::_click_ShowAchievementHome() {
  live_host::Click();
  live_widgets::SetShown(Blocker_, true);
  // Sorted before the panel appears, since progress made in the meantime does not reorder the
  // rows.
  SapXepThuTuAchievement();
  live_widgets::SetShown(PnlAchievement_, true);
  if (auto* scroll = Scroll_.Get()) scroll->ResetPosition();
}

void AchievementManager::_click_CloseAchievementHome() {
  live_host::Click();
  // With an animation component the closing is left to it; otherwise the panel is hidden directly.
  // The blocker goes at once in both cases.
  if (auto* anim = PnlAnim_.Get())
    anim->Close();
  else
    live_widgets::SetShown(PnlAchievement_, false);
  live_widgets::SetShown(Blocker_, false);
}

void AchievementManager::SetTxtAchievement(GoalType type, int CountNow, int EndCount,
                                           const engine::Ref<engine::ui::UILabel>& labelMission,
                                           const engine::Ref<engine::ui::UILabel>& labelProcess,
                                           bool isOnceTime, const std::string& bone) const {
  live_widgets::SetText(labelMission, mission_text::Mission(type, EndCount, isOnceTime, bone));
  live_widgets::SetText(labelProcess, mission_text::Progress(CountNow, EndCount));
}

TW_REGISTER_COMPONENT(AchievementManager)
TW_UI_MESSAGE(AchievementManager, Receive)
TW_UI_MESSAGE(AchievementManager, _click_ShowAchievementHome)
TW_UI_MESSAGE(AchievementManager, _click_CloseAchievementHome)
