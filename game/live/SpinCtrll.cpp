/*
 * Runs the lucky spin: a strip of prize cells, paid for with free spins, rewarded videos or coins.
 * Once the game clock has decided the day, the stored counts are loaded, the cells are built and
 * the allowances left are worked out. Each of the three spin buttons charges its own count, stores
 * it and starts the same run, which draws and settles the prize before the strip moves. The
 * animation therefore only shows a result already decided; a coin prize waits in the store until
 * the reveal pays it, while an item is unlocked at once.
 */
#include "game/live/SpinCtrll.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/RecordCodec.h"
#include "engine/core/World.h"
#include "engine/ui/Easing.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "game/live/AutoTweenEnable.h"
#include "game/live/ChildSpin.h"
#include "game/live/LiveCatalogs.h"
#include "game/live/LiveEnums.h"
#include "game/live/LiveHost.h"
#include "game/live/LiveItems.h"
#include "game/live/LiveWidgets.h"
#include "game/localization/UITextLanguageUpdate.h"
#include "game/menus/MenuServices.h"
#include "game/progress/PrefKeys.h"
#include "game/timeservice/MyTime.h"
#include "game/util/Halvek.h"

SpinCtrll* SpinCtrll::instance = nullptr;

namespace {

using engine::Cat;
using engine::Log;

}  // namespace

void SpinCtrll::Describe(engine::FieldTable<SpinCtrll>& t) {
  t.Field("_PnlSpin", &SpinCtrll::PnlSpin_)
      .Field("_PnlAnim", &SpinCtrll::PnlAnim_)
      .Field("_ChildSpinPrefab", &SpinCtrll::ChildSpinPrefab_)
      .Field("_GridSpin", &SpinCtrll::GridSpin_)
      .Field("_CellWidth", &SpinCtrll::CellWidth_)
      .Field("_ExtraRounds", &SpinCtrll::ExtraRounds_)
      .Field("_GridButton", &SpinCtrll::GridButton_)
      .Field("_TxtPrice", &SpinCtrll::TxtPrice_)
      .Field("_TxtVideoCount", &SpinCtrll::TxtVideoCount_)
      .Field("_RedNote", &SpinCtrll::RedNote_)
      .Field("_BtnFree", &SpinCtrll::BtnFree_)
      .Field("_BtnVideo", &SpinCtrll::BtnVideo_)
      .Field("_BtnCoin", &SpinCtrll::BtnCoin_)
      .Field("_Highlight", &SpinCtrll::Highlight_)
      .Field("_PnlResult", &SpinCtrll::PnlResult_)
      .Field("_ResultAnim", &SpinCtrll::ResultAnim_)
      .Field("_SlotEnd", &SpinCtrll::SlotEnd_);
}

void SpinCtrll::Awake() { instance = this; }

// Clears the pointer only while it still names this object, so destroying an older one can't drop
// a newer one set by Awake.
void SpinCtrll::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void SpinCtrll::Start() { StartTask(StartUp(), "spin-start"); }

engine::Task SpinCtrll::StartUp() {
  // Checked again on each pass, so the clock object may itself appear later than this one.
  co_await engine::Until([] {
    return MyTime::instance && MyTime::instance->isCheckedTimeOnline && MyTime::instance->isDoneStart;
  });
  Setup();
}

// ---- Set-up ---------------------------------------------------------------------------

void SpinCtrll::Setup() {
  // Both StartUp and ShowLuckySpin call this, in either order; the flag keeps the cells and their
  // running totals from being built twice.
  if (isSetup) return;
  MyTime* clock = MyTime::instance;
  // The day's counters belong to the game clock's day: without its decision
  // there is no day to count yet.
  if (!clock || !clock->isDoneStart) return;
  isSetup = true;

  dataPlayerSpin = DataPlayerSpin{};
  // A missing record and the first login of a new day both store the fresh counts set just above,
  // which gives the player the full allowances again.
  if (!PrefKeys::Has(PrefId::DataPlayerSpin) || clock->isFirstLoginNewDay) {
    StorePlayer();
  } else {
    DataPlayerSpin stored;
    if (!engine::records::FromText(PrefKeys::GetString(PrefId::DataPlayerSpin), stored, kKey)) {
      Log::Error(Cat("\"", kKey, "\" does not read; the day's spins start over"));
      StorePlayer();
    } else if (stored.totalSpinFreeInDay < 0 || stored.totalSpinByAdsInDay < 0 ||
               stored.totalSpinByCoinInDay < 0) {
      Log::Error(Cat("\"", kKey, "\" holds negative counts; the day's spins start over"));
      StorePlayer();
    } else {
      dataPlayerSpin = stored;
    }
  }

  // A prize left by an interrupted spin is paid whatever the day, since this key is separate from
  // the daily counts.
  if (PrefKeys::Has(PrefId::SpinPendingCoins)) {
    Log::Info(Cat("Lucky spin: the prize of a spin that did not end is paid (",
                  PrefKeys::GetInt(PrefId::SpinPendingCoins), " coins)"));
    PayPending();
  }

  dataSpin = live_catalogs::LoadSpin();
  engine::GameObject* parent = GridSpin_ ? &GridSpin_->gameObject() : &gameObject();
  int total = 0;
  // Running totals of the cell weights, in cell order: weights 50, 30 and 20 give 50, 80 and 100.
  // childSpins, listSx and the catalog's slots share one index, which the draw and the settlement
  // rely on.
  listSx.clear();
  for (const auto& slot : dataSpin.dataSlotSpin) {
    ChildSpin* cell = nullptr;
    if (ChildSpin* prefab = ChildSpinPrefab_.Get())
      cell = world().Instantiate(*prefab, parent);
    else
      cell = world().CreateObject("ChildSpin", parent)->AddComponent<ChildSpin>();
    cell->gameObject().SetName(Cat("Cell ", slot.ID));
    cell->SetData(slot);
    cell->DisplayUI();
    childSpins.emplace_back(cell);
    total += slot.percent;
    listSx.push_back(total);
  }
  if (auto* grid = GridSpin_.Get()) grid->Reposition();

  // Clamped because the catalog may allow less than was already used today: 1 allowed and 2 used
  // gives 0, not -1. The video count follows the same rule.
  totalFreeSpinDay = std::max(0, dataSpin.totalFreeSpinDay - dataPlayerSpin.totalSpinFreeInDay);
  totalFreeSpinDayByADS = std::max(0, dataSpin.totalFreeSpinDayByADS - dataPlayerSpin.totalSpinByAdsInDay);
  priceCoin = dataSpin.priceCoin;
  // Coin spins climb the price list and stay on its last entry: with three prices and five spins
  // paid today, min(5, 2) picks index 2.
  indexPriceCoin = priceCoin.empty() ? 0
                                     : std::min<int>(dataPlayerSpin.totalSpinByCoinInDay,
                                                     static_cast<int>(priceCoin.size()) - 1);
  CheckActiveButtonBot();
}

void SpinCtrll::StorePlayer() const {
  PrefKeys::SetString(PrefId::DataPlayerSpin, engine::records::ToText(dataPlayerSpin));
}

// Returns -1 when the catalog has no prices. Callers test for zero or more, so a price of 0 still
// counts as a real price.
int SpinCtrll::CurrentPrice() const {
  if (priceCoin.empty()) return -1;
  return priceCoin[static_cast<std::size_t>(
      std::clamp<int>(indexPriceCoin, 0, static_cast<int>(priceCoin.size()) - 1))];
}

// ---- Buttons and badge ---------------------------------------------------------------------

void SpinCtrll::CheckActiveButtonBot() {
  live_widgets::SetShown(BtnFree_, totalFreeSpinDay > 0);
  live_widgets::SetShown(BtnVideo_, totalFreeSpinDayByADS > 0);
  live_widgets::SetShown(BtnCoin_, CurrentPrice() >= 0);
  if (CurrentPrice() >= 0) live_widgets::SetText(TxtPrice_, std::to_string(CurrentPrice()));
  // Shows the videos left before the day's allowance, so 2 left of 5 reads "2/5".
  if (auto* label = TxtVideoCount_.Get())
    label->SetStringThem(Cat(totalFreeSpinDayByADS, "/", dataSpin.totalFreeSpinDayByADS, " "), true);
  if (engine::GameObject* row = GridButton_.Get())
    if (auto* grid = row->GetComponent<engine::ui::UIGrid>()) grid->Reposition();
  CheckActiveRedNote();
}

// The badge shows when at least one kind of spin is open to the player now. With no free or video
// spins left, a price of 50 and a balance of 40 hide it, and a balance of 50 shows it.
void SpinCtrll::CheckActiveRedNote() {
  if (!isSetup || childSpins.empty()) {
    live_widgets::SetShown(RedNote_, false);
    return;
  }
  const int price = CurrentPrice();
  const bool canPay = price >= 0 && live_host::Balance() >= price;
  live_widgets::SetShown(RedNote_, canPay || totalFreeSpinDay > 0 || totalFreeSpinDayByADS > 0);
}

// ---- Spins ----------------------------------------------------------------------------

void SpinCtrll::PlaySpin() {
  if (isRunning) return;
  live_host::Click();
  if (!isSetup || childSpins.empty() || totalFreeSpinDay <= 0) return;
  // The spin is counted and stored before the strip moves, so closing the game during the
  // animation does not give it back.
  dataPlayerSpin.totalSpinFreeInDay += 1;
  totalFreeSpinDay -= 1;
  StorePlayer();
  RunSpin();
}

void SpinCtrll::PlaySpinByADS() {
  if (isRunning) return;
  live_host::Click();
  if (!isSetup || childSpins.empty() || totalFreeSpinDayByADS <= 0) return;
  // The callback may run after this object is gone, so it holds a Ref and looks it up again
  // instead of keeping a raw pointer.
  engine::Ref<SpinCtrll> self(this);
  MenuServices::Get().ShowRewarded(kPlacement, [self] {
    SpinCtrll* spin = self.Get();
    // The state may have changed since the button was tapped, so the running flag and the count
    // are tested again. Nothing is charged before this point, so a video whose callback never runs
    // costs no spin.
    if (!spin || spin->isRunning || spin->totalFreeSpinDayByADS <= 0) return;
    spin->totalFreeSpinDayByADS -= 1;
    spin->dataPlayerSpin.totalSpinByAdsInDay += 1;
    spin->StorePlayer();
    spin->RunSpin();
  });
}

void SpinCtrll::PlaySpinByCoin() {
  if (isRunning) return;
  live_host::Click();
  if (!isSetup || childSpins.empty()) return;
  const int price = CurrentPrice();
  if (price < 0 || live_host::Balance() < price) return;
  // Spending can fail even after the balance check; then neither the price nor the day's count
  // moves.
  if (!live_host::SpendCoins(price)) return;
  // The next spin costs the next price, and the last price repeats. The stored count goes up with
  // it, so Setup finds the same index after a restart.
  indexPriceCoin = std::min(indexPriceCoin + 1, static_cast<int>(priceCoin.size()) - 1);
  dataPlayerSpin.totalSpinByCoinInDay += 1;
  StorePlayer();
  RunSpin();
}

// Maps a drawn number to the first cell whose running total is above it. With totals 50, 80 and
// 100, 49 gives cell 0, 50 gives cell 1 and 99 gives cell 2; a number at or past the last total
// falls back to cell 0.
int SpinCtrll::CellFor(int v) const {
  for (std::size_t i = 0; i < listSx.size(); ++i)
    if (v < listSx[i]) return static_cast<int>(i);
  return 0;
}

int SpinCtrll::DrawCell() {
  // The source for the draw is filled only when empty, from the catalog's weight total, and is
  // passed with the running totals so the answer is a cell index.
  if (chance_.empty()) chance_ = Corvane::Halvek::GetSourceXacSuat(live_catalogs::kSpinWeightTotal);
  return Corvane::Halvek::CheckXacSuat(chance_, listSx);
}

// Callers must have checked that the set-up is done, that cells exist and that no spin is running,
// and must have charged the spin. The flag goes up first and turns away further taps until
// DrawTask lowers it.
void SpinCtrll::RunSpin() {
  isRunning = true;
  live_widgets::SetShown(Highlight_, false);
  const int winner = DrawCell();
  indexReward = winner;
  if (ChildSpin* end = SlotEnd_.Get()) {
    end->SetData(dataSpin.dataSlotSpin[static_cast<std::size_t>(winner)]);
    end->DisplayUI();
  }
  int amount = 0;
  // Settled before the animation starts, so the prize is already unlocked or stored if the game
  // closes while the strip moves.
  const bool coins = Settle(winner, &amount);
  StopTask(drawTask);
  drawTask = StartTask(DrawTask(winner, coins, amount), "spin-draw");
  CheckActiveButtonBot();
}

// Returns true when the prize is coins, with the sum in `amount`, and false when an item was
// unlocked. An item the player already owns turns into the slot's coin value.
bool SpinCtrll::Settle(int winner, int* amount) {
  const DataSlotSpin& slot = dataSpin.dataSlotSpin[static_cast<std::size_t>(winner)];
  Log::Info(Cat("Lucky spin: cell ", slot.ID, " (", live_items::TypeName(slot.dailyType), ")"));
  if (slot.dailyType == DailyType::Coin) {
    *amount = slot.valueCoin;
  } else if (live_items::Owned(slot.dailyType, slot.idReward)) {
    *amount = slot.valueCoin;
    Log::Info(Cat("Lucky spin: ", slot.nameReward, " is owned already; ", slot.valueCoin, " coins instead"));
  } else {
    live_items::Unlock(slot.dailyType, slot.idReward);
    *amount = 0;
    return false;
  }
  // Paid when the coins land on the balance; until then the prize waits in
  // the store, so a game closed during the spin pays it at its next start.
  if (*amount > 0) PrefKeys::SetInt(PrefId::SpinPendingCoins, *amount);
  return true;
}

void SpinCtrll::PayPending() {
  // The stored key is the only record of what is owed, so a call without it pays nothing.
  if (!PrefKeys::Has(PrefId::SpinPendingCoins)) return;
  const int amount = PrefKeys::GetInt(PrefId::SpinPendingCoins);
  // The key goes before the payment, so a repeated call can't pay the same prize twice.
  PrefKeys::Delete(PrefId::SpinPendingCoins);
  if (amount > 0) live_host::PayCoins(amount, 0);
}

// ---- The strip ------------------------------------------------------------------------

engine::Task SpinCtrll::DrawTask(int winner, bool coins, int amount) {
  engine::GameObject* strip = GridSpin_ ? &GridSpin_->gameObject() : nullptr;
  const int cells = static_cast<int>(childSpins.size());
  // Earlier spins have reordered the strip, so the winner's present sibling place is used, not its
  // creation index. Each step sends the front cell to the back: with 8 cells, the winner at place
  // 5 and 2 extra rounds, 5 + 8 - 2 + 16 = 27 steps leave it at place 2.
  int place = 0;
  if (strip && winner < cells && childSpins[static_cast<std::size_t>(winner)])
    place = childSpins[static_cast<std::size_t>(winner)]->transform().SiblingIndex();
  // The winner ends as the third cell (place 2) of the strip.
  int steps = place + cells - 2 + std::max(0, ExtraRounds_) * cells;
  while (steps <= 0 && cells > 0) steps += cells;
  curGift = 0;
  const engine::Ref<engine::GameObject> stripRef(strip);
  for (int k = 1; k <= steps && strip; ++k) {
    // Step k lasts k thirds of a frame, so the strip slows down as it goes: at 60 frames a second
    // step 1 takes about 0.006 s and step 27 takes 0.15 s. The floor of 1/120 s keeps a zero frame
    // time from making the steps instant.
    const float d = std::max(world().time().UnscaledDeltaTime(), 1.f / 120.f);
    const double seconds = d * k / 3.0;
    engine::GameObject* s = stripRef.Get();
    if (!s) break;
    const engine::Vec3 from = s->transform().LocalPosition();
    const engine::Vec3 to{from.x - CellWidth_, from.y, from.z};
    const double t0 = world().time().GameTime();
    for (;;) {
      co_await engine::NextFrame();
      // The strip may be destroyed while the task waits for a frame, so the Ref is looked up again
      // after each wait.
      engine::GameObject* o = stripRef.Get();
      if (!o) break;
      const double f = seconds > 0 ? std::min(1.0, (world().time().GameTime() - t0) / seconds) : 1.0;
      o->transform().SetLocalPosition({from.x + (to.x - from.x) * static_cast<float>(f), from.y, from.z});
      if (f >= 1) break;
    }
    engine::GameObject* o = stripRef.Get();
    if (!o || o->Children().size() < 2) continue;
    // The first cell goes behind the last.
    engine::Transform& first = o->Children().front()->transform();
    const engine::Vec3 last = o->Children().back()->transform().LocalPosition();
    // The strip has moved one cell to the left, so the front cell is placed one cell width to the
    // right of the last, which keeps the row unbroken.
    first.SetLocalPosition({last.x + CellWidth_, last.y, last.z});
    // The sibling order must follow the positions, because the next step takes the first child as
    // the leftmost cell.
    first.SetSiblingIndex(static_cast<int>(o->Children().size()) - 1);
    curGift = k;
  }
  // Half a cell further with an overshoot, and back: the strip swings and settles.
  if (engine::GameObject* o = stripRef.Get()) {
    const float d = std::max(world().time().UnscaledDeltaTime(), 1.f / 120.f);
    const double seconds = d * steps / 1.5;
    const engine::Vec3 base = o->transform().LocalPosition();
    for (int leg = 0; leg < 2; ++leg) {
      const double t0 = world().time().GameTime();
      for (;;) {
        co_await engine::NextFrame();
        engine::GameObject* s = stripRef.Get();
        if (!s) break;
        const double f = seconds > 0 ? std::min(1.0, (world().time().GameTime() - t0) / seconds) : 1.0;
        // The first leg runs the curve forward and the second runs it backward. OutBack rises past
        // 1 before it ends, so the strip swings a little beyond half a cell.
        const float out =
            engine::ui::Evaluate(engine::ui::Ease::OutBack, static_cast<float>(leg == 0 ? f : 1 - f));
        s->transform().SetLocalPosition({base.x - CellWidth_ * 0.5f * out, base.y, base.z});
        if (f >= 1) break;
      }
    }
    // Puts the strip back exactly on its resting place, whatever the last frame of the swing left.
    if (engine::GameObject* s = stripRef.Get()) s->transform().SetLocalPosition(base);
  }
  // Reached even when the strip vanished during the spin, so the buttons don't stay locked.
  isRunning = false;
  live_widgets::SetShown(Highlight_, true);
  CheckActiveButtonBot();
  StartTask(PrizeTask(winner, coins, amount), "spin-prize");
}

engine::Task SpinCtrll::PrizeTask(int winner, bool coins, int amount) {
  (void)winner;
  co_await engine::RealSeconds(kRevealDelay);
  // The payment goes through the stored amount, not the argument, which serves only to decide on
  // the shower. An item was unlocked in Settle already, so that path just opens the result panel.
  if (coins) {
    if (amount > 0) live_host::CoinShower(Highlight_.Get());
    co_await engine::RealSeconds(kPayDelay);
    PayPending();
    co_return;
  }
  live_widgets::SetShown(PnlResult_, true);
}

// ---- Panels ---------------------------------------------------------------------------

void SpinCtrll::ShowLuckySpin() {
  // The panel can be opened before StartUp has finished; if the clock is not ready yet, this does
  // nothing and the spin buttons stay without effect.
  Setup();
  if (auto* grid = GridSpin_.Get()) {
    // Spins leave the strip further and further to the left, since each step moves it by a cell;
    // opening the panel brings it back to its starting place and lays the cells out again.
    grid->transform().SetLocalPosition({-700, -38, 0});
    grid->Reposition();
  }
  live_host::Click();
  live_widgets::SetShown(PnlSpin_, true);
  CheckActiveButtonBot();
}

void SpinCtrll::CloseLuckySpin() {
  live_host::Click();
  if (auto* anim = PnlAnim_.Get())
    anim->Close();
  else
    live_widgets::SetShown(PnlSpin_, false);
}

void SpinCtrll::_click_CloseReward() {
  live_host::Click();
  if (auto* anim = ResultAnim_.Get())
    anim->Close();
  else
    live_widgets::SetShown(PnlResult_, false);
  // Turns off the highlight that DrawTask lit on the winning cell.
  live_widgets::SetShown(Highlight_, false);
}

TW_REGISTER_COMPONENT(SpinCtrll)
TW_UI_MESSAGE(SpinCtrll, ShowLuckySpin)
TW_UI_MESSAGE(SpinCtrll, CloseLuckySpin)
TW_UI_MESSAGE(SpinCtrll, PlaySpin)
TW_UI_MESSAGE(SpinCtrll, PlaySpinByADS)
TW_UI_MESSAGE(SpinCtrll, PlaySpinByCoin)
TW_UI_MESSAGE(SpinCtrll, _click_CloseReward)
