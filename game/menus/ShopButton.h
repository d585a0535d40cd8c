#pragma once
// What the three item buttons of the shops (BtnVehicle, BtnProp,
// BtnStickMan) share: the item's ID and prices, its picture and name, the
// lock mark and the price label, and the fade-in tween. A locked item is
// unlocked by its coin price or by watching its remaining rewarded videos;
// the remaining count is kept per item in the progress store (seeded from the
// catalog the first time the item is shown locked, never below 0).
//
// Each subclass names its fields with its own content keys and knows its
// unlock list, its video counter and what using the item means.
// Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class UILabel;
class UISprite;
class TweenAlpha;
}  // namespace engine::ui

class ShopButton : public engine::Component {
 public:
  int ID = 0;
  int CostCoin_ = 0;                          // "_CostCoin": coin price (0 once unlocked)
  int CostWatchVideo_ = 0;                    // "_CostWatchVideo": rewarded videos still needed
  std::string Name;                           // the catalog name (picture and template key)
  std::string Sprite_;                        // the picture's content path; empty: none
  engine::Ref<engine::ui::UILabel> TxtName_;  // the name label
  engine::Ref<engine::ui::UISprite> Img_;     // the picture
  engine::Ref<engine::GameObject> Lock_;      // "_Lock"
  engine::Ref<engine::ui::UILabel> TxtCost_;  // "_TxtCost": the price on the button
  engine::Ref<engine::ui::TweenAlpha> Twa_;   // "_Twa": the fade-in (on the button when unset)
  // "_PictureMax": the picture is shrunk (keeping its aspect) to fit this box
  // of canvas units when it is larger; zero on an axis: no limit there.
  engine::Vec2 PictureMax_{};

  // The item is in its stored unlock list.
  virtual bool IsUnlocked() const = 0;
  // Appends the ID to the stored unlock list (even when it is there already).
  virtual void AppendToUnlockList() const = 0;
  // The stored remaining-video count; a count below 0 reads as 0 (logged).
  virtual int StoredVideos() const = 0;
  virtual void StoreVideos(int count) const = 0;
  // "vehicle_reward", "prop_reward", "stickman_reward".
  virtual const char* RewardPlacement() const = 0;
  // Pressing the button: use it when unlocked, and preview it.
  virtual void Press() = 0;
  // Shows it in its shop's preview.
  virtual void Preview() = 0;

  // ---- Controls (the button and its shop's preview buy controls) -----------
  // Buys with coins when the balance is enough; nothing otherwise.
  void BuyCoins();
  // Asks for one rewarded video; each granted video takes one off the count,
  // the last one unlocks and uses the item.
  void BuyWatchAds();
  // Unlocks (stores the ID), shows it unlocked and presses it.
  void UnLockClick();
  // Shows the button as unlocked: lock hidden, picture white and opaque.
  void HideLock();

  // Shows the name in the current language (shrunk to fit the button).
  void ShowName();

  // The fade-in tween (null when the button has none).
  engine::ui::TweenAlpha* FadeTween();

 protected:
  template <typename C>
  static void DescribeShared(engine::FieldTable<C>& t) {
    t.Field("_CostCoin", &ShopButton::CostCoin_)
        .Field("_CostWatchVideo", &ShopButton::CostWatchVideo_)
        .Field("_Lock", &ShopButton::Lock_)
        .Field("_TxtCost", &ShopButton::TxtCost_)
        .Field("_Twa", &ShopButton::Twa_)
        .Field("_PictureMax", &ShopButton::PictureMax_);
  }
  // Shared part of filling: picture, ID, name, price label; the lock and
  // tint by the unlock list. `storePricesWhenUnlocked`: the character shop
  // keeps the prices of an owned item too.
  void Fill(int id, const std::string& sprite, const std::string& name, int costCoin, int costWatchVideo,
            bool storePricesWhenUnlocked);
  // Seeds the stored remaining count from the catalog the first time the
  // locked item is shown, then reads it into CostWatchVideo_.
  void SeedVideos(int catalogVideos);
  // Extra after a coin purchase (the character shop reports the spending).
  virtual void AfterCoinPurchase() {}
  // The height the button shows its picture at (0: native size).
  virtual float PictureHeight() const { return 0; }

 private:
  float nameFont_ = 0;
};

// Tint of a locked item's picture: black at 80/255 (a faint silhouette).
inline constexpr float kLockedAlpha = 80.f / 255.f;
