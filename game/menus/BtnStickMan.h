#pragma once
// One button of the character shop. Pressing an unlocked character makes it
// the selected one ("StickManCurrent"), rebuilds the figure and closes the
// shop; pressing any character shows it in the shop's preview. The selected
// character is previewed as soon as its button is filled.
//
// Scene fields (content keys): "ID", "_NameStick", "_SpriteStick", "_Lock",
// "_TxtCost", "_CostCoin", "_CostWatchVideo", "_Twa".
// Stored: "StickUnLock", "WatchVideoStickShop" + ID, "StickManCurrent".
// Main thread only.
#include <string>

#include "game/menus/ShopButton.h"

class BtnStickMan : public ShopButton {
 public:
  static constexpr float kButtonPictureHeight = 330;

  static void Describe(engine::FieldTable<BtnStickMan>& t);

  void SetStick(int id, const std::string& nameStick, const std::string& sprite, int costcoin,
                int costWatchVideo);
  // The press: an unlocked character is selected; every character is previewed.
  void SetClick();
  // Selects the character and rebuilds the figure, without the shop; a
  // locked character changes nothing.
  void ChangeStick();
  // Shows the button as unlocked.
  void HideUnLock() { HideLock(); }

  bool IsUnlocked() const override;
  void AppendToUnlockList() const override;
  int StoredVideos() const override;
  void StoreVideos(int count) const override;
  const char* RewardPlacement() const override { return "stickman_reward"; }
  void Press() override { SetClick(); }
  void Preview() override;

 protected:
  void AfterCoinPurchase() override;
  float PictureHeight() const override { return kButtonPictureHeight; }
};
