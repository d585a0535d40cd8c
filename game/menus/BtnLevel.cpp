/*
 * Runs one map's entry in the level list: its name, price, best score and lock state, and the taps
 * that expand, buy, play or try it. SetLevel fills the entry; whether the map is owned is read
 * from Func's list each time, not kept here. The map's template is loaded only when a run first
 * needs it, and both kinds of run hand it to GamePlayCTL after the menu has been told to show the
 * game. Actions that wait for an ad hold a Ref to the entry and test it before use.
 */
#include "game/menus/BtnLevel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/UISprite.h"
#include "game/localization/GameLanguage.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"
#include "game/menus/MenuServices.h"
#include "game/progress/Func.h"
#include "game/props/Map.h"
#include "game/run/GamePlayCTL.h"

void BtnLevel::Describe(engine::FieldTable<BtnLevel>& t) {
  t.Field("ID", &BtnLevel::ID)
      .Field("_Cost", &BtnLevel::Cost_)
      .Field("_ThisMap", &BtnLevel::ThisMap_)
      .Field("_TxtNameLevel", &BtnLevel::TxtNameLevel_)
      .Field("_TxtNameLevel2", &BtnLevel::TxtNameLevel2_)
      .Field("_TxtCost", &BtnLevel::TxtCost_)
      .Field("_TxtBest", &BtnLevel::TxtBest_)
      .Field("_ImgMap", &BtnLevel::ImgMap_)
      .Field("Lock", &BtnLevel::Lock)
      .Field("objLock", &BtnLevel::objLock)
      .Field("_SpriteDot", &BtnLevel::SpriteDot_)
      .Field("_BtnStartMap", &BtnLevel::BtnStartMap_)
      .Field("_tweenScale", &BtnLevel::tweenScale_)
      .Field("_Twa_BtnStartMap", &BtnLevel::Twa_BtnStartMap_)
      .Field("_GridBtnBuy", &BtnLevel::GridBtnBuy_)
      .Field("_ColorLocked", &BtnLevel::ColorLocked_)
      .Field("_ColorUnlocked", &BtnLevel::ColorUnlocked_);
}

namespace {

void ClickSound() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
}

}  // namespace

void BtnLevel::SetLevel(int id, const std::string& nameLevel, int cost, const std::string& sprite) {
  ID = id;
  NameLevel_ = nameLevel;
  // The entry may have held another map. Were triedLoad_ left true, ThisMap would return null for
  // the new map without trying to load it.
  ThisMap_ = nullptr;
  triedLoad_ = false;
  // The template itself is loaded when the map is first played.
  if (!engine::resources::Find("Level/" + nameLevel, {".json"}))
    engine::Log::Warning(engine::Cat("Map ", id, ": \"", nameLevel, "\" has no template under Level/"));
  ShowName();
  if (auto* label = TxtCost_.Get()) label->SetText(std::to_string(cost));
  Cost_ = cost;
  ShowBest();
  LevelCTL::ShowPicture(ImgMap_.Get(), sprite, nameLevel);
  if (IsUnlocked())
    Unlock();
  else if (auto* img = ImgMap_.Get())
    img->color = ColorLocked_;
  if (auto* grid = GridBtnBuy_.Get()) {
    grid->SetActive(true);
    if (auto* g = grid->GetComponent<engine::ui::UIGrid>()) g->SetEnabled(true);
  }
}

void BtnLevel::Unlock() {
  if (auto* o = Lock.Get()) o->SetActive(false);
  if (auto* o = objLock.Get()) o->SetActive(false);
  if (auto* img = ImgMap_.Get()) img->color = ColorUnlocked_;
  if (auto* dot = SpriteDot_.Get()) dot->SetSprite(LevelCTL::kSpriteUnlockedDot);
}

// While there is no Func instance the map counts as locked, so Click refuses to play it.
bool BtnLevel::IsUnlocked() const {
  if (!Func::_instance) return false;
  const std::vector<int> list = Func::_instance->MapUnLock();
  return std::find(list.begin(), list.end(), ID) != list.end();
}

Map* BtnLevel::ThisMap() {
  if (!ThisMap_ && !triedLoad_) {
    // Set before the load, so a load that gives null is not repeated on each call; later calls
    // return that null until SetLevel clears the flag.
    triedLoad_ = true;
    ThisMap_ = LevelCTL::LoadMapTemplate(ID, NameLevel_);
  }
  return ThisMap_;
}

void BtnLevel::ShowName() {
  const std::string shown = LevelCTL::ItemName(NameLevel_);
  LevelCTL::SetFittedText(TxtNameLevel_.Get(), shown, nameFont_);
  LevelCTL::SetFittedText(TxtNameLevel2_.Get(), shown, nameFont2_);
}

void BtnLevel::ShowBest() {
  engine::ui::UILabel* label = TxtBest_.Get();
  if (!label || !Func::_instance) return;
  label->SetText(GameLanguage::getText("Best") + " " + std::to_string(Func::_instance->GetBestScore(ID)));
}

bool BtnLevel::Expanded() const {
  const engine::ui::TweenScale* play = BtnStartMap_.Get();
  // The play control's own scale is the state: the entry counts as expanded once x is more than
  // 0.0001 away from zero, a margin for rounding. Without the control it is never expanded, so
  // each tap takes the opening branch of ClickShowMap.
  return play && std::fabs(play->gameObject().transform().LocalScale().x) > 1e-4f;
}

void BtnLevel::ClickShowMap() {
  engine::ui::TweenScale* play = BtnStartMap_.Get();
  // Tested before the tween starts, since the tween changes the very scale that Expanded reads. At
  // scale 0 the tap opens the entry and hides the second name and the best score; at scale 1 it
  // closes the entry and shows them again.
  if (!Expanded()) {
    if (play) play->PlayFromStart(true);
    if (auto* label = TxtNameLevel2_.Get()) label->gameObject().SetActive(false);
    if (auto* label = TxtBest_.Get()) label->gameObject().SetActive(false);
    if (LevelCTL::_instance) LevelCTL::_instance->ClickShowLevel(this);
  } else {
    if (play) play->PlayFromStart(false);
    if (auto* label = TxtNameLevel2_.Get()) label->gameObject().SetActive(true);
    if (auto* label = TxtBest_.Get()) label->gameObject().SetActive(true);
    // Cleared only while it still points at this entry; if another entry has become the current
    // one, closing this one must not drop it.
    if (LevelCTL::_instance && LevelCTL::_instance->BtnCurrentLevel_.Get() == this)
      LevelCTL::_instance->BtnCurrentLevel_ = nullptr;
  }
  ClickSound();
  if (LevelCTL::_instance) LevelCTL::_instance->CenterOn(*this);
}

void BtnLevel::Click() {
  ClickSound();
  if (!IsUnlocked()) {
    // The lock marks cover the play control; a tap that reaches it anyway
    // must not play a map the player has not bought.
    engine::Log::Warning(engine::Cat("Map ", ID, " is locked; it is not played"));
    return;
  }
  if (MenuServices::Get().IsShowAdsPlay() && MainMenuCTL::_instance) {
    // The entry may be destroyed while the ad runs, so the callback holds a Ref and does nothing
    // once that is empty. The return after the request matters: falling through would start the
    // run without waiting for the callback.
    engine::Ref<BtnLevel> self(this);
    MainMenuCTL::_instance->InterAds("playing", [self] {
      if (BtnLevel* b = self.Get()) b->PlayMap();
    });
    return;
  }
  PlayMap();
}

// The current level is set before the run is created, because the run reports that entry as its
// level. ThisMap loads the template here on the first play. The false marks a normal run; PlayTest
// passes true.
void BtnLevel::PlayMap() {
  MenuServices::Get().LoadNative(1);
  if (LevelCTL::_instance) LevelCTL::_instance->BtnCurrentLevel_ = this;
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ShowGamePlay();
  if (GamePlayCTL::_instance) GamePlayCTL::_instance->CreMap_(ThisMap(), false);
}

void BtnLevel::BuyUnLock() {
  MainMenuCTL* menu = MainMenuCTL::_instance;
  if (!menu || !Func::_instance) return;
  if (IsUnlocked()) return;  // a second tap must not pay twice
  // A balance equal to the price is enough: with a cost of 500, 500 coins buy the map and 499 do
  // not.
  if (MainMenuCTL::StoredCoin() < Cost_) return;
  menu->SetCoin(Cost_, 0);
  Unlock();
  // This is a local copy of the list, so the new ID counts only once SetMapUnLock has stored it.
  // That stored list is also what makes IsUnlocked stop a second purchase.
  std::vector<int> list = Func::_instance->MapUnLock();
  list.push_back(ID);
  Func::_instance->SetMapUnLock(list);
  ClickSound();
  MenuServices::Get().LogSpendCurrency("coin", Cost_, "level" + std::to_string(ID));
}

// Starts a trial run in return for a rewarded video. Unlike Click it does not ask whether the map
// is unlocked, and it leaves the unlock list and the coins alone, so the map is as locked
// afterwards as before. The run starts only from the callback.
void BtnLevel::PlayTest() {
  MainMenuCTL* menu = MainMenuCTL::_instance;
  if (!menu) return;
  engine::Ref<BtnLevel> self(this);
  menu->RewardAds("playtest_reward", [self] {
    BtnLevel* b = self.Get();
    if (!b) return;
    // The run reports this map as its level, as a normal play does.
    if (LevelCTL::_instance) LevelCTL::_instance->BtnCurrentLevel_ = b;
    if (MainMenuCTL::_instance) MainMenuCTL::_instance->ShowGamePlay();
    if (GamePlayCTL::_instance) GamePlayCTL::_instance->CreMap_(b->ThisMap(), true);
  });
  ClickSound();
}

void BtnLevel::AnimShowMap(float delay) {
  ShowBest();  // runs since the list was built may have raised it
  ShowName();  // the language may have changed
  if (engine::ui::TweenScale* tween = tweenScale_.Get()) {
    // Zero at once, so the entry does not show at full size while the delay runs. The tween's ends
    // and delay are set before the reset, so that the replay starts from them.
    gameObject().transform().SetLocalScale({0, 0, 0});
    tween->from = {0, 0, 0};
    tween->to = {1, 1, 1};
    tween->SetDelay(delay);
    tween->ResetToBeginning();
    tween->PlayForward();
  } else if (engine::ui::TweenAlpha* alpha = Twa_BtnStartMap_.Get()) {
    // Used only when the entry has no scale tween. A delay of 0.3 becomes 0.3 * 2 + 0.2 = 0.8, so
    // entries with larger delays fade in further apart than the delays passed in.
    alpha->SetDelay(delay * 2 + 0.2f);
    alpha->ResetToBeginning();
    alpha->PlayForward();
  }
}

TW_REGISTER_COMPONENT(BtnLevel)
TW_UI_MESSAGE(BtnLevel, ClickShowMap)
TW_UI_MESSAGE(BtnLevel, Click)
TW_UI_MESSAGE(BtnLevel, BuyUnLock)
TW_UI_MESSAGE(BtnLevel, PlayTest)
