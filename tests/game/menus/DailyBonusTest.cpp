// The daily login bonus over starts of the game on the game clock: the cycle
// of days on which the game was started, the day-7 item, the multiplied
// rewards, closing without taking, double taps and damaged stored values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/live/LiveItems.h"
#include "game/menus/DailyBonus.h"
#include "tests/game/live/LiveFixture.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using live_test::LiveTest;

// Fixture for starts of the game on chosen dates. Stored values carry over from one LaunchOn to
// the next within a test, while the panel, tiles and controls are built anew, so a test has to
// read tiles and level fields after its latest launch.
class Daily : public LiveTest {
 protected:
  // A start on `y-m-d` with the panel, the seven tiles and the controls.
  void LaunchOn(int y, int m, int d, int hour = 12) {
    // The set-up runs as a callback of the launch and fills the scene fields by hand, so the start
    // code meets a complete panel. Only the date decides which day of the cycle it is; the hour
    // matters to tests that start twice on one date.
    Launch(Day(y, m, d, hour), {.level = true}, [this] {
      panel = World().CreateObject("PnlDaily");
      level->PnlDaiLyBonus_ = panel;
      mainMenu = World().CreateObject("MainMenu");
      menu->PnlMainMenu_ = mainMenu;
      // A test may launch many times. Without this clearing, tiles[6] would still point at a tile
      // of the first start, since push_back only appends.
      tiles.clear();
      level->AllDailyBonus_.clear();
      for (int i = 0; i < LevelCTL::kDays; ++i) {
        engine::GameObject* tile = World().CreateObject("Day" + std::to_string(i + 1), panel);
        auto* bonus = tile->AddComponent<DailyBonus>();
        bonus->TxtNameGift_ = World().CreateObject("Name", tile)->AddComponent<engine::ui::UILabel>();
        bonus->ImgCoin_ = World().CreateObject("Coin", tile);
        engine::GameObject* holder = World().CreateObject("Holder", tile);
        World().CreateObject("Mark", holder);
        bonus->ImgGiftKhac_ = World().CreateObject("Gift", holder)->AddComponent<engine::ui::UISprite>();
        tiles.push_back(bonus);
        level->AllDailyBonus_.emplace_back(bonus);
      }
      // The list holds pointers to the level's own fields, so the assignment through slot fills
      // the fields themselves and not copies of them.
      for (auto* slot : {&level->BtnRecieve, &level->BtnX2Recieve, &level->BtnX3Recieve, &level->BtnX4Recieve,
                         &level->BtnGetCoinDay7})
        *slot = World().CreateObject("Control", panel);
      // Since the panel starts hidden, a true PanelShown() after a launch proves that the start
      // opened it.
      panel->SetActive(false);  // as the scene has it
    });
    // Gives the start code a few frames to run, so that tests can check the panel right after
    // LaunchOn returns.
    Frames(3);
  }
  bool PanelShown() const { return panel->ActiveSelf(); }
  // The controls shown: plain, x2, x3, x4, day 7's extra coins.
  std::vector<bool> Controls() const {
    // The order here is what the expected lists rely on: {true, false, false, true, false} means
    // the plain and the x4 control.
    return {level->BtnRecieve->ActiveSelf(), level->BtnX2Recieve->ActiveSelf(),
            level->BtnX3Recieve->ActiveSelf(), level->BtnX4Recieve->ActiveSelf(),
            level->BtnGetCoinDay7->ActiveSelf()};
  }
  // Stored so that the next new day is day `day` of the cycle.
  void NextDayIs(int day) {
    // DailyCount keeps the day reached last, and a start on a new date adds one. For day 5 this
    // stores 4.
    engine::Prefs().SetInt("DailyCount", day - 1);
    // CurrentDay holds a day of the month, 7 after a start on 7 March. No date has day 0, so the
    // next start counts as a new day whatever its date.
    engine::Prefs().SetInt("CurrentDay", 0);
  }
  // Days count from 1 and the vector from 0, so `day` must lie between 1 and 7.
  std::string Label(int day) { return tiles[static_cast<std::size_t>(day - 1)]->TxtNameGift_->Text(); }

  engine::GameObject* panel = nullptr;
  engine::GameObject* mainMenu = nullptr;
  std::vector<DailyBonus*> tiles;
};

TEST_F(Daily, AFreshInstallStartsTheCycleOnDayOne) {
  LaunchOn(2026, 3, 7);
  EXPECT_TRUE(PanelShown());
  EXPECT_FALSE(mainMenu->ActiveSelf()) << "the main menu hides while the panel shows";
  EXPECT_EQ(func->DailyCount(), 1);
  EXPECT_EQ(func->CurrentDay(), 7);
  const std::string kinds = Stored("DailyReward");
  // rfind with position 0 can match only at the very start, which makes this a prefix test. The
  // six fixed coin days come first, and what follows them is the kind drawn for day 7.
  EXPECT_EQ(kinds.rfind("-Coin-Coin-Coin-Coin-Coin-Coin-", 0), 0u) << kinds;
  const std::string day7 = kinds.substr(std::string("-Coin-Coin-Coin-Coin-Coin-Coin-").size());
  // The draw may land on any of the four item kinds here, so each is accepted. The tests that need
  // a known outcome replace the catalogs first.
  EXPECT_TRUE(day7 == "Map" || day7 == "Prop" || day7 == "Vehicle" || day7 == "StickMan") << day7;
  // Only the tile of the current day names its reward; a later day shows its number, and day 7
  // keeps its item hidden until it comes.
  EXPECT_EQ(Label(1), "250 coins");
  EXPECT_EQ(Label(2), "Day 2");
  EXPECT_EQ(Label(7), "Random ?");
  EXPECT_EQ(level->btnDailyCurrent.Get(), tiles[0]);
  EXPECT_EQ(Controls(), (std::vector<bool>{true, false, false, true, false}));
  EXPECT_FALSE(level->isClaimedDailyBonus);

  level->Recieve();
  EXPECT_EQ(Balance(), 250);
  level->Recieve();
  // The tile is a second way to take the same reward, so it must respect the claim made through
  // Recieve() as well.
  tiles[0]->GetDaily();
  EXPECT_EQ(Balance(), 250) << "a second tap paid again";
  // The panel closes some time after the claim and not at once, so the clock has to run before the
  // closed state can be checked.
  Seconds(2.1);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(mainMenu->ActiveSelf());
  EXPECT_TRUE(level->isClaimedDailyBonus);
}

TEST_F(Daily, AVideoMultipliesTheDaysCoins) {
  struct Case {
    int day;
    void (*control)(LevelCTL&);  // a plain function: GCC's vptr check misreads a member pointer's call
    const char* placement;
    int coins;
  };
  // The last number is the day's coins times the multiplier: 250 x 4 = 1000 on day 1, 500 x 3 =
  // 1500 on day 2 and 2500 x 2 = 5000 on day 5.
  const Case cases[] = {
      {1, [](LevelCTL& l) { l.x4Recieve(); }, "x4daily_reward", 1000},
      {2, [](LevelCTL& l) { l.x3Recieve(); }, "x3daily_reward", 1500},
      {5, [](LevelCTL& l) { l.x2Recieve(); }, "x2daily_reward", 5000},
  };
  // Each launch takes the next date, 1 March before the loop and 2 to 4 March inside it, because a
  // repeated date would not open the panel.
  int date = 1;
  LaunchOn(2026, 3, date++);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.placement);
    NextDayIs(c.day);
    LaunchOn(2026, 3, date++);
    ASSERT_EQ(func->DailyCount(), c.day);
    const int before = Balance();
    // The recorder keeps its requests across launches; emptying it lets the check below compare
    // with exactly one placement.
    ads.rewarded.clear();
    c.control(*level);
    ASSERT_EQ(ads.rewarded, std::vector<std::string>{c.placement});
    EXPECT_EQ(Balance(), before) << "paid without the video's reward";
    ads.pendingRewards.clear();  // the video failed: the panel stays
    EXPECT_TRUE(PanelShown());
    // Asks for the video again after the failed one. The failure must not have used up the day, so
    // this time the granted reward pays.
    c.control(*level);
    ASSERT_TRUE(ads.Grant());
    EXPECT_EQ(Balance(), before + c.coins);
    // After the multiplied payment, both the plain control and the same video control are tried
    // again. The result of Grant() is ignored, since there need not be a reward waiting.
    level->Recieve();
    c.control(*level);
    ads.Grant();
    EXPECT_EQ(Balance(), before + c.coins) << "the day paid twice";
  }
}

TEST_F(Daily, TheCycleCountsDaysOnWhichTheGameStarted) {
  LaunchOn(2026, 3, 5, 9);
  level->Recieve();
  // The same day again: no panel, and the deals need not wait.
  LaunchOn(2026, 3, 5, 21);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(level->isClaimedDailyBonus);
  EXPECT_EQ(func->DailyCount(), 1);
  // The 5th of the next month is a new day too.
  LaunchOn(2026, 4, 5);
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(func->DailyCount(), 2);
  // Closing on day 3 gives nothing; the next start offers day 4.
  LaunchOn(2026, 4, 20);
  // Fifteen days lie between this start and the one before, yet the count goes from 2 to 3: missed
  // dates neither advance nor reset the cycle.
  ASSERT_EQ(func->DailyCount(), 3);
  const int before = Balance();
  level->BackDaily();
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(mainMenu->ActiveSelf());
  EXPECT_EQ(Balance(), before);
  EXPECT_FALSE(level->isClaimedDailyBonus);
  LaunchOn(2026, 4, 20, 23);
  EXPECT_FALSE(PanelShown()) << "not offered again that day";
  LaunchOn(2026, 4, 21);
  EXPECT_EQ(func->DailyCount(), 4);
  // Day 4 offers the plain and the x2 control. Day 3 was closed without taking, but it still used
  // up its place in the cycle.
  EXPECT_EQ(Controls(), (std::vector<bool>{true, true, false, false, false}));
}

TEST_F(Daily, DaySevenGivesTheItemDrawnAtTheStartOfTheCycle) {
  std::string maps = "[";
  // Ten maps with IDs 1 to 10, a comma before each but the first. The other three catalogs get a
  // single entry that the draw cannot give, which leaves a map as the only possible item.
  for (int id = 1; id <= 10; ++id)
    maps += (id > 1 ? "," : "") + std::string(R"({"ID": )") + std::to_string(id) + R"(, "LevelName": "M)" +
            std::to_string(id) + R"(", "Coin": 0})";
  Content("Data/Map.json", maps + "]");
  Content("Data/Props.json", R"([{"ID": 0, "Name": "Bomb", "Coin": 0, "Ads": 0}])");
  Content("Data/VehicleShop.json", R"([{"ID": 0, "NameVehicle": "None", "Coin": 0, "Ads": 0}])");
  Content("Data/StickShop.json", R"([{"ID": 1, "NameDoll": "Stickman", "Coin": 0, "Ads": 0}])");
  // Marks the install as already started, so that the first-launch set-up keeps the MapUnLock list
  // stored next.
  engine::Prefs().SetString("New", "Choi Lan dau ne");
  engine::Prefs().SetString("MapUnLock", "1-2-3");
  LaunchOn(2026, 3, 1);
  EXPECT_EQ(Stored("DailyReward"), "-Coin-Coin-Coin-Coin-Coin-Coin-Map");
  EXPECT_EQ(func->DaillyIdGift(), 4) << "the lowest locked map";
  // One start on each date takes the cycle from day 1 to day 7 without claiming anything, so the
  // item drawn on day 1 must survive six more starts.
  for (int d = 2; d <= 7; ++d) LaunchOn(2026, 3, d);
  ASSERT_EQ(func->DailyCount(), 7);
  EXPECT_EQ(tiles[6]->_type, DailyType::Map);
  EXPECT_EQ(tiles[6]->IdGift, 4);
  EXPECT_EQ(Label(7), "M4");
  EXPECT_EQ(Controls(), (std::vector<bool>{true, false, false, false, true}));
  // Day 7's extra coins are claimed apart from its item: the second request pays nothing, yet
  // Recieve() below still unlocks map 4.
  level->GetCoinDay7();
  ASSERT_TRUE(ads.Grant());
  const int afterVideo = Balance();
  level->GetCoinDay7();
  ads.Grant();
  EXPECT_EQ(Balance(), afterVideo) << "day 7's extra coins twice";
  level->Recieve();
  EXPECT_EQ(func->MapUnLock(), (std::vector<int>{1, 2, 3, 4}));
  Seconds(3.5);
  EXPECT_EQ(Label(7), "M4");
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(level->isClaimedDailyBonus);

  // Day 1 again, with a new day-7 item.
  LaunchOn(2026, 3, 8);
  // After day 7 the count wraps to 1 and a new item is drawn. Map 4 is owned by now, so the lowest
  // locked map is 5.
  EXPECT_EQ(func->DailyCount(), 1);
  EXPECT_EQ(func->DaillyIdGift(), 5);
}

TEST_F(Daily, WithEverythingUnlockedDaySevenPaysCoins) {
  Content("Data/Map.json", R"([{"ID": 1, "LevelName": "Alpha", "Coin": 0}])");
  Content("Data/Props.json", R"([{"ID": 0, "Name": "Bomb", "Coin": 0, "Ads": 0}])");
  Content("Data/VehicleShop.json", R"([{"ID": 0, "NameVehicle": "None", "Coin": 0, "Ads": 0}])");
  Content("Data/StickShop.json", R"([{"ID": 1, "NameDoll": "Stickman", "Coin": 0, "Ads": 0}])");
  // With nothing left to unlock, the draw falls back to coins, with 0 as the item ID.
  EXPECT_EQ(LevelCTL::ChooseDay7Gift(), (std::pair<DailyType, int>{DailyType::Coin, 0}));
  LaunchOn(2026, 3, 1);
  EXPECT_EQ(Stored("DailyReward"), "-Coin-Coin-Coin-Coin-Coin-Coin-Coin");
  NextDayIs(7);
  LaunchOn(2026, 3, 2);
  EXPECT_EQ(Label(7), "5000 coins");
  level->GetCoinDay7();
  ads.Grant();
  level->Recieve();
  // 5000 from the video and 5000 for the day itself, on a balance that started at 0.
  EXPECT_EQ(Balance(), 10000);
}

TEST_F(Daily, DamagedStoredValuesStartSafely) {
  LaunchOn(2026, 3, 1);
  struct Case {
    const char* what;
    std::function<void()> damage;
    int day;
  };
  // The order matters for the first case: the start on 1 March left the count at 1, so repairing
  // only the list leads to day 2. The counts -9 and 40 lie outside the cycle, and both restart it
  // at day 1.
  const Case cases[] = {
      {"a cycle of three parts", [] { engine::Prefs().SetString("DailyReward", "-Coin-Map"); }, 2},
      {"a negative day of the cycle", [] { engine::Prefs().SetInt("DailyCount", -9); }, 1},
      {"a day beyond 7", [] { engine::Prefs().SetInt("DailyCount", 40); }, 1},
  };
  int date = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    LaunchOn(2026, 3, date++);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(func->DailyCount(), c.day);
    // The stored text begins with a dash, so splitting it yields an empty first part and then
    // seven kinds, eight parts in all.
    EXPECT_EQ(func->DailyReward().size(), 8u);
  }
  // Day 7's item is gone from its catalog: the day pays coins instead.
  engine::Prefs().SetString("DailyReward", "-Coin-Coin-Coin-Coin-Coin-Coin-Vehicle");
  // The stored kind stays valid and only its ID points at nothing, so the fallback has to come
  // from the catalog lookup and not from the repair of the list.
  engine::Prefs().SetInt("DaillyIdGift", 999);
  NextDayIs(7);
  // The capture must exist before the launch, because the warning is written while the game
  // starts.
  LogCapture log;
  LaunchOn(2026, 3, date++);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "does not exist"));
  EXPECT_EQ(tiles[6]->_type, DailyType::Coin);
  const int before = Balance();
  level->Recieve();
  EXPECT_EQ(Balance(), before + 5000);
}

}  // namespace
