#pragma once
// The map-list and shop controller, as far as the run needs it: the map
// button last played (its ID is the level reported to analytics), the
// suggestion hooks the run calls, and playing a map by ID. The map list, the
// shops and the daily bonus come later; until then the game scene opens
// straight into a run on the map "_AutoPlayMap" (0: none).
//
// Lifetime: one lives in the game scene; _instance is set when it is created
// and cleared when it is destroyed. Main thread only.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"
#include "game/core/GameTypes.h"

namespace engine::ui {
class UIGrid;
}

class BtnLevel;
class DailyBonus;
class Map;

class LevelCTL : public engine::Component {
 public:
  static LevelCTL* _instance;

  engine::Ref<BtnLevel> BtnCurrentLevel_;  // the map button last played, or null
  int AutoPlayMap_ = 0;                    // map ID opened when the scene starts; 0: none

  static void Describe(engine::FieldTable<LevelCTL>& t);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Hooks of the map suggestion and the shops; nothing to suggest yet.
  void SetSuggestMap() {}
  void SetSuggestReward() {}
  void CheckShowNextBuyVehicle() {}
  void CheckShowNextBuyStick() {}

  // Opens a run on the map with this ID, as a map button does: the button of
  // the map becomes BtnCurrentLevel_, the run screen opens and the run
  // controller builds the map. False (with a warning) when the catalog has no
  // such map or its template "Level/<LevelName>" is missing.
  bool PlayMap(int id, bool isTestMap = false);
  // The template of a map by ID (its Map ID set from the catalog), or null.
  static Map* MapTemplate(int id);

  // ---- Daily login bonus (LevelCTL_Daily.cpp) ----------------------------------
  // The check runs once the game clock has settled the day. The cycle counts
  // days on which the game was started: a day is new when the game clock
  // says this launch is the first of a new day, or its day of the month is
  // not the stored "CurrentDay" (the bonus of an earlier start of the day
  // was never shown). Stored: "DailyCount" (1..7), "CurrentDay" (day of the
  // month of the last bonus), "DailyReward" (the kinds of the seven days
  // after one empty element), "DaillyIdGift" (day 7's item).
  //
  // Scene fields: "_AllDailyBonus" (7 tiles), "_PnlDaiLyBonus",
  // "_ListAnimDaily", "_EffectCoinDaily", "_SpriteGift", "BtnRecieve",
  // "BtnX2Recieve", "BtnX3Recieve", "BtnX4Recieve", "BtnGetCoinDay7",
  // "_ParentBtnRecieve".
  static constexpr int kDays = 7;
  std::array<int, kDays> CoinDaiLy{250, 500, 1000, 1500, 2500, 4000, 5000};
  std::vector<engine::Ref<DailyBonus>> AllDailyBonus_;
  engine::Ref<engine::GameObject> PnlDaiLyBonus_;
  std::vector<engine::Ref<engine::GameObject>> ListAnimDaily_;
  engine::Ref<engine::GameObject> EffectCoinDaily_;
  std::string SpriteGift_ = "Sprites/Icon/Gift";
  engine::Ref<engine::GameObject> BtnRecieve, BtnX2Recieve, BtnX3Recieve, BtnX4Recieve, BtnGetCoinDay7;
  engine::Ref<engine::ui::UIGrid> ParentBtnRecieve_;
  engine::Ref<DailyBonus> btnDailyCurrent;
  // No bonus today, or today's has been taken (the deals wait for it).
  bool isClaimedDailyBonus = false;
  // Today's reward has been taken (a second tap gives nothing), and day 7's
  // extra coins.
  bool isTakenDaily = false, isTakenDay7Coins = false;

  void CreateDaily();
  void Recieve();
  void x2Recieve();
  void x3Recieve();
  void x4Recieve();
  void GetCoinDay7();
  void BackDaily();
  void PlayAnimDaily();
  void DelayUnactiveDaily(float time);
  // The day-7 kind and item of a new cycle: a random locked kind, its lowest
  // locked ID; Coin and 0 when everything is owned.
  static std::pair<DailyType, int> ChooseDay7Gift();

 private:
  static void DescribeDaily(engine::FieldTable<LevelCTL>& t);
  engine::Task AutoPlay();
  engine::Task DailyStartUp();
  engine::Task DelayUnactiveDailyTask(float time);
  engine::Task PlayAnimDailyLater();
  void TakeMultiplied(int countBonus, const char* placement, engine::Ref<engine::GameObject> button);
};
