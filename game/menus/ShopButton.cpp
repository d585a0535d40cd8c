/*
 * Fills a shop item's button and carries out its two ways of unlocking, by coins or by rewarded
 * videos. Filling sets the picture, name and prices according to the unlock list, and seeds the
 * video count that the purchase code later reads and lowers. Both purchase paths check the unlock
 * list first and end in the same unlock step, which stores the ID before pressing the button. What
 * is stored and what a press means come from the subclass.
 */
#include "game/menus/ShopButton.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"

namespace {

void ClickSound() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
}

}  // namespace

engine::ui::TweenAlpha* ShopButton::FadeTween() {
  if (engine::ui::TweenAlpha* t = Twa_.Get()) return t;
  return gameObject().GetComponent<engine::ui::TweenAlpha>();
}

void ShopButton::Fill(int id, const std::string& sprite, const std::string& name, int costCoin,
                      int costWatchVideo, bool storePricesWhenUnlocked) {
  Sprite_ = sprite;
  ID = id;
  Name = name;
  if (auto* img = Img_.Get()) LevelCTL::ShowPicture(img, sprite, name);
  if (auto* img = Img_.Get(); img && !sprite.empty()) {
    // Width is scaled before height is overwritten, because the ratio needs the old height; the
    // checks also avoid dividing by zero.
    if (const float h = PictureHeight(); h > 0 && img->size.y > 0) {
      img->size.x *= h / img->size.y;
      img->size.y = h;
    }
    // One factor serves both axes, so the aspect holds. A 150x100 picture in a 120x60 box gets 0.8
    // from the width; 100 * 0.8 = 80 is still too tall, so 0.6 gives 90x60.
    float fit = 1;
    if (PictureMax_.x > 0 && img->size.x > PictureMax_.x) fit = PictureMax_.x / img->size.x;
    if (PictureMax_.y > 0 && img->size.y * fit > PictureMax_.y) fit = PictureMax_.y / img->size.y;
    img->size = img->size * fit;
  }
  ShowName();
  if (auto* label = TxtCost_.Get()) label->SetText(std::to_string(costCoin));
  const bool unlocked = IsUnlocked();
  if (unlocked) HideLock();
  if (unlocked && !storePricesWhenUnlocked) return;  // an owned item's prices stay 0
  if (!unlocked)
    if (auto* img = Img_.Get()) img->color = {0, 0, 0, kLockedAlpha};
  CostCoin_ = costCoin;
  SeedVideos(costWatchVideo);
}

void ShopButton::ShowName() { LevelCTL::SetFittedText(TxtName_.Get(), LevelCTL::ItemName(Name), nameFont_); }

void ShopButton::SeedVideos(int catalogVideos) {
  // A stored count above 0 wins over the catalog: with 3 in the catalog and 2 stored, 2 remain.
  if (catalogVideos != 0 && StoredVideos() == 0) StoreVideos(catalogVideos);
  CostWatchVideo_ = StoredVideos();
}

void ShopButton::HideLock() {
  if (auto* lock = Lock_.Get()) lock->SetActive(false);
  if (auto* img = Img_.Get()) img->color = engine::Color::White();
}

void ShopButton::BuyCoins() {
  MainMenuCTL* menu = MainMenuCTL::_instance;
  if (!menu) return;
  if (IsUnlocked()) return;  // a second tap must not pay twice
  if (MainMenuCTL::StoredCoin() < CostCoin_) return;
  const int price = CostCoin_;
  menu->SetCoin(price, 0);
  UnLockClick();
  Preview();
  ClickSound();
  AfterCoinPurchase();
}

void ShopButton::BuyWatchAds() {
  MainMenuCTL* menu = MainMenuCTL::_instance;
  if (!menu) return;
  if (IsUnlocked()) return;
  if (CostWatchVideo_ <= 0) {
    // "Ads" 0: the item is not sold for videos (its control is hidden).
    engine::Log::Warning(engine::Cat(Name, " (", ID, ") cannot be unlocked with videos"));
    return;
  }
  // The video may end after this button is gone, so the callback holds a Ref and checks it.
  engine::Ref<ShopButton> self(this);
  menu->RewardAds(RewardPlacement(), [self] {
    ShopButton* b = self.Get();
    if (!b || b->IsUnlocked()) return;  // bought some other way while the video played
    b->CostWatchVideo_ = std::max(0, b->CostWatchVideo_ - 1);
    // Stored after each video, so progress survives a partial unlock: 2 becomes 1 and stays
    // locked, the next makes 0 and unlocks.
    b->StoreVideos(b->CostWatchVideo_);
    if (b->CostWatchVideo_ <= 0) b->UnLockClick();
    b->Preview();
  });
  ClickSound();
}

void ShopButton::UnLockClick() {
  // The ID must be in the list before Press(), which uses the item only when it is unlocked.
  AppendToUnlockList();
  if (auto* lock = Lock_.Get()) lock->SetActive(false);
  if (auto* img = Img_.Get()) img->color = engine::Color::White();
  Press();
}
