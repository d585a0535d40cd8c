/*
 * Runs the day's missions: draws or restores them, adds progress from play, and pays claims.
 * SetUpDay fills listMissionDay, from which BuildRows makes one ChildMission row each. Progress
 * arrives by goal type or bone name, goes through SetProcessCurrent into the stored map and is
 * copied to the row. The first unclaimed row feeds the start and end strips, so the order of
 * childMissions decides which mission they show. The list and its progress are separate preference
 * entries joined by mission ID, and both must be written when a claim changes them.
 */
#include "game/live/MissionSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/RecordCodec.h"
#include "engine/core/World.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollView.h"
#include "game/live/AchievementManager.h"
#include "game/live/AutoTweenEnable.h"
#include "game/live/ChildMission.h"
#include "game/live/LiveCatalogs.h"
#include "game/live/LiveEnums.h"
#include "game/live/LiveHost.h"
#include "game/live/LiveWidgets.h"
#include "game/live/MissionText.h"
#include "game/progress/PrefKeys.h"
#include "game/timeservice/MyTime.h"
#include "game/util/Halvek.h"
#include "game/util/HalvekDelay.h"

MissionSet* MissionSet::_instance = nullptr;

namespace {

using engine::Cat;
using engine::Log;

// Progress values come from run statistics (floats): whole numbers towards
// zero, kept inside int.
int ToWhole(float value) {
  // NaN is the one value unequal to itself. It becomes 0, because converting it to int is
  // undefined.
  if (!(value == value)) return 0;
  // The limits are compared as double because float can't hold 2147483647 exactly. 12.9 gives 12,
  // -3.7 gives -3, and 3e9 gives 2147483647.
  const double t = std::trunc(static_cast<double>(value));
  if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

int SaturatingAdd(int a, int b) {
  // The 64-bit sum can't overflow, so 2147483000 + 1000 stops at 2147483647 instead of turning
  // negative.
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<int>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Why a stored day list can't be used ("" when it can).
std::string CheckDay(const std::vector<MissionListCon>& day) {
  // Progress and claims are keyed by ID alone, so two missions sharing an ID would share one
  // entry; a repeat makes the whole day unusable. An empty list passes.
  std::set<int> ids;
  for (const auto& m : day) {
    if (m.EndMissionCount <= 0) return Cat("mission ", m.ID, " has the target ", m.EndMissionCount);
    if (m.reward < 0) return Cat("mission ", m.ID, " has the reward ", m.reward);
    if (m.goalType == GoalType::Bones && m.ID <= 0) return Cat("bone mission ", m.ID, " has no positive ID");
    if (!ids.insert(m.ID).second) return Cat("mission ", m.ID, " is listed twice");
  }
  if (day.size() > static_cast<std::size_t>(MissionSet::kMissionsPerDay))
    return Cat(day.size(), " missions in one day");
  return "";
}

}  // namespace

void MissionSet::Describe(engine::FieldTable<MissionSet>& t) {
  t.Field("_MissionType", &MissionSet::MissionType_)
      .Field("_PnlMission", &MissionSet::PnlMission_)
      .Field("_PnlAnim", &MissionSet::PnlAnim_)
      .Field("_Blocker", &MissionSet::Blocker_)
      .Field("_Grid", &MissionSet::Grid_)
      .Field("_Scroll", &MissionSet::Scroll_)
      .Field("_ChildMissionPrefab", &MissionSet::ChildMissionPrefab_)
      .Field("_StripEnd", &MissionSet::StripEnd_)
      .Field("_TxtMissionEnd", &MissionSet::TxtMissionEnd_)
      .Field("_TxtCountEnd", &MissionSet::TxtCountEnd_)
      .Field("_TxtRewardEnd", &MissionSet::TxtRewardEnd_)
      .Field("_FillEnd", &MissionSet::FillEnd_)
      .Field("_BtnReceiveEnd", &MissionSet::BtnReceiveEnd_)
      .Field("_CoinEnd", &MissionSet::CoinEnd_)
      .Field("_StripStart", &MissionSet::StripStart_)
      .Field("_TxtMissionStart", &MissionSet::TxtMissionStart_)
      .Field("_TxtCountStart", &MissionSet::TxtCountStart_)
      .Field("_FillStart", &MissionSet::FillStart_)
      .Field("_TweenStart", &MissionSet::TweenStart_)
      .Field("_RedNote", &MissionSet::RedNote_);
}

void MissionSet::Awake() { _instance = this; }

void MissionSet::OnDestroy() {
  // Clears the pointer just when it still names this object, so destroying an older MissionSet
  // leaves a newer one reachable.
  if (_instance == this) _instance = nullptr;
}

void MissionSet::Start() { StartTask(StartUp(), "missions-start"); }

engine::Task MissionSet::StartUp() {
  co_await engine::Until([] { return MyTime::instance != nullptr; });
  // The instance is tested again because the clock may disappear while the task is suspended. The
  // choice between drawing and loading reads isFirstLoginNewDay, so it waits for both clock flags.
  co_await engine::Until([] {
    return MyTime::instance && MyTime::instance->isCheckedTimeOnline && MyTime::instance->isDoneStart;
  });
  SetUpDay();
  co_await engine::RealSeconds(0.2);
  // The row is looked up after the wait, so no row pointer is held across a suspension. An
  // isOnceTime mission shows an empty bar here whatever its stored progress.
  if (ChildMission* current = GetChildMissionShowCurrent()) {
    WriteStripTexts(*current);
    live_widgets::SetBar(FillEnd_, current->isOnceTime() ? 0.f : current->percentSucess(), kEndWidth);
  }
}

// ---- The day's list -------------------------------------------------------------------

void MissionSet::SetUpDay() {
  MyTime* clock = MyTime::instance;
  // A new day draws without looking at the stored list. On the same day, or with no clock, the
  // stored list is tried first and a draw replaces it if LoadDay refuses it.
  if (clock && clock->isFirstLoginNewDay) {
    DrawDay();
  } else if (!LoadDay()) {
    DrawDay();
  }
  // Rows are built from the finished list, then sorted. The red note comes last because it is
  // worked out from the rows.
  BuildRows();
  SapXepThuTuMission();
  setUp_ = true;
  RefreshRedNote();
}

void MissionSet::DrawDay() {
  const std::vector<MissionListCon> catalog = live_catalogs::LoadMissions();
  const int size = static_cast<int>(catalog.size());
  // A catalog with 7 usable missions gives a day of 7 and an error line when kMissionsPerDay is
  // higher; an empty catalog gives an empty day.
  const int count = std::min(kMissionsPerDay, size);
  if (count < kMissionsPerDay)
    Log::Error(Cat("Data/Mission holds ", size, " usable missions; the day gets ", count));
  listMissionDay.clear();
  for (int index : Corvane::Halvek::Random(count, 0, size).ToVector())
    listMissionDay.push_back(catalog[static_cast<std::size_t>(index)]);
  // The whole progress map is replaced, not merged. A mission drawn again on a later day would
  // otherwise start with its old progress and claimed mark.
  MissionProcessMap fresh;
  for (const auto& m : listMissionDay) fresh[std::to_string(m.ID)] = MissionProcess{};
  StoreList();
  StoreProcess(fresh);
  Log::Info("New Mission");
}

bool MissionSet::LoadDay() {
  if (!PrefKeys::Has(PrefId::DataCurrentMissonDay)) {
    Log::Warning(Cat("No stored missions (\"", kKeyList, "\"); drawing the day's missions"));
    return false;
  }
  // Parsed into a local list, so listMissionDay stays untouched unless the text reads and passes
  // CheckDay.
  std::vector<MissionListCon> day;
  if (!engine::records::FromText(PrefKeys::GetString(PrefId::DataCurrentMissonDay), day, kKeyList)) {
    Log::Error(Cat("The stored missions (\"", kKeyList, "\") do not read; drawing the day's missions again"));
    return false;
  }
  if (std::string why = CheckDay(day); !why.empty()) {
    Log::Error(Cat("The stored missions (\"", kKeyList, "\") are damaged (", why, "); drawing them again"));
    return false;
  }
  listMissionDay = std::move(day);
  // Every mission of the day has a progress entry (a damaged map starts over).
  MissionProcessMap map = LoadProcess();
  bool added = false;
  // try_emplace keeps an existing entry and reports true when it inserts one. Entries are needed
  // because SetProcessCurrent and ClaimMission both turn away an ID that has none.
  for (const auto& m : listMissionDay) added |= map.try_emplace(std::to_string(m.ID)).second;
  if (added) StoreProcess(map);
  return true;
}

void MissionSet::BuildRows() {
  for (auto& row : childMissions)
    if (row) world().Destroy(&row->gameObject());
  // The row and bone lists are rebuilt together; leftovers in listMissionBone would count one
  // break twice for the same mission after a second SetUpDay.
  childMissions.clear();
  listMissionBreakBone.clear();
  listMissionBone.clear();
  // Without a grid the rows hang directly under this object.
  engine::GameObject* parent = Grid_ ? &Grid_->gameObject() : &gameObject();
  for (const auto& m : listMissionDay) {
    ChildMission* row = nullptr;
    if (ChildMission* prefab = ChildMissionPrefab_.Get())
      row = world().Instantiate(*prefab, parent);
    else
      row = world().CreateObject("ChildMission", parent)->AddComponent<ChildMission>();
    row->gameObject().SetName(Cat("Mission ", m.ID));
    childMissions.emplace_back(row);
    row->SetUp(m);
    if (m.goalType == GoalType::Bones) {
      listMissionBreakBone.push_back(m);
      // Bone reports carry a body-part name and no mission ID, so each bone mission is kept as a
      // pair of both. An empty name stands for any bone.
      listMissionBone.emplace_back(m.Bone(), m.ID);
    }
  }
}

void MissionSet::StoreList() const {
  PrefKeys::SetString(PrefId::DataCurrentMissonDay, engine::records::ToText(listMissionDay));
}

void MissionSet::StoreProcess(const MissionProcessMap& map) const {
  PrefKeys::SetString(PrefId::ProcessMissionDay, engine::records::ToText(map));
}

MissionProcessMap MissionSet::LoadProcess() const {
  MissionProcessMap map;
  // No stored text is a normal empty result without an error line. Text that does not read is
  // logged and also gives an empty map, dropping anything partly parsed.
  if (!PrefKeys::Has(PrefId::ProcessMissionDay)) return map;
  if (!engine::records::FromText(PrefKeys::GetString(PrefId::ProcessMissionDay), map, kKeyProcess)) {
    Log::Error(Cat("The stored mission progress (\"", kKeyProcess,
                   "\") does not read; the day's progress starts over"));
    return {};
  }
  return map;
}

// ---- Progress -------------------------------------------------------------------------

int MissionSet::GetProcessCurrent(int idMission) const {
  const MissionProcessMap map = LoadProcess();
  auto it = map.find(std::to_string(idMission));
  // An ID with no entry reads as progress 0, and as unclaimed in GetClaimedCurrent.
  return it == map.end() ? 0 : it->second.Item1;
}

bool MissionSet::GetClaimedCurrent(int idMission) const {
  const MissionProcessMap map = LoadProcess();
  auto it = map.find(std::to_string(idMission));
  return it != map.end() && it->second.Item2;
}

void MissionSet::SetProcessCurrent(int idMission, int addAmount) {
  // The map is read from the store on every call and written back whole, so no cached copy can
  // drift from it. IDs outside the day are ignored.
  MissionProcessMap map = LoadProcess();
  auto it = map.find(std::to_string(idMission));
  if (it == map.end()) return;
  MissionProcess& entry = it->second;
  // The sign of the ID picks the rule. ID 4 at 30 receiving 12 becomes 42. ID -2 at 30 ignores 12,
  // but 45 replaces the 30.
  if (idMission > 0) {
    entry.Item1 = SaturatingAdd(entry.Item1, addAmount);
    Log::Info(Cat("Done Save Process Mission. (ID = ", idMission, "\nNew Process = ", entry.Item1,
                  "\namountAdd = ", addAmount, ")"));
  } else {
    // An equal or lower value returns before the store is written and before the rows are touched.
    if (entry.Item1 >= addAmount) {
      Log::Info("Giá trị mới nhỏ hơn giá trị hiện tại!!");
      return;
    }
    entry.Item1 = addAmount;
    Log::Info(Cat("Done Save Process Mission Once Time. (ID = ", idMission, "\nNew Process = ", entry.Item1,
                  "\namountAdd = ", addAmount, ")"));
  }
  StoreProcess(map);
  // Rows keep their own copy of the progress, which sorting, the strips and the completion test
  // use. It must follow the store before the red note is refreshed.
  for (auto& row : childMissions)
    if (row && row->ID == idMission) row->currentProcess = entry.Item1;
  RefreshRedNote();
}

bool MissionSet::AnyToCollect() const {
  // A row counts when it is complete and unclaimed. Rows are held as references that may have gone
  // empty, hence the null test here and in the other loops.
  for (const auto& row : childMissions)
    if (row && !row->isClaimed && row->IsComplete()) return true;
  return false;
}

void MissionSet::RefreshRedNote() { live_widgets::SetShown(RedNote_, AnyToCollect()); }

void MissionSet::CheckAndSetProcessMission(GoalType goalType, float value) {
  // The fraction is cut off per report, so two reports of 0.6 add 0, not 1.
  const int amount = ToWhole(value);
  // SetProcessCurrent doesn't reorder or resize childMissions, which keeps this loop valid while
  // it calls it.
  for (auto& row : childMissions)
    if (row && row->goalType() == goalType) SetProcessCurrent(row->ID, amount);
}

void MissionSet::CheckAndSetProcessMissionBreakBone(const std::string& nameBone) {
  if (listMissionBreakBone.empty()) return;
  // One break can advance several missions: a report of "Head" adds 1 to the mission for "Head"
  // and 1 to each mission for any bone.
  for (const auto& [bone, id] : listMissionBone)
    if (bone.empty() || bone == nameBone) SetProcessCurrent(id, 1);
}

bool MissionSet::WantsVelocity() const {
  // True as soon as one user of velocity is found: the type set on this component, an unclaimed
  // Velocity mission, or the achievements. A claimed mission no longer asks for it.
  if (MissionType_ == GoalType::Velocity) return true;
  for (const auto& row : childMissions)
    if (row && row->goalType() == GoalType::Velocity && !row->isClaimed) return true;
  return AchievementManager::instance && AchievementManager::instance->WantsVelocity();
}

ChildMission* MissionSet::GetChildMissionShowCurrent() const {
  // Takes the first unclaimed row in list order, so the result is the preferred mission after
  // SapXepThuTuMission has sorted. Null means every remaining row is claimed or there are none.
  for (const auto& row : childMissions)
    if (row && !row->isClaimed) return row.Get();
  return nullptr;
}

void MissionSet::SapXepThuTuMission() {
  // Nearest to completion comes first, then the smaller target, then the smaller reward. At 50%
  // each, a target of 10 goes before one of 20.
  std::stable_sort(childMissions.begin(), childMissions.end(),
                   [](const engine::Ref<ChildMission>& a, const engine::Ref<ChildMission>& b) {
                     // Empty references sort last, and two empty ones compare equal, as the strict
                     // ordering of the sort requires.
                     if (!a || !b) return static_cast<bool>(a) && !b;
                     if (a->percentSucess() != b->percentSucess())
                       return a->percentSucess() > b->percentSucess();
                     if (a->endMissionCount != b->endMissionCount)
                       return a->endMissionCount < b->endMissionCount;
                     return a->reward() < b->reward();
                   });
  // Claimed and empty rows move behind the unclaimed ones, with the sorted order kept inside both
  // groups. A claimed row at 100% would otherwise stay near the top.
  std::stable_partition(childMissions.begin(), childMissions.end(),
                        [](const engine::Ref<ChildMission>& r) { return r && !r->isClaimed; });
  PlaceRows();
}

void MissionSet::PlaceRows() {
  int index = 0;
  for (auto& row : childMissions)
    if (row) row->transform().SetSiblingIndex(index++);
  if (auto* grid = Grid_.Get()) grid->Reposition();
}

// ---- Claims ---------------------------------------------------------------------------

void MissionSet::ClaimRow(ChildMission& row, const engine::GameObject* from, float labelDelay) {
  // The row's mark is set before the delayed payment, so a second press during the delay stops
  // here.
  if (row.isClaimed) return;
  row.isClaimed = true;
  live_widgets::SetClaimState(row.BtnClaim_, row.TxtReceived_, true, true);
  // Has to follow the mark above, or this row would still light the red note.
  RefreshRedNote();
  live_host::CoinShower(from);
  // The mission is copied into the delayed call, so the payment doesn't depend on the row still
  // existing after the wait.
  const MissionListCon mission = row.missionCon;
  StartTask(Corvane::Delay::HalvekDelay::waitRealTime(static_cast<float>(kPayDelay),
                                                      [this, mission, labelDelay] {
                                                        // Recorded first: a claim is never paid
                                                        // without being stored.
                                                        if (ClaimMission(mission))
                                                          live_host::PayCoins(mission.reward, labelDelay);
                                                      }),
            "mission-pay");
}

bool MissionSet::ClaimMission(const MissionListCon& mission) {
  // The stored map has the final say, not the row's mark: an unknown or already claimed ID returns
  // false, and the caller then pays nothing.
  MissionProcessMap map = LoadProcess();
  auto it = map.find(std::to_string(mission.ID));
  if (it == map.end()) {
    Log::Warning(Cat("Claim of mission ", mission.ID, ", which is not one of the day's; nothing paid"));
    return false;
  }
  if (it->second.Item2) {
    Log::Warning(Cat("Mission ", mission.ID, " is claimed already; nothing paid"));
    return false;
  }
  Log::Info(Cat("Claim Mission ", mission.ID, ", value: ", mission.reward));
  it->second.Item2 = true;
  auto m = std::find_if(listMissionDay.begin(), listMissionDay.end(),
                        [&](const MissionListCon& x) { return x.ID == mission.ID; });
  // Moves the claimed mission to the end and keeps the others in order: claiming B in A, B, C, D
  // gives A, C, D, B. Storing the list afterwards preserves this order.
  if (m != listMissionDay.end()) std::rotate(m, m + 1, listMissionDay.end());
  auto r = std::find_if(childMissions.begin(), childMissions.end(),
                        [&](const engine::Ref<ChildMission>& x) { return x && x->ID == mission.ID; });
  if (r != childMissions.end()) {
    (*r)->isClaimed = true;
    // The rows get the same rotation, so the next unclaimed mission moves up for the strips.
    std::rotate(r, r + 1, childMissions.end());
  }
  PlaceRows();
  StoreList();
  StoreProcess(map);
  RefreshRedNote();
  return true;
}

void MissionSet::Receive() {
  live_host::Click();
  ChildMission* current = GetChildMissionShowCurrent();
  if (!current || !current->IsComplete()) return;
  // ClaimRow marks the row at once, so the FillRun started below already picks the next unclaimed
  // mission, although the coins come later.
  ClaimRow(*current, CoinEnd_.Get(), 0.f);
  live_widgets::SetShown(BtnReceiveEnd_, false);
  // The old run may still be animating the same bar, so it is stopped before a new one starts.
  StopTask(fillEndTask);
  fillEndTask = StartTask(FillRun(), "mission-fill-end");
}

// ---- Panel ----------------------------------------------------------------------------

void MissionSet::ShowPanelMission() {
  live_host::Click();
  live_widgets::SetShown(Blocker_, true);
  // Rows are sorted on opening, since progress reports update them without changing their order.
  SapXepThuTuMission();
  live_widgets::SetShown(PnlMission_, true);
  if (auto* grid = Grid_.Get()) {
    // With smoothing off the rows take their places at once. The scroll view is reset after that,
    // against the final layout.
    grid->animateSmoothly = false;
    grid->Reposition();
  }
  if (auto* scroll = Scroll_.Get()) scroll->ResetPosition();
}

void MissionSet::ClosePanelMission() {
  live_host::Click();
  // With an animation, closing is left to it; otherwise the panel is hidden directly. The blocker
  // goes at once in both cases.
  if (auto* anim = PnlAnim_.Get())
    anim->Close();
  else
    live_widgets::SetShown(PnlMission_, false);
  live_widgets::SetShown(Blocker_, false);
}

void MissionSet::SetTextLanguagleMission() {
  // Rewrites the strip texts from the current mission; with everything claimed there is nothing to
  // rewrite.
  if (ChildMission* current = GetChildMissionShowCurrent()) WriteStripTexts(*current);
}

void MissionSet::WriteStripTexts(const ChildMission& row) {
  // Both strips get the same mission and progress texts, so they can't disagree. The reward is
  // written to the end strip alone.
  const std::string text =
      mission_text::Mission(row.goalType(), row.endMissionCount, row.isOnceTime(), row.breakBone());
  const std::string progress = mission_text::Progress(row.currentProcess, row.endMissionCount);
  live_widgets::SetText(TxtMissionStart_, text);
  live_widgets::SetText(TxtMissionEnd_, text);
  live_widgets::SetText(TxtCountEnd_, progress);
  live_widgets::SetText(TxtCountStart_, progress);
  live_widgets::SetText(TxtRewardEnd_, std::to_string(row.reward()));
}

// ---- Strips ---------------------------------------------------------------------------

void MissionSet::StartFillRun() {
  // Stopping comes before the empty check, so a run left from an earlier start can't keep moving a
  // hidden strip.
  StopTask(fillStartTask);
  if (!GetChildMissionShowCurrent()) {
    live_widgets::SetShown(StripStart_, false);
    return;
  }
  live_widgets::SetShown(StripStart_, true);
  if (auto* tween = TweenStart_.Get()) tween->PlayFromStart(true);
  fillStartTask = StartTask(FillRunStartGame(), "mission-fill-start");
}

void MissionSet::SetEndMission() {
  StopTask(fillEndTask);
  fillEndTask = StartTask(FillRun(), "mission-fill-end");
}

engine::Task MissionSet::FillRun() {
  // With no unclaimed mission left the end strip is hidden and nothing is animated.
  ChildMission* current = GetChildMissionShowCurrent();
  if (!current) {
    live_widgets::SetShown(StripEnd_, false);
    co_return;
  }
  live_widgets::SetShown(StripEnd_, true);
  WriteStripTexts(*current);
  live_widgets::SetShown(BtnReceiveEnd_, false);
  live_widgets::SetBarOffset(FillEnd_, -kEndWidth);
  // Fraction, completion and target are read before the first wait, and the row isn't used after
  // it. Claims or rebuilt rows during the animation therefore can't affect this run.
  const float fraction = current->percentSucess();
  const bool complete = current->IsComplete();
  // Fractions of zero, below zero or NaN give an empty bar, and those above 1 are capped at the
  // full width.
  const float target = std::min(fraction > 0 ? fraction * kEndWidth : 0.f, kEndWidth);
  const double t0 = world().time().GameTime();
  // Two limits end the loop: one second of game time, or 100 steps if that clock runs slowly or
  // stands still.
  for (int step = 0; step < 100; ++step) {
    const double elapsed = world().time().GameTime() - t0;
    if (elapsed >= 1.0) break;
    co_await engine::RealSeconds(0.01);
    const double now = world().time().GameTime() - t0;
    // The position comes from the elapsed time, not the step count, so a late wake-up doesn't slow
    // the fill. With a target of half the width, 0.4 s gives 0.2 - 1 = -0.8 widths.
    live_widgets::SetBarOffset(FillEnd_, target * static_cast<float>(std::clamp(now, 0.0, 1.0)) - kEndWidth);
  }
  // Sets the exact end position, which the loop may miss when it stops on either limit.
  live_widgets::SetBarOffset(FillEnd_, target - kEndWidth);
  if (!complete) co_return;
  live_widgets::SetShown(BtnReceiveEnd_, true);
  engine::GameObject* fill = FillEnd_ ? &FillEnd_->gameObject() : nullptr;
  engine::Ref<engine::GameObject> fillRef(fill);
  for (int blink = 0; blink < 4; ++blink) {
    co_await engine::RealSeconds(0.3);
    live_widgets::SetShown(fillRef, false);
    co_await engine::RealSeconds(0.3);
    live_widgets::SetShown(fillRef, true);
  }
}

engine::Task MissionSet::FillRunStartGame() {
  ChildMission* current = GetChildMissionShowCurrent();
  if (!current) co_return;
  WriteStripTexts(*current);
  live_widgets::SetBarOffset(FillStart_, -kStartWidth);
  // Read before the first wait, as in FillRun, so the row may go away while the bar fills.
  const float fraction = current->percentSucess();
  const float target = std::min(fraction > 0 ? fraction * kStartWidth : 0.f, kStartWidth);
  const double t0 = world().time().GameTime();
  for (int step = 0; step < 100; ++step) {
    const double elapsed = world().time().GameTime() - t0;
    if (elapsed >= 1.0) break;
    co_await engine::RealSeconds(0.01);
    const double now = world().time().GameTime() - t0;
    live_widgets::SetBarOffset(FillStart_,
                               target * static_cast<float>(std::clamp(now, 0.0, 1.0)) - kStartWidth);
  }
  live_widgets::SetBarOffset(FillStart_, target - kStartWidth);
  // The full result stays visible for one second before the strip's entry tween runs backwards.
  co_await engine::RealSeconds(1.0);
  if (auto* tween = TweenStart_.Get()) tween->PlayReverse();
}

// Registers the component and the three handlers that interface messages reach by name, so
// renaming one of them also affects the interface data that calls it.
TW_REGISTER_COMPONENT(MissionSet)
TW_UI_MESSAGE(MissionSet, ShowPanelMission)
TW_UI_MESSAGE(MissionSet, ClosePanelMission)
TW_UI_MESSAGE(MissionSet, Receive)
