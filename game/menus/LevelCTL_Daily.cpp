// The daily login bonus of the map/shop controller: the check at start-up,
// the seven tiles of the cycle, and taking the day's reward plainly or
// multiplied by a rewarded video.
#include <algorithm>
#include <chrono>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIMessage.h"
#include "game/live/LiveHost.h"
#include "game/live/LiveItems.h"
#include "game/menus/DailyBonus.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"
#include "game/progress/Func.h"
#include "game/progress/PrefKeys.h"
#include "game/timeservice/MyTime.h"

namespace {

using engine::Cat;
using engine::Log;

void SetShown(const engine::Ref<engine::GameObject>& o, bool shown) {
  if (auto* g = o.Get()) g->SetActive(shown);
}

// Reverses live_items::TypeName by comparing the name with that of each kind. An unknown name
// gives nullopt, which CreateDaily turns into a coin day, so a damaged stored list still yields a
// usable tile.
std::optional<DailyType> TypeFromName(const std::string& name) {
  for (DailyType t :
       {DailyType::Coin, DailyType::Map, DailyType::Prop, DailyType::Vehicle, DailyType::StickMan})
    if (name == live_items::TypeName(t)) return t;
  return std::nullopt;
}

// The catalog's IDs of a kind, ascending.
std::vector<int> CatalogIds(DailyType type) {
  std::vector<int> ids;
  Func* func = Func::_instance;
  if (!func) return ids;
  const std::optional<engine::Json>* catalog = nullptr;
  switch (type) {
    case DailyType::Map:
      catalog = &func->MapData;
      break;
    case DailyType::Prop:
      catalog = &func->PropData;
      break;
    case DailyType::Vehicle:
      catalog = &func->VehicleShop;
      break;
    case DailyType::StickMan:
      catalog = &func->StickManShop;
      break;
    case DailyType::Coin:
      return ids;
  }
  // Two separate cases end here: no catalog was chosen, or the chosen optional holds no data. Both
  // give an empty list, which ChooseDay7Gift treats like a kind with nothing left to win.
  if (!catalog || !*catalog) return ids;
  for (const auto& record : **catalog) {
    // A record that is not an object gets its own end() here, so the next line skips it just like
    // an object without an integer ID.
    auto it = record.is_object() ? record.find("ID") : record.end();
    if (it != record.end() && it->is_number_integer()) ids.push_back(it->get<int>());
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The game clock's day of the month (1..31).
int ClockDayOfMonth() {
  MyTime* clock = MyTime::instance;
  // Returns 0 without a clock, a value that no real day of the month can equal.
  if (!clock) return 0;
  const DateTime now = clock->GetCurrentTime(false);
  const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(now)};
  return static_cast<int>(static_cast<unsigned>(ymd.day()));
}

}  // namespace

// The string keys are independent of the C++ member names and keep their own spelling, so renaming
// a member must leave its key alone.
void LevelCTL::DescribeDaily(engine::FieldTable<LevelCTL>& t) {
  t.Field("_AllDailyBonus", &LevelCTL::AllDailyBonus_)
      .Field("_PnlDaiLyBonus", &LevelCTL::PnlDaiLyBonus_)
      .Field("_ListAnimDaily", &LevelCTL::ListAnimDaily_)
      .Field("_EffectCoinDaily", &LevelCTL::EffectCoinDaily_)
      .Field("_SpriteGift", &LevelCTL::SpriteGift_)
      .Field("BtnRecieve", &LevelCTL::BtnRecieve)
      .Field("BtnX2Recieve", &LevelCTL::BtnX2Recieve)
      .Field("BtnX3Recieve", &LevelCTL::BtnX3Recieve)
      .Field("BtnX4Recieve", &LevelCTL::BtnX4Recieve)
      .Field("BtnGetCoinDay7", &LevelCTL::BtnGetCoinDay7)
      .Field("_ParentBtnRecieve", &LevelCTL::ParentBtnRecieve_);
}

engine::Task LevelCTL::DailyStartUp() {
  co_await engine::Until([] { return MyTime::instance && MyTime::instance->isCheckedTimeOnline; });
  CreateDaily();
}

// Draws a kind with equal chance, whatever the size of its catalog, then takes that kind's lowest
// ID not yet owned. A kind with nothing left is struck out and the draw repeats, so there are at
// most four rounds. When all four are used up the gift is coins, with ID 0.
std::pair<DailyType, int> LevelCTL::ChooseDay7Gift() {
  std::vector<DailyType> kinds{DailyType::Map, DailyType::Prop, DailyType::Vehicle, DailyType::StickMan};
  while (!kinds.empty()) {
    const int pick = engine::Random::Range(0, static_cast<int>(kinds.size()));
    const DailyType kind = kinds[static_cast<std::size_t>(pick)];
    // The lowest ID of the catalog that is not unlocked (the unlock lists may
    // repeat an ID, so they are not counted against the catalog).
    for (int id : CatalogIds(kind))
      if (!live_items::Owned(kind, id)) return {kind, id};
    kinds.erase(kinds.begin() + pick);
  }
  return {DailyType::Coin, 0};
}

void LevelCTL::CreateDaily() {
  MyTime* clock = MyTime::instance;
  Func* func = Func::_instance;
  if (!clock || !func) {
    Log::Warning("Daily bonus: no game clock or progress store; no bonus this start");
    // No bonus will open on this path, so it counts as dealt with at once; DelayUnactiveDailyTask
    // sets the same flag after a bonus has been closed.
    isClaimedDailyBonus = true;
    return;
  }
  // The new-day decision is final once the clock's start is done; and the
  // panel (or, without one, the main menu coming back) belongs to the main
  // menu: a player who has gone on to the maps or a run before the clock
  // answered sees it when back there.
  MainMenuCTL* menu = MainMenuCTL::_instance;
  if (!clock->isDoneStart || (menu && menu->State() != GAMESTATE::MENU)) {
    // The waiting task calls CreateDaily again from the top, so every check is made afresh. A
    // coroutine lambda reads its captures from the closure object, which must therefore outlive
    // the wait.
    StartTask(engine::Hold([this]() -> engine::Task {
                co_await engine::Until([] {
                  MainMenuCTL* m = MainMenuCTL::_instance;
                  return MyTime::instance && MyTime::instance->isDoneStart &&
                         (!m || m->State() == GAMESTATE::MENU);
                });
                CreateDaily();
              }),
              "daily-wait-day");
    return;
  }

  const int today = ClockDayOfMonth();
  // Both tests must agree before the bonus is withheld. The stored value is only a day of the
  // month, so the 5th of one month equals the 5th of the next; there the clock's new-day flag
  // decides.
  if (!clock->isFirstLoginNewDay && today == func->CurrentDay()) {
    live_host::ShowMainMenuIfHaveDaily(false);
    isClaimedDailyBonus = true;
    return;
  }

  // The stored count is the last day opened. With seven days, a stored 6 opens day 7, while a
  // stored 7 gives 8 and starts again at day 1. The day and count are saved as the panel opens,
  // not when the reward is taken.
  int count = func->DailyCount() + 1;
  func->SetCurrentDay(today);
  bool newCycle = false;
  if (count > kDays || count < 1) {
    if (count < 1)
      Log::Warning(Cat("Daily bonus: the stored day of the cycle (", count - 1, ") starts over"));
    count = 1;
    newCycle = true;
  }
  func->SetDailyCount(count);
  // Removing the stored list makes the new cycle draw its own day 7 gift instead of keeping the
  // previous one.
  if (newCycle) PrefKeys::Delete(PrefId::DailyReward);
  isTakenDaily = false;
  isTakenDay7Coins = false;
  SetShown(PnlDaiLyBonus_, true);
  StartTask(PlayAnimDailyLater(), "daily-anim");

  std::vector<std::string> reward = func->DailyReward();
  // A drawn cycle has an empty part at index 0 and then one kind per day, so day n sits at index
  // n: eight parts for seven days. A single part means that nothing has been drawn yet.
  if (reward.size() != 1 && reward.size() != static_cast<std::size_t>(kDays + 1)) {
    Log::Warning(Cat("Daily bonus: the stored cycle has ", reward.size(), " parts; it is drawn again"));
    reward = {""};
  }
  if (reward.size() == 1) {
    reward = {""};
    for (int i = 0; i < kDays - 1; ++i) reward.push_back("Coin");
    const auto [kind, id] = ChooseDay7Gift();
    reward.push_back(live_items::TypeName(kind));
    // The list stores only the kind of the day 7 gift; its ID is kept separately. Both must be
    // written together, or a later day would pair the kind with a wrong ID.
    func->SetDaillyIdGift(id);
    func->SetDailyReward(reward);
  }

  for (int i = 0; i < kDays && i < static_cast<int>(AllDailyBonus_.size()); ++i) {
    DailyBonus* tile = AllDailyBonus_[static_cast<std::size_t>(i)].Get();
    if (!tile) continue;
    DailyType kind = TypeFromName(reward[static_cast<std::size_t>(i + 1)]).value_or(DailyType::Coin);
    int gift = 0;
    std::string name, sprite;
    if (kind != DailyType::Coin) {
      // The real gift is looked up and shown only once day 7 is reached. On earlier days its tile
      // carries the random name and the gift picture, with ID 0.
      if (count == kDays) {
        gift = func->DaillyIdGift();
        name = live_items::Name(kind, gift);
        sprite = live_items::Picture(kind, name);
        if (name.empty()) {
          // The item is gone from its catalog: the day pays its coins instead.
          Log::Warning(Cat("Daily bonus: day 7's ", live_items::TypeName(kind), " ", gift,
                           " does not exist; the day gives coins"));
          kind = DailyType::Coin;
          gift = 0;
        }
      } else {
        name = DailyBonus::kRandomName;
        sprite = SpriteGift_;
      }
    }
    tile->SetDaily(i + 1, kind, CoinDaiLy[static_cast<std::size_t>(i)], gift, name, sprite);
  }

  // Cleared first, so that if no tile has today's number the reference stays empty and the receive
  // methods do nothing.
  btnDailyCurrent = nullptr;
  for (const auto& tile : AllDailyBonus_)
    if (tile && tile->ID == count) {
      btnDailyCurrent = tile;
      break;
    }

  // The video offer shrinks through the cycle: four times on day 1, three times on day 2, double
  // on days 3 to 6. Day 7 has its own coin button instead, so at most one video button shows on a
  // day.
  SetShown(BtnX2Recieve, count >= 3 && count <= 6);
  SetShown(BtnX3Recieve, count == 2);
  SetShown(BtnX4Recieve, count == 1);
  SetShown(BtnGetCoinDay7, count == kDays);
  SetShown(BtnRecieve, true);
  if (auto* grid = ParentBtnRecieve_.Get()) grid->Reposition();
  live_host::ShowMainMenuIfHaveDaily(true);
  Log::Info(Cat("Daily bonus: day ", count, " of the cycle"));
}

engine::Task LevelCTL::PlayAnimDailyLater() {
  co_await engine::RealSeconds(0.1);
  PlayAnimDaily();
}

void LevelCTL::PlayAnimDaily() {
  if (MainMenuCTL* menu = MainMenuCTL::_instance) menu->PlayTween(ListAnimDaily_);
}

void LevelCTL::Recieve() {
  live_host::Click();
  if (isTakenDaily) return;
  DailyBonus* today = btnDailyCurrent.Get();
  if (!today) return;
  // Set before paying, so that a second press or a video that ends later finds the day already
  // taken.
  isTakenDaily = true;
  today->GetGiftDaily(1);
  for (auto* b : {&BtnRecieve, &BtnX2Recieve, &BtnX3Recieve, &BtnX4Recieve, &BtnGetCoinDay7})
    SetShown(*b, false);
}

void LevelCTL::TakeMultiplied(int countBonus, const char* placement, engine::Ref<engine::GameObject> button) {
  live_host::Click();
  if (isTakenDaily) return;
  engine::Ref<LevelCTL> self(this);
  live_host::RewardedVideo(placement, [self, countBonus, button] {
    LevelCTL* level = self.Get();
    // Checked again because the controller may be gone, or the plain reward taken, by the time the
    // video calls back.
    if (!level || level->isTakenDaily) return;
    DailyBonus* today = level->btnDailyCurrent.Get();
    if (!today) return;
    level->isTakenDaily = true;
    today->GetGiftDaily(countBonus);
    SetShown(level->BtnRecieve, false);
    SetShown(button, false);
  });
}

void LevelCTL::x2Recieve() { TakeMultiplied(2, "x2daily_reward", BtnX2Recieve); }
void LevelCTL::x3Recieve() { TakeMultiplied(3, "x3daily_reward", BtnX3Recieve); }
void LevelCTL::x4Recieve() { TakeMultiplied(4, "x4daily_reward", BtnX4Recieve); }

void LevelCTL::GetCoinDay7() {
  live_host::Click();
  // The day 7 coins have their own flag, apart from isTakenDaily, so taking them neither uses up
  // the day's gift nor needs it to be taken first.
  if (isTakenDay7Coins) return;
  engine::Ref<LevelCTL> self(this);
  live_host::RewardedVideo("daily7_reward", [self] {
    LevelCTL* level = self.Get();
    if (!level || level->isTakenDay7Coins) return;
    level->isTakenDay7Coins = true;
    const int coins = level->CoinDaiLy[kDays - 1];
    live_host::PayCoins(coins, 3);
    live_host::CoinPanel(coins);
    SetShown(level->BtnGetCoinDay7, false);
    if (auto* grid = level->ParentBtnRecieve_.Get()) grid->Reposition();
  });
}

void LevelCTL::BackDaily() {
  SetShown(PnlDaiLyBonus_, false);
  live_host::ShowMainMenuIfHaveDaily(false);
  live_host::Click();
}

void LevelCTL::DelayUnactiveDaily(float time) { StartTask(DelayUnactiveDailyTask(time), "daily-close"); }

// The panel closes at once and the menu returns, while the coin effect plays on for the given
// time. The bonus counts as claimed only after that wait, even if the effect object is missing.
engine::Task LevelCTL::DelayUnactiveDailyTask(float time) {
  SetShown(PnlDaiLyBonus_, false);
  live_host::ShowMainMenuIfHaveDaily(false);
  co_await engine::RealSeconds(time);
  if (engine::GameObject* effect = EffectCoinDaily_.Get())
    if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) particles->Stop();
  isClaimedDailyBonus = true;
}

TW_UI_MESSAGE(LevelCTL, Recieve)
TW_UI_MESSAGE(LevelCTL, x2Recieve)
TW_UI_MESSAGE(LevelCTL, x3Recieve)
TW_UI_MESSAGE(LevelCTL, x4Recieve)
TW_UI_MESSAGE(LevelCTL, GetCoinDay7)
TW_UI_MESSAGE(LevelCTL, BackDaily)
