/*
 * Fills a prize cell from its slot record. SetData only stores the record, so DisplayUI has to
 * follow before the cell shows it. DisplayUI turns on either the coin group or the item group and
 * fills just that one.
 */
#include "game/live/ChildSpin.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Texture.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/live/LiveHost.h"
#include "game/live/LiveItems.h"
#include "game/live/LiveWidgets.h"
#include "game/localization/GameLanguage.h"

void ChildSpin::Describe(engine::FieldTable<ChildSpin>& t) {
  t.Field("_TweenAlpha", &ChildSpin::TweenAlpha_)
      .Field("_GroupSpecial", &ChildSpin::GroupSpecial_)
      .Field("_TxtName", &ChildSpin::TxtName_)
      .Field("_ImgItem", &ChildSpin::ImgItem_)
      .Field("_GroupCoin", &ChildSpin::GroupCoin_)
      .Field("_TxtCoin", &ChildSpin::TxtCoin_)
      .Field("_ImgCoin", &ChildSpin::ImgCoin_);
}

// Each limit belongs to the step above it: 599 gives step 1, 600 gives step 2, and 10000 gives
// step 6, the largest. Anything below 600 is step 1.
int ChildSpin::CoinStep(int valueCoin) {
  if (valueCoin < 600) return 1;
  if (valueCoin < 1200) return 2;
  if (valueCoin < 3800) return 3;
  if (valueCoin < 6800) return 4;
  if (valueCoin < 10000) return 5;
  return 6;
}

// The scale drops at 10000, the same amount at which CoinStep reaches 6, so the two limits must
// move together.
float ChildSpin::CoinScale(int valueCoin) { return valueCoin >= 10000 ? 0.6f : 0.68f; }

void ChildSpin::DisplayUI() {
  const bool coin = data.dailyType == DailyType::Coin;
  live_widgets::SetShown(GroupSpecial_, !coin);
  live_widgets::SetShown(GroupCoin_, coin);
  if (coin) {
    live_widgets::SetText(TxtCoin_, std::to_string(data.valueCoin));
    if (auto* img = ImgCoin_.Get()) {
      img->SetSprite("Sprites/Live/diamond" + std::to_string(CoinStep(data.valueCoin)));
      const float s = CoinScale(data.valueCoin);
      img->transform().SetLocalScale({s, s, 1});
    }
    return;
  }
  // Item names are shown in the player's language where the tables have them.
  const bool translated = GameLanguage::gameTexts().Has(data.nameReward);
  live_widgets::SetText(TxtName_, translated ? live_host::Text(data.nameReward) : data.nameReward);
  if (auto* img = ImgItem_.Get()) {
    img->SetSprite(live_items::Picture(data.dailyType, data.nameReward));
    if (const engine::Texture* texture = img->GetTexture()) {
      float w = static_cast<float>(texture->Width());
      float h = static_cast<float>(texture->Height());
      const float larger = std::max(w, h);
      // Shrinks both sides by one factor to keep the proportions: a 440 x 110 picture becomes 220
      // x 55. Smaller pictures keep their own size and are not enlarged.
      if (larger > kMaxPicture) {
        w *= kMaxPicture / larger;
        h *= kMaxPicture / larger;
      }
      img->size = {w, h};
    }
  }
}

void ChildSpin::OnEnable() {
  if (auto* tween = TweenAlpha_.Get()) {
    tween->SetDelay(live_widgets::AppearDelay(gameObject()));
    tween->PlayFromStart(true);
  }
}

TW_REGISTER_COMPONENT(ChildSpin)
