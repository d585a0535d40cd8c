// The map list over the shipped game scene and catalogs: what a fresh player
// sees, selecting, buying, playing (with the "playing" interstitial and the
// video try), unlocks from rewards, the fly-in and the map suggestion.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Resources.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/menus/BtnLevel.h"
#include "game/menus/LevelCTL.h"
#include "game/props/Map.h"
#include "game/run/GamePlayCTL.h"
#include "tests/game/menus/MenuFixture.h"

namespace menus_test {
namespace {

// Path of the grid in the scene; the tests append a button such as "Map1", or a control inside it,
// to tap it.
constexpr const char* kList = "UI Root/_PnlSelectStage/Scroll/Grid/";

class MapList : public MenuScene {
 protected:
  // Called by each test and not from SetUp, because some tests must first change the stored values
  // or the ad switches that the start reads. It also fetches the pointers anew, which a test needs
  // after Restart().
  void Open() {
    OpenMenus();
    level = LevelCTL::_instance;
    ASSERT_NE(level, nullptr);
    run = GamePlayCTL::_instance;
    ASSERT_NE(run, nullptr);
  }
  BtnLevel* Button(int id) { return level->LevelButton(id); }
  // -1 stands for a missing price, so an entry without "Coin" cannot pass for a free map.
  int Price(int id) { return Func::_instance->NodeMap(id)->value("Coin", -1); }
  std::vector<int> Unlocked() { return Func::_instance->MapUnLock(); }
  // The balance as a reward would set it (the labels follow).
  void SetCoins(int coins) {
    // SetCoin takes a change and not a balance, so the helper passes the difference: with 100
    // stored and 250 wanted, it adds 150. The second that follows lets the coin label catch up.
    menu->SetCoin(MainMenuCTL::StoredCoin() - coins, 0);
    Seconds(1);
  }
  // Lets the play controls' tweens finish.
  void Settle() { Seconds(0.5); }
  // Returns 0 while no map is being played, which cannot be mistaken for a map since the IDs start
  // at 1.
  int PlayedMap() { return run->MapCurrent ? run->MapCurrent->ID : 0; }

  LevelCTL* level = nullptr;
  GamePlayCTL* run = nullptr;
};

TEST_F(MapList, AFreshPlayerOwnsOnlyTheFirstMapAndEveryMapShowsItsPicture) {
  Open();
  const int count = Func::_instance->AllMapCount_();
  ASSERT_GE(count, 10);
  ASSERT_EQ(static_cast<int>(level->AllLevels_.size()), count);
  for (int id = 1; id <= count; ++id) {
    SCOPED_TRACE(id);
    BtnLevel* b = Button(id);
    ASSERT_NE(b, nullptr);
    const std::string name = Func::_instance->NodeMap(id)->value("LevelName", std::string());
    // The picture's path is built from the map's LevelName, so renaming a map in the catalog calls
    // for renaming its image as well. The next check makes sure that the image file exists.
    EXPECT_EQ(b->ImgMap_->Sprite(), "Sprites/Shop/Maps/" + name);
    EXPECT_TRUE(engine::resources::Find(b->ImgMap_->Sprite(), {".png"}));
    EXPECT_EQ(b->TxtCost_->Text(), std::to_string(Price(id)));
    const bool owned = id == 1;
    EXPECT_EQ(b->Lock->ActiveSelf(), !owned);
    EXPECT_EQ(b->objLock->ActiveSelf(), !owned);
    // The lock objects and the tint of the picture are separate signs of the same state, and both
    // have to agree with ownership.
    EXPECT_EQ(b->ImgMap_->color, owned ? b->ColorUnlocked_ : b->ColorLocked_);
    EXPECT_FALSE(b->Expanded());
  }
}

TEST_F(MapList, SelectingAMapCollapsesTheOneSelectedBefore) {
  Open();
  Tap("UI Root/_PnlMainMenu/BtnPlay");
  Settle();
  Button(5)->ClickShowMap();
  Settle();
  EXPECT_TRUE(Button(5)->Expanded());
  EXPECT_EQ(level->BtnCurrentLevel_.Get(), Button(5));

  Button(3)->ClickShowMap();
  Settle();
  EXPECT_TRUE(Button(3)->Expanded());
  EXPECT_FALSE(Button(5)->Expanded());
  EXPECT_EQ(level->BtnCurrentLevel_.Get(), Button(3));

  // A second click on the expanded map collapses it and leaves no map selected, so
  // BtnCurrentLevel_ may be null even while the list is open.
  Button(3)->ClickShowMap();
  Settle();
  EXPECT_FALSE(Button(3)->Expanded());
  EXPECT_EQ(level->BtnCurrentLevel_.Get(), nullptr);
}

TEST_F(MapList, TheFirstMapIsPlayedFromItsPlayControl) {
  Open();
  Tap("UI Root/_PnlMainMenu/BtnPlay");
  Settle();
  // The first tap expands the button; its play control is tapped only after the tween has settled.
  Tap(std::string(kList) + "Map1");
  Settle();
  Tap(std::string(kList) + "Map1/Play/BtnPlay");
  EXPECT_EQ(menu->State(), GAMESTATE::INGAME);
  EXPECT_EQ(PlayedMap(), 1);
  EXPECT_FALSE(run->_isTestMap);
  EXPECT_EQ(level->BtnCurrentLevel_.Get(), Button(1));
  EXPECT_EQ(ads.nativeLoads, std::vector<int>{1});
  EXPECT_TRUE(ads.interstitials.empty()) << "no \"playing\" interstitial while the switch is off";
}

TEST_F(MapList, ThePlayingInterstitialComesFirstWhenTheSwitchIsOn) {
  ads.showAdsPlay = true;
  // Keeps the interstitial open until CloseAll(), so the test can look at the state between the
  // request and the closing of the ad.
  ads.holdInterstitials = true;
  Open();
  Button(1)->Click();
  ASSERT_EQ(ads.interstitials, std::vector<std::string>{"playing"});
  EXPECT_EQ(PlayedMap(), 0) << "the map waits for the ad to close";
  ads.CloseAll();
  EXPECT_EQ(PlayedMap(), 1);
  EXPECT_EQ(menu->State(), GAMESTATE::INGAME);
}

TEST_F(MapList, ALockedMapIsNotPlayedFromItsPlayControl) {
  Open();
  engine::LogCapture log;
  // Calls the handler directly, past the lock that covers the control on screen, to show that
  // Click() checks ownership itself.
  Button(2)->Click();
  EXPECT_EQ(PlayedMap(), 0);
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "Map 2 is locked"));
}

TEST_F(MapList, BuyingNeedsTheWholePrice) {
  // The two sides of the limit: exactly the price buys the map, one coin less does not.
  struct Case {
    int extra;  // coins over the price
    bool bought;
  } cases[] = {{0, true}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // `level` is null only in the first case. Later cases wipe the stored values and restart, so
    // that they begin as a fresh player and do not own map 2 from the case before.
    if (level) {
      engine::Prefs().DeleteAll();
      Restart();
    }
    Open();
    Tap("UI Root/_PnlMainMenu/BtnPlay");
    Settle();
    const int price = Price(2);
    SetCoins(price + c.extra);
    Tap(std::string(kList) + "Map2/objLock/Buy/BtnBuy");
    Seconds(1);
    const bool owned = Button(2)->IsUnlocked();
    EXPECT_EQ(owned, c.bought);
    // A purchase takes the whole price and leaves 0; a refused one must leave all of the price - 1
    // coins.
    EXPECT_EQ(MainMenuCTL::StoredCoin(), c.bought ? 0 : price - 1);
    EXPECT_EQ(Text("UI Root/CoinBar/Plate/TxtCoin"), std::to_string(MainMenuCTL::StoredCoin()));
    EXPECT_EQ(Button(2)->Lock->ActiveSelf(), !c.bought);
    EXPECT_EQ(Button(2)->objLock->ActiveSelf(), !c.bought);
    if (c.bought) {
      ASSERT_EQ(ads.spends.size(), 1u);
      EXPECT_EQ(ads.spends[0].type, "coin");
      EXPECT_EQ(ads.spends[0].amount, price);
      EXPECT_EQ(ads.spends[0].item, "level2");
      // A second tap on the same frame's controls pays nothing more.
      SetCoins(price);
      // Called directly, because the lock with its buy control is hidden by now. The coins would
      // suffice for a second purchase, so only the ownership check can stop it.
      Button(2)->BuyUnLock();
      EXPECT_EQ(MainMenuCTL::StoredCoin(), price);
      EXPECT_EQ(Unlocked(), (std::vector<int>{1, 2}));
    } else {
      EXPECT_TRUE(ads.spends.empty());
      EXPECT_EQ(Unlocked(), std::vector<int>{1});
    }
    // The recorder outlives Restart(), so its list is emptied for the next case.
    ads.spends.clear();
  }
}

TEST_F(MapList, AVideoTryPlaysALockedMapOnceAndLeavesItLocked) {
  Open();
  Button(4)->PlayTest();
  ASSERT_EQ(ads.rewarded, std::vector<std::string>{"playtest_reward"});
  EXPECT_EQ(PlayedMap(), 0) << "nothing before the video rewards";
  ASSERT_TRUE(ads.Grant());
  EXPECT_EQ(PlayedMap(), 4);
  // The run is marked as a test, which is how a locked map can be played without entering the
  // unlocked list.
  EXPECT_TRUE(run->_isTestMap);
  EXPECT_EQ(level->BtnCurrentLevel_.Get(), Button(4)) << "the run reports this map as its level";
  EXPECT_FALSE(Button(4)->IsUnlocked());
}

TEST_F(MapList, UnlocksFromRewardsAppendEvenTwiceAndRefuseUnknownMaps) {
  Open();
  level->UnLockMapWithID(4);
  level->UnLockMapWithID(4);
  // A reward appends its ID without looking for it first, so the stored list can hold duplicates:
  // 1, 4, 4. Code that reads the list must cope with that and not take its length for the number
  // of owned maps.
  EXPECT_EQ(Unlocked(), (std::vector<int>{1, 4, 4}));
  EXPECT_FALSE(Button(4)->Lock->ActiveSelf());
  EXPECT_EQ(Button(4)->ImgMap_->color, Button(4)->ColorUnlocked_);
  engine::LogCapture log;
  // The ID is checked against the catalog before anything is stored, so the list stays as it was
  // and only a warning is written.
  level->UnLockMapWithID(99);
  EXPECT_EQ(Unlocked(), (std::vector<int>{1, 4, 4}));
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "map 99 is not in the map catalog"));
}

TEST_F(MapList, TheButtonsFlyInOneAfterAnotherWhenTheListOpens) {
  Open();
  Tap("UI Root/_PnlMainMenu/BtnPlay");
  // Twelve buttons start 0.05 s apart, so the last one waits 11 x 0.05 = 0.55 s. There is no
  // Settle() before this, as the tweens must still be at their beginning.
  ASSERT_EQ(level->AllLevels_.size(), 12u);
  for (std::size_t i = 0; i < level->AllLevels_.size(); ++i) {
    BtnLevel* b = level->AllLevels_[i].Get();
    ASSERT_NE(b->tweenScale_.Get(), nullptr);
    EXPECT_FLOAT_EQ(b->tweenScale_->Delay(), 0.05f * static_cast<float>(i)) << i;
    EXPECT_TRUE(b->tweenScale_->IsPlaying()) << i;
  }
  // Three frames are about 0.05 s: the first button has begun to grow while the twelfth is still
  // at scale 0.
  Frames(3);
  EXPECT_GT(Button(1)->transform().LocalScale().x, 0.f);
  EXPECT_EQ(Button(12)->transform().LocalScale().x, 0.f) << "the last one waits 0.55 s";
  // Covers the last button's delay of 0.55 s and leaves more than 0.6 s for its own tween.
  Seconds(1.2);
  EXPECT_FLOAT_EQ(Button(12)->transform().LocalScale().x, 1.f);
}

TEST_F(MapList, TheSuggestionOffersTheOnlyLockedMapAndNothingOnceAllAreOwned) {
  Open();
  std::vector<int> owned;
  for (int id = 1; id <= 11; ++id) owned.push_back(id);
  Func::_instance->SetMapUnLock(owned);
  // Repeated ten times, so that a pick which could also land on an owned map would very likely
  // show up.
  for (int round = 0; round < 10; ++round) {
    level->SetSuggestMap();
    EXPECT_EQ(level->IdMapSuggest_, 12);
  }
  EXPECT_TRUE(Shown("UI Root/_PnlSuggestMap"));
  EXPECT_EQ(Text("UI Root/_PnlSuggestMap/Window/Name"), "Mega Ramp");
  EXPECT_EQ(level->ImgMapSuggest_->Sprite(), "Sprites/Shop/Maps/Mega Ramp");
  ASSERT_NE(level->ThisMapSuggest, nullptr);
  EXPECT_EQ(level->ThisMapSuggest->ID, 12);

  Tap("UI Root/_PnlSuggestMap/Window/BtnPlay");
  ASSERT_EQ(ads.rewarded, std::vector<std::string>{"mapsuggest_reward"});
  ASSERT_TRUE(ads.Grant());
  EXPECT_FALSE(Shown("UI Root/_PnlSuggestMap"));
  EXPECT_EQ(PlayedMap(), 12);
  EXPECT_TRUE(run->_isTestMap);
  EXPECT_FALSE(Button(12)->IsUnlocked());

  owned.push_back(12);
  Func::_instance->SetMapUnLock(owned);
  // Clears the 12 left by the earlier rounds. A value still 0 after the call then proves that no
  // map was picked.
  level->IdMapSuggest_ = 0;
  level->SetSuggestMap();
  EXPECT_EQ(level->IdMapSuggest_, 0);
  EXPECT_FALSE(Shown("UI Root/_PnlSuggestMap"));
}

TEST_F(MapList, LaterClosesTheSuggestionAndResetsTheCounters) {
  Open();
  level->SetSuggestMap();
  ASSERT_TRUE(Shown("UI Root/_PnlSuggestMap"));
  // Both counters get a value other than 0, so the checks below can tell a reset from counters
  // that were never raised.
  run->countSuggestEndGame = 4;
  run->countSuggestBackMenu = 3;
  Tap("UI Root/_PnlSuggestMap/Window/BtnLater");
  EXPECT_FALSE(Shown("UI Root/_PnlSuggestMap"));
  EXPECT_EQ(run->countSuggestEndGame, 0);
  EXPECT_EQ(run->countSuggestBackMenu, 0);
  EXPECT_TRUE(ads.rewarded.empty());
}

TEST_F(MapList, AStoredListWithUnknownOrBrokenIdsUnlocksOnlyRealMaps) {
  // Set up before the scene opens, because the stored list is read, and its warning written,
  // during the start.
  engine::LogCapture log;
  // Written before the scene starts, as an older version might have left it
  // (with the first-launch marker, so the first-launch set-up keeps it).
  engine::Prefs().SetString("New", "Choi Lan dau ne");
  // Mixes two real maps, 1 and 3, with a part that is no number and an ID outside the catalog. Map
  // 3 comes last, so the broken parts before it must not end the reading.
  engine::Prefs().SetString("MapUnLock", "1-x-99-3");
  Open();
  EXPECT_TRUE(Button(3)->IsUnlocked());
  EXPECT_FALSE(Button(3)->Lock->ActiveSelf());
  EXPECT_FALSE(Button(2)->IsUnlocked());
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "MapUnLock holds 99"));
  // The unknown ID must not create a button either: the list follows the catalog, not the stored
  // text.
  EXPECT_EQ(static_cast<int>(level->AllLevels_.size()), Func::_instance->AllMapCount_());
}

}  // namespace
}  // namespace menus_test
