// The coin balance (SetCoin and its label count), damaged stored balances,
// the reward panel, the coin shower and the pool of flying coins.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/menus/EffectCoin.h"
#include "tests/game/menus/MenuFixture.h"

namespace menus_test {
namespace {

using Coins = MenuScene;

constexpr const char* kCoinLabel = "UI Root/CoinBar/Plate/TxtCoin";

TEST_F(Coins, SetCoinStoresAtOnceAndTheLabelsCountInTenTicksAfterTheDelay) {
  struct Case {
    int balance, coin;
    float delay;
    int stored;
    std::vector<std::string> labels;  // after the delay: every value shown, in order
  };
  const Case cases[] = {
      // The tenth tick (1550, 10, 10) and the stored value are written in the same frame.
      {1000, -555, 3, 1555, {"1055", "1110", "1165", "1220", "1275", "1330", "1385", "1440", "1495", "1555"}},
      {20, 7, 0, 13, {"19", "18", "17", "16", "15", "14", "13", "12", "11", "13"}},
      // Ticks of 1 go on past the amount for the whole half second; the end shows the store.
      {0, -1, 1, 1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "1"}},
  };
  OpenMenus();
  for (const Case& c : cases) {
    SCOPED_TRACE("balance " + std::to_string(c.balance) + ", coin " + std::to_string(c.coin));
    Func::_instance->SetCoin(static_cast<float>(c.balance));
    menu->SetCoin(0, 0);
    Frames(2);
    ASSERT_EQ(Text(kCoinLabel), std::to_string(c.balance));

    menu->SetCoin(c.coin, c.delay);
    EXPECT_EQ(Func::_instance->Coin(), static_cast<float>(c.stored)) << "stored at once";
    // Nothing moves during the delay.
    Seconds(c.delay - 0.02);
    EXPECT_EQ(Text(kCoinLabel), std::to_string(c.balance));
    std::vector<std::string> seen;  // every value shown, one entry per change
    for (int i = 0; i < 45; ++i) {
      Frame();
      const std::string now = Text(kCoinLabel);
      if (now != (seen.empty() ? std::to_string(c.balance) : seen.back())) seen.push_back(now);
    }
    EXPECT_EQ(seen, c.labels);
  }
}

TEST_F(Coins, TheTenTicksAreAFiftiethOfASecondApart) {
  OpenMenus();
  Func::_instance->SetCoin(1000);
  menu->SetCoin(0, 0);
  Frames(2);
  ASSERT_EQ(Text(kCoinLabel), "1000");
  menu->SetCoin(-555, 0);
  std::vector<int> changeFrames;
  std::string last = Text(kCoinLabel);
  for (int i = 0; i < 60; ++i) {
    Frame();
    if (Text(kCoinLabel) != last) {
      changeFrames.push_back(i);
      last = Text(kCoinLabel);
    }
  }
  ASSERT_EQ(changeFrames.size(), 10u);  // nine ticks, then the tenth with the final value
  for (std::size_t i = 1; i < changeFrames.size(); ++i)
    EXPECT_EQ(changeFrames[i] - changeFrames[i - 1], 3) << "tick " << i;
}

TEST_F(Coins, AClampedBalanceIsStoredAndShownAtOnceWithoutACount) {
  struct Case {
    float balance;
    int coin;
    float stored;
  };
  const Case cases[] = {{9999990, -100, 9999999}, {50, 100, 0}, {0, 1, 0}, {9999999, -1, 9999999}};
  OpenMenus();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.balance) + " - " + std::to_string(c.coin));
    Func::_instance->SetCoin(c.balance);
    menu->SetCoin(c.coin, 3);
    EXPECT_EQ(Func::_instance->Coin(), c.stored);
    // The labels show the stored value at once (not the old balance), and stay.
    EXPECT_EQ(Text(kCoinLabel), std::to_string(static_cast<int>(c.stored)));
    Seconds(4);
    EXPECT_EQ(Text(kCoinLabel), std::to_string(static_cast<int>(c.stored)));
  }
}

TEST_F(Coins, SetCoinZeroChangesNothingAndRewritesTheLabelsAfterOneFrame) {
  OpenMenus();
  Func::_instance->SetCoin(321);
  auto* label = Find(kCoinLabel)->GetComponent<engine::ui::UILabel>();
  label->SetText("stale");
  menu->SetCoin(0, 0);
  EXPECT_EQ(Func::_instance->Coin(), 321.f);
  EXPECT_EQ(label->Text(), "stale");
  Frame();
  EXPECT_EQ(label->Text(), "321");
}

TEST_F(Coins, ADamagedStoredBalanceReadsAsASafeValueAndIsLogged) {
  struct Case {
    const char* name;
    std::function<void()> store;
    int reads;
    bool logged;
  };
  auto& prefs = engine::Prefs();
  const Case cases[] = {
      {"text", [&] { prefs.SetString("Coin", "lots"); }, 0, true},
      {"number as text", [&] { prefs.SetString("Coin", "1200"); }, 1200, false},
      {"NaN", [&] { prefs.SetFloat("Coin", std::numeric_limits<float>::quiet_NaN()); }, 0, true},
      {"infinite", [&] { prefs.SetFloat("Coin", std::numeric_limits<float>::infinity()); }, 0, true},
      {"negative", [&] { prefs.SetFloat("Coin", -50); }, 0, true},
      {"too large", [&] { prefs.SetFloat("Coin", 1e12f); }, MainMenuCTL::kMaxCoin, true},
      {"an int", [&] { prefs.SetInt("Coin", 300); }, 300, false},
      {"a fraction", [&] { prefs.SetFloat("Coin", 12.75f); }, 12, false},
  };
  OpenMenus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.DeleteKey("Coin");
    c.store();
    engine::LogCapture log;
    EXPECT_EQ(MainMenuCTL::StoredCoin(), c.reads);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) > 0, c.logged);
    // Spending or crediting from it keeps the store inside 0..9999999.
    menu->SetCoin(-10, 0);
    const float stored = prefs.GetFloat("Coin", -1);
    EXPECT_EQ(stored, static_cast<float>(std::min(c.reads + 10, MainMenuCTL::kMaxCoin)));
    menu->SetCoin(1000000000, 0);
    EXPECT_EQ(prefs.GetFloat("Coin", -1), 0.f);
  }
}

TEST_F(Coins, TheRewardPanelCountsToItsAmountThenSendsFiveCoinsAndHides) {
  OpenMenus();
  const int arrivals = EffectCoin::Arrivals();
  menu->ShowPnlCoin(555);
  EXPECT_TRUE(Shown("UI Root/_PnlCoin"));
  EXPECT_EQ(Text("UI Root/_PnlCoin/_TxtNumCoin"), "+0");
  // The count rises and never passes the amount; after 1 s it reads +555.
  int previous = 0;
  for (int i = 0; i < 58; ++i) {
    Frame();
    const std::string t = Text("UI Root/_PnlCoin/_TxtNumCoin");
    ASSERT_EQ(t[0], '+');
    const int n = std::stoi(t.substr(1));
    EXPECT_GE(n, previous);
    EXPECT_LE(n, 555);
    previous = n;
  }
  Frames(4);
  EXPECT_EQ(Text("UI Root/_PnlCoin/_TxtNumCoin"), "+555");
  // Half a second later the number goes and five coins fly to the balance.
  Seconds(0.6);
  EXPECT_FALSE(Shown("UI Root/_PnlCoin/_TxtNumCoin"));
  EXPECT_EQ(menu->ListEffectCoin_.size(), 5u);
  Seconds(1.4);
  EXPECT_EQ(EffectCoin::Arrivals(), arrivals + 5) << "every coin reached the balance icon";
  const engine::Vec3 dest = menu->CoinDestination();
  for (auto& coin : menu->ListEffectCoin_) {
    EXPECT_FALSE(coin->gameObject().ActiveSelf()) << "a coin that arrived is free again";
    EXPECT_NEAR(coin->transform().LocalPosition().x, dest.x, 0.01);
    EXPECT_NEAR(coin->transform().LocalPosition().y, dest.y, 0.01);
  }
  // The panel hides 1.5 s after the last coin was launched (0.25 s after the first).
  EXPECT_TRUE(Shown("UI Root/_PnlCoin"));
  Seconds(0.3);
  EXPECT_FALSE(Shown("UI Root/_PnlCoin"));
}

TEST_F(Coins, ShowersLaunchFiveCoinsAndReuseThePool) {
  OpenMenus();
  // Without a zone: one coin every 0.1 s, each at scale 0.7, jumping. The
  // first goes at once.
  menu->StartAnimCoin({0.2f, -0.3f}, false, {});
  std::vector<int> launched{-1};
  for (int i = 0; i < 40; ++i) {
    const std::size_t before = menu->ListEffectCoin_.size();
    Frame();
    if (menu->ListEffectCoin_.size() != before) launched.push_back(i);
  }
  ASSERT_EQ(launched.size(), 5u);
  for (std::size_t i = 2; i < launched.size(); ++i) EXPECT_EQ(launched[i] - launched[i - 1], 6);
  for (auto& coin : menu->ListEffectCoin_) {
    EXPECT_FLOAT_EQ(coin->transform().LocalScale().x, 0.7f);
    EXPECT_LE(coin->JumpProgress(), 2.f);
  }
  Seconds(1.5);
  for (auto& coin : menu->ListEffectCoin_) EXPECT_FALSE(coin->gameObject().ActiveSelf());

  // With a zone: five coins scattered around the start, then straight flights
  // 0.05 s apart; the five free coins are reused, none is made.
  const int arrivals = EffectCoin::Arrivals();
  menu->StartAnimCoin({0, 0}, true, {0.4f, 0.2f});
  Frame();
  EXPECT_EQ(menu->ListEffectCoin_.size(), 5u);
  Seconds(0.2);
  int flying = 0;
  for (auto& coin : menu->ListEffectCoin_)
    if (coin->gameObject().ActiveSelf()) ++flying;
  EXPECT_EQ(flying, 5);
  Seconds(2);
  EXPECT_EQ(EffectCoin::Arrivals(), arrivals + 5);
  for (auto& coin : menu->ListEffectCoin_) EXPECT_FALSE(coin->gameObject().ActiveSelf());
  EXPECT_EQ(menu->ListEffectCoin_.size(), 5u);
}

TEST_F(Coins, AJumpEndsAtItsDestinationAndANegativeHeightFliesStraight) {
  OpenMenus();
  EffectCoin* coin = menu->TakeCoin();
  ASSERT_NE(coin, nullptr);
  struct Case {
    float height;
    bool straight;
  };
  for (Case c : {Case{200, false}, Case{-200, true}}) {
    SCOPED_TRACE(c.height);
    if (!coin->gameObject().ActiveSelf()) coin->gameObject().SetActive(true);
    coin->transform().SetLocalPosition({0, 0, 0});
    const engine::Vec3 dest{400, 300, 0};
    coin->Jump(dest, c.height, 1);
    EXPECT_LT(coin->JumpProgress(), 0.02f) << "a jump starts from 0 (its first step runs at once)";
    float worst = 0;  // largest distance from the straight line
    for (int i = 0; i < 30; ++i) {
      Frame();
      const engine::Vec3 p = coin->transform().LocalPosition();
      worst = std::max(worst, std::fabs(p.x * 300 - p.y * 400) / 500);
    }
    if (c.straight)
      EXPECT_LT(worst, 0.5f);
    else
      EXPECT_GT(worst, 50.f);
    Seconds(0.6);
    EXPECT_GT(coin->JumpProgress(), 1.f);
    EXPECT_FALSE(coin->gameObject().ActiveSelf());
    EXPECT_NEAR(coin->transform().LocalPosition().x, 400, 1e-3);
    EXPECT_NEAR(coin->transform().LocalPosition().y, 300, 1e-3);
  }
}

}  // namespace
}  // namespace menus_test
