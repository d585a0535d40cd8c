/*
 * Fills one prop button, answers its press and keeps its ownership and video count in Func's
 * store. SetBtnProp has to run first, because the press, the preview and the stored keys all use
 * the values it hands to Fill. Ownership is read from the stored list at each question rather than
 * cached, so an id added by AppendToUnlockList counts from the next press on.
 */
#include "game/menus/BtnProp.h"

#include <algorithm>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/UISprite.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"
#include "game/progress/Func.h"
#include "game/props/Prop.h"
#include "game/run/GamePlayCTL.h"

void BtnProp::Describe(engine::FieldTable<BtnProp>& t) {
  DescribeShared(t);
  t.Field("Id", &BtnProp::ID).Field("_TxtName", &BtnProp::TxtName_).Field("_ImgProp", &BtnProp::Img_);
}

void BtnProp::SetBtnProp(int id, const std::string& sprite, const std::string& name, int costcoin,
                         int costWatchVideo) {
  // Filled before the template check, so a prop with no template still gets its button.
  Fill(id, sprite, name, costcoin, costWatchVideo, false);
  // The prop is built when the player first places it, not for every button of the shop.
  const std::string path = "Props/" + name;
  // The reference is emptied so that a refilled button can't keep the previous prop; Click then
  // takes its null branch.
  if (!engine::resources::Find(path, {".json"})) {
    engine::Log::Error(engine::Cat("Template '", engine::LogValue(path), "' not found in content"));
    PropTemplate_ = {};
    return;
  }
  PropTemplate_ = engine::TemplateRef<Prop>(
      path, [w = &world()](const std::string& p) { return engine::templates::Load(*w, p); });
}

void BtnProp::Click() {
  if (IsUnlocked()) {
    if (Prop* prop = PropTemplate_.Get()) {
      // Placing plays the click and closes the shop.
      if (GamePlayCTL::_instance) GamePlayCTL::_instance->CrePop_(prop);
    } else {
      // Prop 0 has no template to place, so only other ids are logged.
      if (ID != 0) engine::Log::Info("null Props");
      if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
    }
  } else if (MainMenuCTL::_instance) {
    MainMenuCTL::_instance->ClickButton();
  }
  Preview();
}

bool BtnProp::IsUnlocked() const {
  // Without the store only prop 0 counts as owned.
  if (!Func::_instance) return ID == 0;
  const std::vector<int> list = Func::_instance->PropUnLock();
  return std::find(list.begin(), list.end(), ID) != list.end();
}

void BtnProp::AppendToUnlockList() const {
  if (!Func::_instance) return;
  // The list is copied, extended and written back whole. An id already in it is added again, which
  // IsUnlocked tolerates because it stops at the first match.
  std::vector<int> list = Func::_instance->PropUnLock();
  list.push_back(ID);
  Func::_instance->SetPropUnLock(list);
}

int BtnProp::StoredVideos() const {
  return Func::_instance ? LevelCTL::SafeVideoCount(Func::_instance->GetWatchVideoPropShop(ID),
                                                    "WatchVideoStickPropShop", ID)
                         : 0;
}

void BtnProp::StoreVideos(int count) const {
  // Never stores a negative count: -1 becomes 0.
  if (Func::_instance) Func::_instance->SetWatchVideoPropShop(ID, std::max(0, count));
}

void BtnProp::Preview() {
  if (LevelCTL::_instance) LevelCTL::_instance->SetBuy(*this, CostCoin_, CostWatchVideo_, Sprite_, Name);
}

TW_REGISTER_COMPONENT(BtnProp)
TW_UI_MESSAGE(BtnProp, Click)
TW_UI_MESSAGE(BtnProp, BuyCoins)
TW_UI_MESSAGE(BtnProp, BuyWatchAds)
