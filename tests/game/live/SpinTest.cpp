// The lucky spin over launches: the day's free, video and coin spins with
// the rising price, the store, the weights, the badge, prizes (coins, items,
// an owned item), a game closed mid-spin, and bad catalogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "game/live/ChildSpin.h"
#include "game/live/LiveCatalogs.h"
#include "game/localization/UITextLanguageUpdate.h"
#include "tests/game/live/LiveFixture.h"
#include "tests/game/progress/ProgressTestSupport.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using live_test::LiveTest;

// Wraps ready-made cell objects in a catalog with one free and three video spins a day. The cells
// go in as raw text, so a caller joins several with "," itself. Prices are raw text as well, which
// lets a test pass a bad list such as [100, -5, 300].
std::string Catalog(const std::string& cells, const std::string& prices = "[100, 200, 300]") {
  return R"({"totalFreeSpinDay": 1, "totalFreeSpinDayByADS": 3, "priceCoin": )" + prices +
         R"(, "dataSlotSpin": [)" + cells + "]}";
}
// A cell that pays coins. The percent counts in ten-thousandths, so 5000 is half of all draws. The
// unused reward fields are written out because a cell without idReward is refused by the loader.
std::string Coin(int id, int value, int percent) {
  return R"({"ID": )" + std::to_string(id) + R"(, "DailyType": 0, "valueCoin": )" + std::to_string(value) +
         R"(, "idReward": 0, "nameReward": "", "percent": )" + std::to_string(percent) + "}";
}
// A cell that pays an item: kind and idReward select it, and the name must match that item's own
// name or the loader skips the cell. The value is what the cell pays in coins when the item is
// already owned.
std::string Item(int id, int kind, int idReward, const std::string& name, int value, int percent) {
  return R"({"ID": )" + std::to_string(id) + R"(, "DailyType": )" + std::to_string(kind) +
         R"(, "valueCoin": )" + std::to_string(value) + R"(, "idReward": )" + std::to_string(idReward) +
         R"(, "nameReward": ")" + name + R"(", "percent": )" + std::to_string(percent) + "}";
}

class Spin : public LiveTest {
 protected:
  // A launch whose spin has a strip (so a spin takes frames), the three
  // buttons, the badge and the video counter.
  void LaunchOn(int day, int hour = 12) {
    // The callback builds the objects and hands them to the spin. Each launch builds a new set, so
    // a test that launches twice must read the members again and not keep old pointers.
    Launch(Day(2026, 3, day, hour), {.spin = true}, [this] {
      auto* stripObject = World().CreateObject("Strip");
      stripObject->AddComponent<engine::ui::UIGrid>();
      spin->GridSpin_ = stripObject->GetComponent<engine::ui::UIGrid>();
      free = World().CreateObject("Free");
      video = World().CreateObject("Video");
      coin = World().CreateObject("Coin");
      badge = World().CreateObject("Badge");
      spin->BtnFree_ = free;
      spin->BtnVideo_ = video;
      spin->BtnCoin_ = coin;
      spin->RedNote_ = badge;
      auto* counter = World().CreateObject("VideoCount");
      videoLabel = counter->AddComponent<engine::ui::UILabel>();
      auto* language = counter->AddComponent<UITextLanguageUpdate>();
      language->textID = "VideoSpins";
      spin->TxtVideoCount_ = language;
      price = World().CreateObject("Price")->AddComponent<engine::ui::UILabel>();
      spin->TxtPrice_ = price;
    });
    ASSERT_TRUE(spin->isSetup);
  }
  // SetCoin subtracts its first argument, so a gift is passed negated: Give(500) calls
  // SetCoin(-500, 0) and the balance rises by 500.
  void Give(int coins) { menu->SetCoin(-coins, 0); }
  // Until the strip has stopped and the prize is paid.
  void Settle() {
    ASSERT_TRUE(Until([&] { return !spin->isRunning; }, 1.f / 60.f, std::chrono::milliseconds(20000)));
    Seconds(1.0);
  }
  // Set in the callback of LaunchOn, so they are null until the first launch and refer to the
  // latest one after that.
  engine::GameObject *free = nullptr, *video = nullptr, *coin = nullptr, *badge = nullptr;
  engine::ui::UILabel *videoLabel = nullptr, *price = nullptr;
};

TEST_F(Spin, ADayHasItsFreeVideoAndRisingCoinSpins) {
  Content("Data/LuckySpin.json", Catalog(Coin(1, 1, 5000) + "," + Coin(2, 2, 5000)));
  LaunchOn(7);
  EXPECT_TRUE(free->ActiveSelf());
  EXPECT_TRUE(video->ActiveSelf());
  EXPECT_EQ(videoLabel->Text(), "3/3 video spins left");
  EXPECT_EQ(price->Text(), "100");

  spin->PlaySpin();
  EXPECT_FALSE(free->ActiveSelf()) << "the one free spin is used";
  Settle();
  spin->PlaySpin();
  EXPECT_EQ(spin->dataPlayerSpin.totalSpinFreeInDay, 1) << "a second free spin";

  Give(2000);
  // The price climbs one step per coin spin and stays on the last entry, so the fourth spin costs
  // 300 again. The four cost 900 in all, well within the 2000 given.
  for (int expected : {100, 200, 300, 300}) {
    SCOPED_TRACE(expected);
    const int before = Balance();
    EXPECT_EQ(price->Text(), std::to_string(expected));
    spin->PlaySpinByCoin();
    // Checked before Settle, so the price must leave the balance as the spin starts. The prize of
    // 1 or 2 coins comes later and is already part of the next round's "before".
    EXPECT_EQ(Balance(), before - expected);
    Settle();
  }
  EXPECT_EQ(Stored(SpinCtrll::kKey),
            R"({"totalSpinFreeInDay":1,"totalSpinByAdsInDay":0,"totalSpinByCoinInDay":4})");

  // The same day again: the counters and the price step come back.
  LaunchOn(7, 20);
  EXPECT_FALSE(free->ActiveSelf());
  EXPECT_EQ(price->Text(), "300");
  // Four coin spins are stored but there are three prices, so the restored step stops at the last
  // index, 2.
  EXPECT_EQ(spin->indexPriceCoin, 2);
  // The next day starts over.
  LaunchOn(8);
  EXPECT_TRUE(free->ActiveSelf());
  EXPECT_EQ(price->Text(), "100");
  // No spin has been played on the new day, so the launch itself must have written the zeroed
  // counters.
  EXPECT_EQ(Stored(SpinCtrll::kKey),
            R"({"totalSpinFreeInDay":0,"totalSpinByAdsInDay":0,"totalSpinByCoinInDay":0})");
}

TEST_F(Spin, VideoSpinsNeedTheReward) {
  Content("Data/LuckySpin.json", Catalog(Coin(1, 5, 10000)));
  LaunchOn(7);
  spin->PlaySpinByADS();
  ASSERT_EQ(ads.rewarded, std::vector<std::string>{"spin_reward"});
  EXPECT_FALSE(spin->isRunning) << "no reward yet, no spin";
  EXPECT_EQ(spin->totalFreeSpinDayByADS, 3);
  ads.pendingRewards.clear();  // the video was skipped
  Frames(5);
  EXPECT_EQ(spin->totalFreeSpinDayByADS, 3);
  spin->PlaySpinByADS();
  // Grant delivers the reward that the second request left pending. The spin starts and the count
  // drops from 3 to 2 at this point, not when the video was requested.
  ASSERT_TRUE(ads.Grant());
  EXPECT_TRUE(spin->isRunning);
  EXPECT_EQ(spin->totalFreeSpinDayByADS, 2);
  EXPECT_EQ(videoLabel->Text(), "2/3 video spins left");
}

TEST_F(Spin, NoButtonWorksWhileTheStripMoves) {
  Content("Data/LuckySpin.json", Catalog(Coin(1, 5, 4000) + "," + Coin(2, 6, 3000) + "," + Coin(3, 7, 3000)));
  LaunchOn(7);
  // Enough coins for the 100 price, and three video spins are left, so what refuses those two
  // buttons below is the running strip and not a lack of means.
  Give(1000);
  spin->PlaySpin();
  ASSERT_TRUE(spin->isRunning);
  const int balance = Balance();
  spin->PlaySpinByCoin();
  spin->PlaySpinByADS();
  spin->PlaySpin();
  EXPECT_EQ(Balance(), balance);
  EXPECT_TRUE(ads.rewarded.empty());
  EXPECT_EQ(spin->dataPlayerSpin.totalSpinByCoinInDay, 0);
  Settle();
  // Cells are named by their catalog ID, while indexReward is a position in dataSlotSpin: index 1
  // here means ID 2 and the name "Cell 2". Children are counted from 0, so [2] is the third.
  EXPECT_EQ(
      spin->GridSpin_->gameObject().Children()[2]->Name(),
      "Cell " + std::to_string(spin->dataSpin.dataSlotSpin[static_cast<std::size_t>(spin->indexReward)].ID))
      << "the drawn cell stops third on the strip";
}

TEST_F(Spin, DrawsLandInProportionToTheWeights) {
  struct Case {
    std::vector<int> weights;
    std::vector<int> landings;  // of the 10000 values a draw can take
  };
  const Case cases[] = {
      {{5000, 3000, 2000}, {5000, 3000, 2000}},
      {{5000, 2000, 2000}, {6000, 2000, 2000}},  // the remaining tenth lands on cell 0
      {{0, 10000}, {0, 10000}},
  };
  for (const auto& c : cases) {
    std::string cells;
    for (std::size_t i = 0; i < c.weights.size(); ++i)
      cells += (i ? "," : "") + Coin(static_cast<int>(i + 1), 10, c.weights[i]);
    Content("Data/LuckySpin.json", Catalog(cells));
    LaunchOn(7);
    std::vector<int> landings(c.weights.size(), 0);
    // Walks through every value a draw can take, so the counts are exact and leave nothing to
    // chance. They add up to 10000 even when the weights add up to 9000.
    for (int v = 0; v < live_catalogs::kSpinWeightTotal; ++v)
      ++landings[static_cast<std::size_t>(spin->CellFor(v))];
    EXPECT_EQ(landings, c.landings);
    // And the random draws follow: 4000 of them within a few percent.
    std::vector<int> drawn(c.weights.size(), 0);
    // With a share of one half, 4000 draws have a standard deviation of about 0.008, so the 0.03
    // allowed is nearly four of them and a chance failure is rare.
    for (int i = 0; i < 4000; ++i) ++drawn[static_cast<std::size_t>(spin->DrawCell())];
    for (std::size_t i = 0; i < drawn.size(); ++i)
      EXPECT_NEAR(drawn[i] / 4000.0, c.landings[i] / 10000.0, 0.03) << "cell " << i;
  }
}

TEST_F(Spin, TheBadgeFollowsTheSpinsLeftAndTheBalance) {
  // With no free and no video spins, the badge depends on the balance against the single price of
  // 100 alone.
  Content("Data/LuckySpin.json", R"({"totalFreeSpinDay": 0, "totalFreeSpinDayByADS": 0, "priceCoin": [100],
                                     "dataSlotSpin": [)" +
                                     Coin(1, 5, 10000) + "]}");
  LaunchOn(7);
  EXPECT_FALSE(badge->ActiveSelf()) << "no free or video spin and 0 coins";
  Give(99);
  EXPECT_FALSE(badge->ActiveSelf());
  Give(1);
  EXPECT_TRUE(badge->ActiveSelf()) << "it returns as soon as the balance reaches the price";
  // Takes the balance from 100 to 0, and the badge must go out at once, before the strip has
  // stopped.
  spin->PlaySpinByCoin();
  EXPECT_FALSE(badge->ActiveSelf());
}

TEST_F(Spin, PrizesArePaidOnceAndAnOwnedItemPaysItsCoins) {
  Content("Data/LuckySpin.json", Catalog(Item(1, 3, 1, "Skateboard", 77, 10000)));
  LaunchOn(7);
  spin->PlaySpin();
  EXPECT_EQ(func->VehicleUnLock(), (std::vector<int>{0, 1})) << "an item unlocks when it is drawn";
  Settle();
  // The 77 coins stand in for an item that is already owned, so the first draw, which unlocks it,
  // pays none.
  EXPECT_EQ(Balance(), 0);
  Give(500);
  spin->PlaySpinByCoin();
  Settle();
  EXPECT_EQ(Balance(), 500 - 100 + 77) << "the owned skateboard pays its coins";
  EXPECT_EQ(func->VehicleUnLock(), (std::vector<int>{0, 1}));
}

TEST_F(Spin, AGameClosedMidSpinPaysThePrizeAtItsNextStart) {
  Content("Data/LuckySpin.json", Catalog(Coin(1, 250, 10000)));
  LaunchOn(7);
  spin->PlaySpin();
  ASSERT_TRUE(spin->isRunning);
  EXPECT_EQ(Balance(), 0) << "paid before the coins land";
  // An hour later on the same day, while the first spin is still unpaid. The third launch below
  // then shows that paying also clears the stored prize.
  LaunchOn(7, 13);
  EXPECT_EQ(Balance(), 250);
  EXPECT_FALSE(spin->isRunning);
  LaunchOn(7, 14);
  EXPECT_EQ(Balance(), 250) << "paid twice";
}

TEST(SpinCatalog, BadCellsAreSkippedWithALine) {
  progress_test::TempContent content;
  content.WriteMinimalCatalogs();
  engine::World world;
  progress_test::FuncObject func(world);
  struct Case {
    std::string cell;
    const char* why;
  };
  // Each bad cell sits between a good one of 6000 and a good one of 4000. The first case reaches
  // 6000 + 4001 = 10001, one past the limit.
  const Case bad[] = {
      {Coin(2, 10, 4001), "takes the total past 10000"},
      {Coin(2, 0, 100), "pays nothing"},
      {Coin(2, 10, -1), "negative"},
      {Item(2, 1, 7, "Beta", 10, 100), "no Map with ID 7"},
      {Item(2, 1, 1, "Beta", 10, 100), "is not the name of Map 1"},
      {Item(2, 8, 1, "Alpha", 10, 100), "enum value 8 is not one of 0..4"},
      {Coin(1, 10, 100), "used by an earlier entry"},
      {R"({"ID": 2, "DailyType": 0, "valueCoin": 5, "percent": 5})", "idReward: missing"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.cell);
    // The two good cells fill the 10000 exactly. If a skipped cell's weight still counted, say
    // 100, the last cell would come to 10100 and be refused too, so finding ID 3 also proves that
    // the weight was left out.
    content.Write("Data/LuckySpin.json",
                  Catalog(Coin(1, 10, 6000) + "," + c.cell + "," + Item(3, 1, 1, "Alpha", 10, 4000)));
    LogCapture log;
    const DataSpin spin = live_catalogs::LoadSpin();
    ASSERT_EQ(spin.dataSlotSpin.size(), 2u);
    EXPECT_EQ(spin.dataSlotSpin[1].ID, 3);
    EXPECT_TRUE(log.Has(LogLevel::Error, c.why)) << (log.Lines().empty() ? "" : log.Lines().back().text);
  }
  // A bad price is dropped on its own and the rest close up, so 300 becomes the second step.
  content.Write("Data/LuckySpin.json", Catalog(Coin(1, 10, 100), "[100, -5, 300]"));
  LogCapture log;
  EXPECT_EQ(live_catalogs::LoadSpin().priceCoin, (std::vector<int>{100, 300}));
  EXPECT_TRUE(log.Has(LogLevel::Error, "negative and dropped"));
  // Valid JSON of the wrong shape, a list where an object belongs, gives a catalog without cells.
  content.Write("Data/LuckySpin.json", "[]");
  EXPECT_TRUE(live_catalogs::LoadSpin().dataSlotSpin.empty());
}

}  // namespace
