/*
 * Fills one character button, handles its press and keeps the chosen character in Func's store. A
 * press on an owned character goes through ChangeStick, which saves the choice and then has the
 * run rebuild the figure, before the shop view is updated. Both SetClick and ChangeStick check
 * ownership, since ChangeStick can also be called on its own.
 */
#include "game/menus/BtnStickMan.h"

#include <algorithm>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/UISprite.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"
#include "game/menus/MenuServices.h"
#include "game/progress/Func.h"
#include "game/run/GamePlayCTL.h"

void BtnStickMan::Describe(engine::FieldTable<BtnStickMan>& t) {
  DescribeShared(t);
  t.Field("ID", &BtnStickMan::ID)
      .Field("_NameStick", &BtnStickMan::TxtName_)
      .Field("_SpriteStick", &BtnStickMan::Img_);
}

void BtnStickMan::SetStick(int id, const std::string& nameStick, const std::string& sprite, int costcoin,
                           int costWatchVideo) {
  Fill(id, sprite, nameStick, costcoin, costWatchVideo, true);
  // The current character is stored as a float and cut to an int to compare with ID, so 3.0
  // matches button 3. Fill must come first, because it supplies what Preview passes on.
  if (Func::_instance && static_cast<int>(Func::_instance->StickManCurrent()) == ID) Preview();
}

void BtnStickMan::SetClick() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
  if (IsUnlocked()) {
    ChangeStick();
    if (GamePlayCTL::_instance) GamePlayCTL::_instance->ShowStickShop();
  }
  // Runs for locked characters too, which is how they reach the preview with their prices.
  Preview();
}

void BtnStickMan::ChangeStick() {
  if (!IsUnlocked() || !Func::_instance) return;
  // InstantiateStick is given no id, so the new choice is stored before it is called.
  Func::_instance->SetStickManCurrent(static_cast<float>(ID));
  if (GamePlayCTL::_instance) GamePlayCTL::_instance->InstantiateStick();
}

bool BtnStickMan::IsUnlocked() const {
  // Without the store character 1 is the owned one, not 0 as for props and vehicles.
  if (!Func::_instance) return ID == 1;
  const std::vector<int> list = Func::_instance->StickUnLock();
  return std::find(list.begin(), list.end(), ID) != list.end();
}

void BtnStickMan::AppendToUnlockList() const {
  if (!Func::_instance) return;
  std::vector<int> list = Func::_instance->StickUnLock();
  list.push_back(ID);
  Func::_instance->SetStickUnLock(list);
}

int BtnStickMan::StoredVideos() const {
  return Func::_instance ? LevelCTL::SafeVideoCount(Func::_instance->GetWatchVideoStickShop(ID),
                                                    "WatchVideoStickShop", ID)
                         : 0;
}

void BtnStickMan::StoreVideos(int count) const {
  if (Func::_instance) Func::_instance->SetWatchVideoStickShop(ID, std::max(0, count));
}

void BtnStickMan::Preview() {
  if (LevelCTL::_instance) LevelCTL::_instance->SetBuy(*this, CostCoin_, CostWatchVideo_, Sprite_, Name);
}

void BtnStickMan::AfterCoinPurchase() {
  // The text on the label is reported when there is a label; Name is the fallback.
  const engine::ui::UILabel* label = TxtName_.Get();
  MenuServices::Get().LogSpendCurrency("coin", CostCoin_, label ? label->Text() : Name);
}

TW_REGISTER_COMPONENT(BtnStickMan)
TW_UI_MESSAGE(BtnStickMan, SetClick)
TW_UI_MESSAGE(BtnStickMan, BuyCoins)
TW_UI_MESSAGE(BtnStickMan, BuyWatchAds)
