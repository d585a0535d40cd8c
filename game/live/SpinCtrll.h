#pragma once
// The lucky spin: a strip of prize cells ("Data/LuckySpin") that scrolls past
// a highlight and stops on a prize drawn by weight. Each day has free spins
// and spins paid with a rewarded video ("spin_reward"); beyond those a spin
// costs coins, each coin spin of the day dearer than the one before (the
// last price repeats). A red badge shows while a spin is possible.
//
// Stored: "DataPlayerSpin", the day's spins so far (free, video, coins), read
// and written through its record; reset at the first launch of a new day (the
// game clock's decision). A record that does not read is rebuilt.
//
// The prize is settled when it is drawn: the spin's counters and price, an
// item's unlock, or the coins as pending ("SpinPendingCoins") are stored in
// the same frame as the draw. The strip's scroll, the coin shower and the
// result panel then show it; the coins are paid (and the pending key
// deleted, in one frame) 0.28 s after the shower starts, or at the next
// set-up when the game was closed in between. So a spin paid for is never
// lost and never paid twice. An item the player owns already pays the
// cell's valueCoin instead.
//
// Every spin button does nothing while the strip moves.
//
// Lifetime: one lives in the game scene; `instance` is set when it is created.
// Its set-up waits for the game clock (isCheckedTimeOnline and isDoneStart),
// or runs when the panel opens. Main thread only.
//
// Scene fields: "_PnlSpin" with "_PnlAnim", "_ChildSpinPrefab", "_GridSpin"
// (the strip), "_CellWidth", "_ExtraRounds", "_GridButton", "_TxtPrice",
// "_TxtVideoCount" (a language label: "n/m " goes in front of its text),
// "_RedNote", "_BtnFree", "_BtnVideo", "_BtnCoin", "_Highlight", "_PnlResult"
// with "_ResultAnim", "_SlotEnd".
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"
#include "game/live/LiveRecords.h"

namespace engine::ui {
class UILabel;
class UIGrid;
}  // namespace engine::ui

class ChildSpin;
class AutoTweenEnable;
class UITextLanguageUpdate;

class SpinCtrll : public engine::Component {
 public:
  static SpinCtrll* instance;
  static constexpr const char* kKey = "DataPlayerSpin";
  // Coins of a drawn prize not yet paid (the spin's animation still runs).
  static constexpr const char* kKeyPending = "SpinPendingCoins";
  static constexpr const char* kPlacement = "spin_reward";
  static constexpr double kRevealDelay = 0.58;  // real seconds from the stop to the prize
  static constexpr double kPayDelay = 0.28;     // real seconds from the coin shower to the coins

  engine::Ref<engine::GameObject> PnlSpin_, GridButton_, RedNote_, BtnFree_, BtnVideo_, BtnCoin_, Highlight_,
      PnlResult_;
  engine::Ref<AutoTweenEnable> PnlAnim_, ResultAnim_;
  engine::Ref<ChildSpin> ChildSpinPrefab_, SlotEnd_;
  engine::Ref<engine::ui::UIGrid> GridSpin_;
  engine::Ref<engine::ui::UILabel> TxtPrice_;
  engine::Ref<UITextLanguageUpdate> TxtVideoCount_;
  float CellWidth_ = 240;  // canvas units between two cells
  int ExtraRounds_ = 2;    // whole turns of the strip before it slows onto the prize

  // ---- State ----------------------------------------------------------------
  bool isSetup = false;
  std::vector<engine::Ref<ChildSpin>> childSpins;  // cells in catalog order
  int totalFreeSpinDay = 0;                        // free spins left today
  int totalFreeSpinDayByADS = 0;                   // video spins left today
  std::vector<int> priceCoin;
  int indexPriceCoin = 0;
  DataPlayerSpin dataPlayerSpin;
  DataSpin dataSpin;
  int indexReward = 0;
  int curGift = 0;
  std::vector<int> listSx;  // running totals of the weights
  bool isRunning = false;

  static void Describe(engine::FieldTable<SpinCtrll>& t);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Setup();
  void ShowLuckySpin();
  void CloseLuckySpin();
  void PlaySpin();
  void PlaySpinByADS();
  void PlaySpinByCoin();
  void _click_CloseReward();
  void CheckActiveRedNote();
  void CheckActiveButtonBot();

  // The price of the next coin spin; -1 when coin spins are off.
  int CurrentPrice() const;
  // The cell a draw of v in [0, 10000) lands on: the first with v < its
  // running total, else cell 0.
  int CellFor(int v) const;
  // One weighted draw.
  int DrawCell();

  engine::TaskHandle drawTask;

 private:
  engine::Task StartUp();
  engine::Task DrawTask(int winner, bool coins, int amount);
  engine::Task PrizeTask(int winner, bool coins, int amount);
  void RunSpin();
  void StorePlayer() const;
  // Settles the prize of `winner` at once; true when it is paid in coins.
  bool Settle(int winner, int* amount);
  void PayPending();
  std::vector<int> chance_;  // 0..9999 in random order, drawn from
};
