#pragma once
// One button of the vehicle shop. Pressing an unlocked vehicle chooses it for
// the run (which closes the shop); pressing any vehicle shows it in the
// shop's preview, where a locked one offers its coin price and, when its
// catalog record has "Ads" above 0, its remaining rewarded videos.
//
// Scene fields (content keys): "ID", "nameVehicle", "_TxtNameVehicle",
// "_ImgVehicle", "_Lock", "_TxtCost", "_CostCoin", "_CostWatchVideo", "_Twa".
// Stored: "VehicleUnLock", "WatchVideoStickVehicleShop" + ID. Main thread only.
#include <string>

#include "game/menus/ShopButton.h"

class BtnVehicle : public ShopButton {
 public:
  static void Describe(engine::FieldTable<BtnVehicle>& t);

  // Fills the button from its catalog record.
  void SetBtnVehicle(int id, const std::string& sprite, const std::string& name, int costcoin,
                     int costWatchVideo);
  // The press: an unlocked vehicle is chosen for the run; every vehicle is previewed.
  void SetPoseString();

  bool IsUnlocked() const override;
  void AppendToUnlockList() const override;
  int StoredVideos() const override;
  void StoreVideos(int count) const override;
  const char* RewardPlacement() const override { return "vehicle_reward"; }
  void Press() override { SetPoseString(); }
  void Preview() override;
};
