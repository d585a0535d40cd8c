/*
 * Fills one vehicle button, hands an owned vehicle to the run when pressed and keeps ownership and
 * video counts in Func's store. Unlike the character button it stores no current choice: id and
 * name go straight to GamePlayCTL. Each singleton is tested before use, so a scene without the run
 * or the menu still gets the preview.
 */
#include "game/menus/BtnVehicle.h"

#include <algorithm>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/UISprite.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"
#include "game/progress/Func.h"
#include "game/run/GamePlayCTL.h"

void BtnVehicle::Describe(engine::FieldTable<BtnVehicle>& t) {
  DescribeShared(t);
  // Name is bound as a scene field here, so a button can carry a name before SetBtnVehicle fills
  // it.
  t.Field("ID", &BtnVehicle::ID)
      .Field("nameVehicle", &BtnVehicle::Name)
      .Field("_TxtNameVehicle", &BtnVehicle::TxtName_)
      .Field("_ImgVehicle", &BtnVehicle::Img_);
}

void BtnVehicle::SetBtnVehicle(int id, const std::string& sprite, const std::string& name, int costcoin,
                               int costWatchVideo) {
  Fill(id, sprite, name, costcoin, costWatchVideo, false);
}

void BtnVehicle::SetPoseString() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
  if (IsUnlocked()) {
    engine::Log::Info(engine::Cat("ID Vehicle : ", ID));
    // Choosing closes the vehicle shop.
    if (GamePlayCTL::_instance) GamePlayCTL::_instance->SetPoseWhenSelectNewVehicle(ID, Name, false, true);
  }
  // Outside the ownership test on purpose: for a locked vehicle this is all the press does after
  // the click.
  Preview();
}

bool BtnVehicle::IsUnlocked() const {
  // Without the store only vehicle 0 counts as owned.
  if (!Func::_instance) return ID == 0;
  const std::vector<int> list = Func::_instance->VehicleUnLock();
  return std::find(list.begin(), list.end(), ID) != list.end();
}

void BtnVehicle::AppendToUnlockList() const {
  if (!Func::_instance) return;
  // Works on a copy, so the new id counts only once the whole list is written back.
  std::vector<int> list = Func::_instance->VehicleUnLock();
  list.push_back(ID);
  Func::_instance->SetVehicleUnLock(list);
}

int BtnVehicle::StoredVideos() const {
  return Func::_instance ? LevelCTL::SafeVideoCount(Func::_instance->GetWatchVideoVehicleShop(ID),
                                                    "WatchVideoStickVehicleShop", ID)
                         : 0;
}

void BtnVehicle::StoreVideos(int count) const {
  // The count is kept at 0 or above, so one decrement too many can't be stored as a negative
  // number.
  if (Func::_instance) Func::_instance->SetWatchVideoVehicleShop(ID, std::max(0, count));
}

void BtnVehicle::Preview() {
  if (LevelCTL::_instance) LevelCTL::_instance->SetBuy(*this, CostCoin_, CostWatchVideo_, Sprite_, Name);
}

TW_REGISTER_COMPONENT(BtnVehicle)
TW_UI_MESSAGE(BtnVehicle, SetPoseString)
TW_UI_MESSAGE(BtnVehicle, BuyCoins)
TW_UI_MESSAGE(BtnVehicle, BuyWatchAds)
