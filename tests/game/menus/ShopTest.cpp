// The vehicle, prop and character shops over the shipped game scene and
// catalogs: what a fresh player owns, buying with coins and with videos (the
// remaining counts kept across a restart), the previews, unlocks from rewards,
// the vehicle suggestion, the quick switches and damaged stored values.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Resources.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/live/LiveItems.h"
#include "game/localization/LanguageCTL.h"
#include "game/menus/BtnLevel.h"
#include "game/menus/BtnProp.h"
#include "game/menus/BtnStickMan.h"
#include "game/menus/BtnVehicle.h"
#include "game/menus/LevelCTL.h"
#include "game/props/Map.h"
#include "game/props/PropHolder.h"
#include "game/ragdoll/StickMan.h"
#include "game/run/GamePlayCTL.h"
#include "game/vehicles/Vehicle.h"
#include "tests/game/menus/MenuFixture.h"

namespace menus_test {
namespace {

// Works the shipped menus by tapping scene paths, then compares what the buttons show with the
// owned lists in Func and the stored preferences. The table of shops lets one test body run over
// all three, with Kind picking the matching look-up in the fixture. A test calls OpenRun before it
// touches level or run, and changes coins or owned lists before it opens the shop that should
// react to them. Videos take two steps: a tap only records a request in ads, and Grant then
// delivers the reward. Restart keeps the stored values, so it is followed by OpenRun to read them
// back.
constexpr const char* kRun = "UI Root/_PnlUiGamePlay/";

enum class Kind { Vehicle, Prop, Character };

// The free ID also serves as the first ID of its catalog: vehicles and props count from 0,
// characters from 1. Tests derive a locked item from it by adding 2.
struct ShopInfo {
  Kind kind;
  const char* name;
  const char* panel;      // below the run screen
  const char* catalog;    // Func's record look-up
  const char* nameField;  // catalog name
  int free;               // what a new player owns
};

// The order matters, because tests take kShops[0] for vehicles, kShops[1] for props and kShops[2]
// for characters. A new kind of shop also needs a case in OpenShop, Item and Owned.
const ShopInfo kShops[] = {
    {Kind::Vehicle, "vehicles", "_PnlVehicle", "Data/VehicleShop", "NameVehicle", 0},
    {Kind::Prop, "props", "_PnlProp", "Data/Props", "Name", 0},
    {Kind::Character, "characters", "_PnlStickShop", "Data/StickShop", "NameDoll", 1},
};

// The two pointers are borrowed from the scene and stay null until OpenRun fills them. A button
// taken from them belongs to that scene too, so tests fetch buttons again after a Restart.
class Shops : public MenuScene {
 protected:
  // The game up to a run on the first map, with the run screen's set-up.
  void OpenRun() {
    OpenMenus();
    level = LevelCTL::_instance;
    run = GamePlayCTL::_instance;
    // A failed ASSERT leaves only this helper, not the test that called it. The calling test goes
    // on with whatever pointers were set.
    ASSERT_TRUE(level && run);
    ASSERT_TRUE(level->PlayMap(1));
    Frame();
  }
  // Opens a shop as the run screen does: the buttons, or a prop holder in
  // placement mode.
  void OpenShop(Kind kind) {
    switch (kind) {
      case Kind::Vehicle:
        Tap(std::string(kRun) + "_ButtonLeft/BtnVehicle");
        break;
      case Kind::Character:
        Tap(std::string(kRun) + "_ButtonLeft/BtnCharacter");
        break;
      case Kind::Prop:
        Tap(std::string(kRun) + "_ButtonProp");
        ASSERT_FALSE(run->PropHolder_.empty());
        // The first holder is used on purpose: the purchase test looks for the bought prop on
        // PropHolder_.front().
        run->GetPosiSetProp(run->PropHolder_.front());
        break;
    }
    Seconds(0.5);
  }
  // The three button types are returned through their common base, so shared tests can read the
  // name, lock and price without knowing the shop. The argument is a catalog ID, not a position in
  // the file, and the final null only serves a value outside the enum.
  ShopButton* Item(Kind kind, int id) {
    switch (kind) {
      case Kind::Vehicle:
        return level->VehicleButton(id);
      case Kind::Prop:
        return level->PropButton(id);
      case Kind::Character:
        return level->StickButton(id);
    }
    return nullptr;
  }
  // The order of the list counts as well as its content: a new item goes at the end, so buying
  // character 3 turns {1} into {1, 3}.
  std::vector<int> Owned(Kind kind) {
    switch (kind) {
      case Kind::Vehicle:
        return Func::_instance->VehicleUnLock();
      case Kind::Prop:
        return Func::_instance->PropUnLock();
      case Kind::Character:
        return Func::_instance->StickUnLock();
    }
    return {};
  }
  // For props and "BtnBuyCoin" this gives "UI
  // Root/_PnlUiGamePlay/_PnlProp/Window/Preview/BtnBuyCoin".
  std::string Preview(const ShopInfo& shop, const std::string& part) {
    return std::string(kRun) + shop.panel + "/Window/Preview/" + part;
  }
  void SetCoins(int coins) {
    // SetCoin takes the amount to subtract, so the difference is passed to land on an exact
    // balance. Going from 0 to 500 passes -500, and going from 500 to 499 passes 1.
    menu->SetCoin(MainMenuCTL::StoredCoin() - coins, 0);
    Seconds(1);
  }

  LevelCTL* level = nullptr;
  GamePlayCTL* run = nullptr;
};

// Starts from the catalog and finds each button by the record's ID, so the order of records in the
// file has no influence. A record without a button stops the test at once, because the button is
// dereferenced next.
TEST_F(Shops, AFreshPlayerOwnsOneItemOfEachShopAndEveryItemHasItsPicture) {
  OpenRun();
  const std::vector<std::pair<Kind, int>> sizes = {{Kind::Vehicle, Func::_instance->AllVehicleCount_()},
                                                   {Kind::Prop, Func::_instance->AllPropCount_()},
                                                   {Kind::Character, Func::_instance->AllStickShopCount_()}};
  for (const ShopInfo& shop : kShops) {
    SCOPED_TRACE(shop.name);
    auto catalog = Func::JsonData_(shop.catalog);
    ASSERT_TRUE(catalog);
    for (const auto& record : *catalog) {
      const int id = record["ID"].get<int>();
      ShopButton* b = Item(shop.kind, id);
      ASSERT_NE(b, nullptr) << id;
      const std::string name = record[shop.nameField].get<std::string>();
      EXPECT_EQ(b->Name, name);
      ASSERT_FALSE(b->Sprite_.empty()) << name;
      EXPECT_TRUE(engine::resources::Find(b->Sprite_, {".png"})) << b->Sprite_;
      const bool owned = id == shop.free;
      EXPECT_EQ(b->IsUnlocked(), owned) << name;
      EXPECT_EQ(b->Lock_->ActiveSelf(), !owned) << name;
      // A locked picture is tinted black at an alpha of 80/255, about 0.31, which leaves a faint
      // silhouette. White leaves the picture's own colours unchanged.
      EXPECT_EQ(b->Img_->color, owned ? engine::Color::White() : (engine::Color{0, 0, 0, 80.f / 255.f}))
          << name;
      // Prices are compared for locked items only. Nothing is asserted about the cost fields of an
      // item the player already owns.
      if (!owned) {
        EXPECT_EQ(b->CostCoin_, record["Coin"].get<int>()) << name;
        EXPECT_EQ(b->CostWatchVideo_, record["Ads"].get<int>()) << name;
        EXPECT_EQ(b->TxtCost_->Text(), std::to_string(record["Coin"].get<int>()));
      }
    }
  }
}

// Runs six cases, two for each shop: a balance equal to the price, and one coin less. The items
// are vehicle 2, prop 2 and character 3, each being the free ID plus 2.
TEST_F(Shops, ACoinPurchaseNeedsTheWholePriceAndThenUsesTheItem) {
  struct Case {
    const ShopInfo* shop;
    int id;
    int extra;
  };
  std::vector<Case> cases;
  for (const ShopInfo& shop : kShops)
    for (int extra : {0, -1}) cases.push_back({&shop, shop.free + 2, extra});
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shop->name) + (c.extra ? ", one coin short" : ", exactly enough"));
    if (!first) {
      // Stored values outlive a restart, so they are wiped before it. Otherwise the next case
      // would load the coins and items of the previous one. The recorded spends are cleared too,
      // since a later check expects exactly one.
      engine::Prefs().DeleteAll();
      ads.spends.clear();
      Restart();
    }
    first = false;
    OpenRun();
    ShopButton* item = Item(c.shop->kind, c.id);
    ASSERT_NE(item, nullptr);
    const int price = item->CostCoin_;
    // A price of 0 would make the short case ask for a balance of -1, so the price must be
    // positive for both cases to mean anything.
    ASSERT_GT(price, 0);
    SetCoins(price + c.extra);
    OpenShop(c.shop->kind);
    item->Press();  // previewed: the buy controls act on it
    ASSERT_TRUE(Shown(Preview(*c.shop, "BtnBuyCoin")));
    EXPECT_EQ(Text(Preview(*c.shop, "BtnBuyCoin/TxtCoin")), std::to_string(price));
    Tap(Preview(*c.shop, "BtnBuyCoin"));
    Seconds(1);
    const bool bought = c.extra == 0;
    EXPECT_EQ(item->IsUnlocked(), bought);
    // With a price of 300, exactly enough ends at 0, and one short stays at 299: a refused
    // purchase takes no part of the balance.
    EXPECT_EQ(MainMenuCTL::StoredCoin(), bought ? 0 : price - 1);
    EXPECT_EQ(Text("UI Root/CoinBar/Plate/TxtCoin"), std::to_string(MainMenuCTL::StoredCoin()));
    if (!bought) {
      EXPECT_EQ(Owned(c.shop->kind), std::vector<int>{c.shop->free});
      continue;
    }
    EXPECT_EQ(Owned(c.shop->kind), (std::vector<int>{c.shop->free, c.id}));
    EXPECT_FALSE(item->Lock_->ActiveSelf());
    // Bought items are used at once; the shop closes.
    switch (c.shop->kind) {
      case Kind::Vehicle:
        EXPECT_EQ(run->GetIdVehicle(), c.id);
        ASSERT_NE(run->CurrentVehicle_.Get(), nullptr);
        EXPECT_FALSE(Shown(std::string(kRun) + "_PnlVehicle"));
        break;
      case Kind::Prop:
        ASSERT_NE(run->PropHolder_.front()->PropCurrent_.Get(), nullptr) << "placed on the tapped holder";
        EXPECT_FALSE(Shown(std::string(kRun) + "_PnlProp"));
        break;
      case Kind::Character:
        // Two places have to agree after the purchase: the selected ID held by Func and the figure
        // standing in the run.
        EXPECT_EQ(Func::_instance->StickManCurrent(), c.id);
        ASSERT_NE(run->StickManCurrent_.Get(), nullptr);
        EXPECT_EQ(run->StickManCurrent_->ID, c.id);
        EXPECT_FALSE(Shown(std::string(kRun) + "_PnlStickShop"));
        // Only the character shop reports its spending, with the name shown.
        ASSERT_EQ(ads.spends.size(), 1u);
        EXPECT_EQ(ads.spends[0].amount, price);
        EXPECT_EQ(ads.spends[0].item, item->TxtName_->Text());
        break;
    }
    // The buy controls of an owned item are gone; a stray purchase pays nothing.
    item->Preview();
    EXPECT_FALSE(Shown(Preview(*c.shop, "BtnBuyCoin")));
    EXPECT_FALSE(Shown(Preview(*c.shop, "BtnBuyAds")));
    // The balance is raised to the full price again, so that a refusal can only come from the item
    // being owned and not from a lack of coins.
    SetCoins(price);
    item->BuyCoins();
    EXPECT_EQ(MainMenuCTL::StoredCoin(), price);
  }
}

// The stored number counts the videos still to watch, not those watched. It goes from 3 to 1 in
// the first session, is read back as 1 after the restart, and reaches 0 with the reward that
// unlocks the vehicle.
TEST_F(Shops, VideosUnlockAVehicleStepByStepAcrossARestart) {
  OpenRun();
  // The first vehicle that takes three videos.
  int id = -1;
  // The condition on id ends the loop at the first match. The check that follows fails both for
  // -1, when no vehicle takes three videos, and for 0, the item owned from the start.
  for (int v = 0; v < Func::_instance->AllVehicleCount_() && id < 0; ++v)
    if (Func::_instance->NodeVehicleShop(v)->value("Ads", 0) == 3) id = v;
  ASSERT_GT(id, 0);
  const std::string key = "WatchVideoStickVehicleShop" + std::to_string(id);
  EXPECT_EQ(engine::Prefs().GetInt(key, 0), 3) << "seeded when first shown locked";
  const ShopInfo& shop = kShops[0];
  OpenShop(Kind::Vehicle);
  // On a locked vehicle this call only previews it, which points the buy controls at this vehicle.
  // On an owned one the same call chooses it for the run, as the quick switch test shows.
  level->VehicleButton(id)->SetPoseString();
  EXPECT_EQ(Text(Preview(shop, "BtnBuyAds/TxtVideo")), "3 more videos");
  for (int video = 0; video < 2; ++video) {
    Tap(Preview(shop, "BtnBuyAds"));
    // The tap has only asked for a video at this point, and the count drops when the reward is
    // granted. Two rounds take it from 3 to 2 to 1, where the text changes to the singular.
    ASSERT_EQ(ads.rewarded.back(), "vehicle_reward");
    ASSERT_TRUE(ads.Grant());
  }
  EXPECT_EQ(engine::Prefs().GetInt(key, 0), 1);
  EXPECT_EQ(Text(Preview(shop, "BtnBuyAds/TxtVideo")), "1 more video");
  EXPECT_FALSE(level->VehicleButton(id)->IsUnlocked());
  Tap(Preview(shop, "BtnBuyAds"));
  EXPECT_EQ(engine::Prefs().GetInt(key, 0), 1) << "a video that never rewards changes nothing";
  // The unanswered request is dropped here, so that the Grant after the restart answers the
  // request made there.
  ads.pendingRewards.clear();

  Restart();
  OpenRun();
  // The stored remainder takes precedence over the catalog's 3. Seeding the count again at start
  // would lose the two videos already watched.
  EXPECT_EQ(level->VehicleButton(id)->CostWatchVideo_, 1);
  EXPECT_EQ(engine::Prefs().GetInt(key, 0), 1);
  OpenShop(Kind::Vehicle);
  level->VehicleButton(id)->SetPoseString();
  EXPECT_EQ(Text(Preview(shop, "BtnBuyAds/TxtVideo")), "1 more video");
  Tap(Preview(shop, "BtnBuyAds"));
  ASSERT_TRUE(ads.Grant());
  EXPECT_TRUE(level->VehicleButton(id)->IsUnlocked());
  EXPECT_EQ(engine::Prefs().GetInt(key, 0), 0);
  EXPECT_EQ(run->GetIdVehicle(), id) << "the last video unlocks and chooses it";
  EXPECT_EQ(MainMenuCTL::StoredCoin(), 0);
}

// Needs one locked vehicle of each sort. The search begins at 1 because vehicle 0 is already owned
// and would offer nothing to buy.
TEST_F(Shops, AnItemWithoutVideosShowsNoVideoControl) {
  OpenRun();
  int withVideos = -1, without = -1;
  for (int v = 1; v < Func::_instance->AllVehicleCount_(); ++v) {
    // This local name hides the fixture's ads inside the loop body. The later check of
    // ads.rewarded refers to the fixture again.
    const int ads = Func::_instance->NodeVehicleShop(v)->value("Ads", 0);
    if (ads > 0 && withVideos < 0) withVideos = v;
    if (ads == 0 && without < 0) without = v;
  }
  ASSERT_TRUE(withVideos > 0 && without > 0);
  OpenShop(Kind::Vehicle);
  const ShopInfo& shop = kShops[0];
  level->VehicleButton(withVideos)->SetPoseString();
  EXPECT_TRUE(Shown(Preview(shop, "BtnBuyAds")));
  // The shop stays open between the two previews, so this also proves that the video control shown
  // for the previous vehicle is taken away again.
  level->VehicleButton(without)->SetPoseString();
  EXPECT_FALSE(Shown(Preview(shop, "BtnBuyAds")));
  EXPECT_TRUE(Shown(Preview(shop, "BtnBuyCoin")));
  engine::LogCapture log;
  level->VehicleButton(without)->BuyWatchAds();  // a stray message: no free unlock for a video
  // The call goes straight to the button because the hidden control cannot be tapped. Neither a
  // video request nor an unlock may come of it.
  EXPECT_TRUE(ads.rewarded.empty());
  EXPECT_FALSE(level->VehicleButton(without)->IsUnlocked());
}

// A character that takes no videos has zero left to watch from the start. That zero must not be
// read as "all watched", so the character stays locked until its full price is paid.
TEST_F(Shops, ACharacterWithoutVideosStaysLockedOneCoinShortOfItsPrice) {
  OpenRun();
  int id = -1;
  // There is no early exit, so the last matching character is used. The default of -1 keeps a
  // record without "Ads" from passing as one with zero videos, and character 1 is skipped because
  // it is free.
  for (int c = 1; c <= Func::_instance->AllStickShopCount_(); ++c)
    if (Func::_instance->NodeStickShop(c)->value("Ads", -1) == 0 && c != 1) id = c;
  ASSERT_GT(id, 1);
  BtnStickMan* b = level->StickButton(id);
  SetCoins(b->CostCoin_ - 1);
  OpenShop(Kind::Character);
  b->SetClick();
  EXPECT_FALSE(Shown(Preview(kShops[2], "BtnBuyAds")));
  Tap(Preview(kShops[2], "BtnBuyCoin"));
  EXPECT_FALSE(b->IsUnlocked());
  EXPECT_EQ(MainMenuCTL::StoredCoin(), b->CostCoin_ - 1);
  EXPECT_EQ(Func::_instance->StickManCurrent(), 1);
}

TEST_F(Shops, OpeningTheShopPreviewsTheFirstLockedItem) {
  OpenRun();
  // Set before the shop opens, since the item to preview is picked on opening. With 0, 1 and 2
  // owned, the first locked prop is ID 3.
  Func::_instance->SetPropUnLock({0, 1, 2});
  OpenShop(Kind::Prop);
  const std::string third = Func::_instance->NodeProp(3)->value("Name", std::string());
  EXPECT_EQ(Text(Preview(kShops[1], "Name")), LevelCTL::ItemName(third));
  // The picture path is built from the raw catalog name, while the label shows the name after
  // LevelCTL::ItemName. Translating the path as well would find no picture.
  EXPECT_EQ(level->SpriteShowInShopProp_->Sprite(), "Sprites/Shop/Props/" + third);
  Tap(std::string(kRun) + "_PnlProp/Window/BtnClose");

  // Everything owned: nothing is previewed (the preview keeps what it showed).
  std::vector<int> all;
  for (int id = 0; id < Func::_instance->AllPropCount_(); ++id) all.push_back(id);
  Func::_instance->SetPropUnLock(all);
  // The label is emptied first so that it reveals any write: if an item were previewed, its name
  // would appear here.
  level->TxtNameProp_->SetText("");
  OpenShop(Kind::Prop);
  EXPECT_EQ(Text(Preview(kShops[1], "Name")), "");
}

// These unlock calls append without looking for the ID, so character 4 given twice is listed
// twice. Code that reads the owned list therefore has to cope with duplicates.
TEST_F(Shops, UnlocksFromRewardsAppendEvenTwiceChooseNothingAndRefuseUnknownItems) {
  OpenRun();
  level->UnLockStickShopWithID(4);
  level->UnLockStickShopWithID(4);
  EXPECT_EQ(Func::_instance->StickUnLock(), (std::vector<int>{1, 4, 4}));
  EXPECT_FALSE(level->StickButton(4)->Lock_->ActiveSelf());
  EXPECT_EQ(level->StickButton(4)->Img_->color, engine::Color::White());
  EXPECT_EQ(Func::_instance->StickManCurrent(), 1) << "the selected character does not change";
  // Unlike a purchase, an unlock leaves the run as it is: vehicle 5 becomes owned while the run
  // still has vehicle 0.
  level->UnLockVehicleWithID(5);
  EXPECT_EQ(run->GetIdVehicle(), 0) << "nothing is chosen";
  EXPECT_TRUE(level->VehicleButton(5)->IsUnlocked());

  engine::LogCapture log;
  // The three IDs each miss their catalog in another way: 99 lies past the last vehicle, -3 is
  // negative, and 0 is below the first character, whose ID is 1. Each refusal writes one warning,
  // and the capture starts after the valid unlocks so that only these are counted.
  level->UnLockVehicleWithID(99);
  level->UnLockPropWithID(-3);
  level->UnLockStickShopWithID(0);
  EXPECT_EQ(Func::_instance->VehicleUnLock(), (std::vector<int>{0, 5}));
  EXPECT_EQ(Func::_instance->PropUnLock(), std::vector<int>{0});
  EXPECT_EQ(Func::_instance->StickUnLock(), (std::vector<int>{1, 4, 4}));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
}

// An item won from the daily bonus or the spin drops its card's lock at once,
// in the map list and in every shop; one already owned is not added again.
TEST_F(Shops, ItemsWonAsRewardsShowUnlockedAtOnce) {
  OpenRun();
  ASSERT_TRUE(level->LevelButton(4) && level->VehicleButton(5) && level->PropButton(3) &&
              level->StickButton(4));
  // The locks are checked while still closed, so that the later checks prove a change and not a
  // lock that was never there.
  ASSERT_TRUE(level->LevelButton(4)->Lock->ActiveSelf());
  ASSERT_TRUE(level->VehicleButton(5)->Lock_->ActiveSelf());
  EXPECT_TRUE(live_items::Unlock(DailyType::Map, 4));
  EXPECT_TRUE(live_items::Unlock(DailyType::Vehicle, 5));
  EXPECT_TRUE(live_items::Unlock(DailyType::Prop, 3));
  EXPECT_TRUE(live_items::Unlock(DailyType::StickMan, 4));
  // Winning an owned character again still reports success, but the list stays {1, 4}. The direct
  // unlock calls on LevelCTL would have added a second 4.
  EXPECT_TRUE(live_items::Unlock(DailyType::StickMan, 4));
  EXPECT_FALSE(level->LevelButton(4)->Lock->ActiveSelf());
  EXPECT_FALSE(level->VehicleButton(5)->Lock_->ActiveSelf());
  EXPECT_FALSE(level->PropButton(3)->Lock_->ActiveSelf());
  EXPECT_FALSE(level->StickButton(4)->Lock_->ActiveSelf());
  EXPECT_EQ(Func::_instance->StickUnLock(), (std::vector<int>{1, 4})) << "owned once";
  EXPECT_EQ(Func::_instance->VehicleUnLock(), (std::vector<int>{0, 5}));
}

// A switch goes to the next ID and wraps from the last to the first. Each step is checked in the
// stored selection and, for characters, also in the figure in the run.
TEST_F(Shops, QuickSwitchesWrapAround) {
  OpenRun();
  std::vector<int> all;
  for (int id = 1; id <= Func::_instance->AllStickShopCount_(); ++id) all.push_back(id);
  Func::_instance->SetStickUnLock(all);
  const int last = Func::_instance->AllStickShopCount_();
  struct Case {
    int from, to;
  } cases[] = {{3, 4}, {last, 1}};
  for (const Case& c : cases) {
    Func::_instance->SetStickManCurrent(static_cast<float>(c.from));
    level->NextCharacter();
    EXPECT_EQ(Func::_instance->StickManCurrent(), c.to) << c.from;
    ASSERT_NE(run->StickManCurrent_.Get(), nullptr);
    EXPECT_EQ(run->StickManCurrent_->ID, c.to);
  }
  // A locked next character changes nothing.
  Func::_instance->SetStickUnLock({1, 2});
  Func::_instance->SetStickManCurrent(2);
  level->NextCharacter();
  EXPECT_EQ(Func::_instance->StickManCurrent(), 2);

  // Vehicles: from the last owned one back to the first.
  Func::_instance->SetVehicleUnLock({0, 1, 19});
  // Vehicle 19 is in the owned list, so this call chooses it instead of only previewing it.
  level->VehicleButton(19)->SetPoseString();
  EXPECT_EQ(run->GetIdVehicle(), 19);
  level->NextVehicle();
  EXPECT_EQ(run->GetIdVehicle(), 0);
  level->NextVehicle();
  EXPECT_EQ(run->GetIdVehicle(), 1);
}

// Follows a borrowed vehicle from the offer, through the video that grants it, to the replay that
// takes it back. Its button stays locked while it is in use, so it never counts as bought.
TEST_F(Shops, TheSuggestedVehicleIsRiddenForOneRunWithoutBeingBought) {
  OpenRun();
  level->SetSuggestReward();
  ASSERT_TRUE(Shown("UI Root/_PnlSuggestReward"));
  const int id = level->idReward;
  ASSERT_GT(id, 0);
  EXPECT_EQ(Text("UI Root/_PnlSuggestReward/Window/Name"), LevelCTL::ItemName(level->nameReward));
  Tap("UI Root/_PnlSuggestReward/Window/BtnPlay");
  ASSERT_EQ(ads.rewarded, std::vector<std::string>{"suggest_reward"});
  // A value other than 0 is set so that the reset by the reward can be seen.
  run->countSuggestReward = 2;
  ASSERT_TRUE(ads.Grant());
  EXPECT_FALSE(Shown("UI Root/_PnlSuggestReward"));
  EXPECT_EQ(run->GetIdVehicle(), id);
  ASSERT_NE(run->CurrentVehicle_.Get(), nullptr);
  EXPECT_EQ(run->countSuggestReward, 0);
  EXPECT_FALSE(level->VehicleButton(id)->IsUnlocked());

  // A character change before the launch keeps it.
  level->UnLockStickShopWithID(2);
  // Character 2 is unlocked first so that the change is to an owned character. Replacing the
  // figure must not drop the borrowed vehicle.
  level->StickButton(2)->ChangeStick();
  EXPECT_EQ(run->GetIdVehicle(), id);
  // The run with it, then a replay: back on foot.
  run->ClickForce();
  run->UnClick();
  ASSERT_TRUE(run->IsStartGame_);
  Seconds(0.5);
  run->RestartGame();
  EXPECT_EQ(run->GetIdVehicle(), 0);
  EXPECT_EQ(run->CurrentVehicle_.Get(), nullptr);

  // With every vehicle owned there is nothing to suggest.
  std::vector<int> all;
  for (int v = 0; v < Func::_instance->AllVehicleCount_(); ++v) all.push_back(v);
  Func::_instance->SetVehicleUnLock(all);
  // The field still holds the earlier suggestion. Clearing it makes a new pick visible, so staying
  // at 0 proves that none was made.
  level->idReward = 0;
  level->SetSuggestReward();
  EXPECT_EQ(level->idReward, 0);
  EXPECT_FALSE(Shown("UI Root/_PnlSuggestReward"));
}

TEST_F(Shops, DamagedStoredValuesGiveSafeResults) {
  // This is the mark that the first-launch set-up leaves behind. It is stored beforehand so that
  // the game treats the damaged values as existing progress.
  engine::Prefs().SetString("New", "Choi Lan dau ne");
  // The list is separated by dashes. Here 0 is a valid ID, 77 is in no catalog record and "bad" is
  // no number, so only vehicle 0 may end up owned.
  engine::Prefs().SetString("VehicleUnLock", "0-77-bad");
  engine::Prefs().SetInt("WatchVideoStickVehicleShop6", -4);
  // Capturing starts before the game opens, because the warnings are written while the stored
  // values are being read.
  engine::LogCapture log;
  OpenRun();
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "VehicleUnLock holds 77"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "WatchVideoStickVehicleShop6 holds -4"));
  const int catalogVideos = Func::_instance->NodeVehicleShop(6)->value("Ads", 0);
  EXPECT_EQ(level->VehicleButton(6)->CostWatchVideo_, catalogVideos) << "a negative count starts again";
  EXPECT_EQ(engine::Prefs().GetInt("WatchVideoStickVehicleShop6", 0), catalogVideos);
  for (int v = 1; v < Func::_instance->AllVehicleCount_(); ++v)
    EXPECT_FALSE(level->VehicleButton(v)->IsUnlocked()) << v;
}

// Names differ in length across the languages: after each switch every map
// and item name is shown in the new language and fits the plate it sits on
// (shrunk when needed, back to full size when it fits again).
TEST_F(Shops, EveryNameFollowsALanguageSwitchAndFitsItsPlate) {
  OpenRun();
  auto* language = Find("UI Root/_PnlSetting/Window/BtnLanguage")->GetComponent<LanguageCTL>();
  ASSERT_NE(language, nullptr);
  // The measured font size goes out through a reference because ASSERT needs a function that
  // returns nothing. The plate is the label's direct parent, so moving a label in the scene breaks
  // this look-up.
  auto check = [](engine::ui::UILabel* label, const std::string& name, float& fontSeen) {
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->Text(), LevelCTL::ItemName(name));
    const auto* plate = label->gameObject().Parent()->GetComponent<engine::ui::UISprite>();
    ASSERT_NE(plate, nullptr) << name;
    // The width is checked only above font size 12. At 12 or below, a long name may still be wider
    // than its plate.
    if (label->fontSize > 12) {
      // A plate 200 wide allows text up to 168.5: the width less 32, plus half a unit of
      // tolerance.
      EXPECT_LE(label->PrintedSize().x, plate->size.x - 32 + 0.5f) << name;
    }
    fontSeen = label->fontSize;
  };
  struct Label {
    engine::ui::UILabel* label;
    std::string name;
    float englishFont = 0, font = 0;
  };
  std::vector<Label> labels;
  for (int id = 0; id < Func::_instance->AllMapCount_(); ++id) {
    // The loop counts from 0 but map IDs start at 1, hence the added 1.
    BtnLevel* b = level->LevelButton(id + 1);
    ASSERT_NE(b, nullptr) << id + 1;
    labels.push_back({b->TxtNameLevel_.Get(), b->NameLevel_});
  }
  for (const ShopInfo& shop : kShops) {
    const auto catalog = Func::JsonData_(shop.catalog);
    ASSERT_TRUE(catalog) << shop.name;
    for (const auto& record : *catalog) {
      ShopButton* b = Item(shop.kind, record["ID"].get<int>());
      ASSERT_NE(b, nullptr) << shop.name;
      labels.push_back({b->TxtName_.Get(), b->Name});
    }
  }
  // These sizes are taken before any switch and compared when the loop returns to English. English
  // therefore has to stay last in the list, or a size shrunk for another language would go
  // unnoticed.
  for (Label& l : labels) l.englishFont = l.label->fontSize;
  int translated = 0;
  for (const std::string next : {"Russian", "German", "Spanish", "Indonesian", "English"}) {
    SCOPED_TRACE(next);
    language->ChangeLanguage(next);
    for (Label& l : labels) {
      check(l.label, l.name, l.font);
      // Counts the labels that differ from the raw catalog name. Without this count, a missing
      // translation table could pass every check by showing the raw names in all languages.
      if (next != "English" && l.label->Text() != l.name) ++translated;
      if (next == "English") {
        EXPECT_EQ(l.font, l.englishFont) << l.name << ": the font size comes back";
      }
    }
  }
  EXPECT_GT(translated, 0) << "no name was translated";
}

}  // namespace
}  // namespace menus_test
