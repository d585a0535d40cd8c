#pragma once
// One button of the prop shop. Pressing an unlocked prop places it on the
// holder the player tapped (the run's prop placement); pressing any prop
// shows it in the shop's preview. The prop itself is the template
// "Props/<Name>"; prop 0 has none to place.
//
// Scene fields (content keys): "Id", "_TxtName", "_ImgProp", "_Lock",
// "_TxtCost", "_CostCoin", "_CostWatchVideo", "_Twa".
// Stored: "PropUnLock", "WatchVideoStickPropShop" + ID. Main thread only.
#include <string>

#include "engine/core/TemplateRef.h"
#include "game/menus/ShopButton.h"

class Prop;

class BtnProp : public ShopButton {
 public:
  engine::TemplateRef<Prop> PropTemplate_;  // "Props/<Name>", built when first placed

  static void Describe(engine::FieldTable<BtnProp>& t);

  void SetBtnProp(int id, const std::string& sprite, const std::string& name, int costcoin,
                  int costWatchVideo);
  // The press: an unlocked prop is placed; every prop is previewed.
  void Click();

  bool IsUnlocked() const override;
  void AppendToUnlockList() const override;
  int StoredVideos() const override;
  void StoreVideos(int count) const override;
  const char* RewardPlacement() const override { return "prop_reward"; }
  void Press() override { Click(); }
  void Preview() override;
};
