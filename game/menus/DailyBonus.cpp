/*
 * Shows one day of the login bonus and pays it out. SetDaily fills the tile and has to run before
 * the rest, since the tap and the payout use its day, type and gift. A tap only passes today's
 * claim to LevelCTL; GetGiftDaily does the granting. Coins are paid at once, while an item is
 * unlocked first and then shown by the Reveal task, which closes the panel when it ends.
 */
#include "game/menus/DailyBonus.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/UISprite.h"
#include "game/live/LiveHost.h"
#include "game/live/LiveItems.h"
#include "game/menus/LevelCTL.h"
#include "game/progress/Func.h"

namespace {

// Without the store the day is 0, which matches no tile numbered from 1, so nothing is highlighted
// or claimable.
int DailyCount() { return Func::_instance ? Func::_instance->DailyCount() : 0; }

// Finds the question mark by its place in the scene: the first child of the picture's parent. When
// that child is the picture itself the result is null, so callers can't hide the picture by
// mistake. Moving the mark behind the picture in the scene would break this.
engine::GameObject* FirstChildOfParent(const engine::ui::UISprite* picture) {
  if (!picture) return nullptr;
  engine::GameObject* parent = picture->gameObject().Parent();
  if (!parent || parent->Children().empty()) return nullptr;
  engine::GameObject* first = parent->Children().front().get();
  return first == &picture->gameObject() ? nullptr : first;
}

}  // namespace

void DailyBonus::Describe(engine::FieldTable<DailyBonus>& t) {
  t.Field("ID", &DailyBonus::ID)
      .Field("_TxtNameGift", &DailyBonus::TxtNameGift_)
      .Field("_ImgCoin", &DailyBonus::ImgCoin_)
      .Field("_ImgGiftKhac", &DailyBonus::ImgGiftKhac_)
      .Field("_TweenAlPhaIfDaily", &DailyBonus::TweenAlPhaIfDaily_);
}

void DailyBonus::SetDaily(int id, DailyType type, int coin, int idgift, const std::string& nameGift,
                          const std::string& spriteGift) {
  ID = id;
  _type = type;
  CoinGet = coin;
  IdGift = idgift;
  _nameGift = nameGift;
  SpriteGiftKhac = spriteGift;
  const bool today = ID == DailyCount();
  if (auto* tween = TweenAlPhaIfDaily_.Get()) {
    tween->gameObject().SetActive(today);
    tween->SetEnabled(today);
  }
  engine::ui::UILabel* label = TxtNameGift_.Get();
  engine::ui::UISprite* picture = ImgGiftKhac_.Get();
  if (type == DailyType::Coin) {
    if (auto* coinIcon = ImgCoin_.Get()) coinIcon->SetActive(true);
    if (picture) picture->gameObject().SetActive(false);
    if (engine::GameObject* mark = FirstChildOfParent(picture)) mark->SetActive(false);
    // Today's tile shows the amount, another one its day: 50 coins on day 3 read "50" and the word
    // for "Diamond" today, otherwise the word for "Day" and "3".
    if (label)
      label->SetText(today ? std::to_string(coin) + " " + live_host::Text("Diamond")
                           : live_host::Text("Day") + " " + std::to_string(ID));
    return;
  }
  if (auto* coinIcon = ImgCoin_.Get()) coinIcon->SetActive(false);
  if (!picture) return;
  picture->gameObject().SetActive(true);
  picture->SetSprite(spriteGift);
  // kRandomName is a placeholder that is replaced by translated text; a real gift name is shown as
  // given.
  if (nameGift == kRandomName) {
    if (label) label->SetText(live_host::Text("Random") + " ?");
  } else if (label) {
    label->SetText(nameGift);
  }
  // Tests the player's current day, not this tile's ID. The enlargement goes on the parent,
  // because the pulse tween scales the picture itself.
  if (DailyCount() < LevelCTL::kDays) {
    // The mystery gift: a bigger picture with its question mark pulsing.
    picture->MakePixelPerfect();
    if (engine::GameObject* parent = picture->gameObject().Parent())
      parent->transform().SetLocalScale({1.5f, 1.5f, 1});
    if (engine::GameObject* mark = FirstChildOfParent(picture)) {
      mark->SetActive(true);
      if (auto* pulse = picture->gameObject().GetComponent<engine::ui::TweenScale>())
        pulse->PlayFromStart(true);
    }
  }
}

void DailyBonus::GetDaily() {
  if (ID != DailyCount()) return;
  if (LevelCTL* level = LevelCTL::_instance) level->Recieve();
}

void DailyBonus::GetGiftDaily(int countBonus) {
  LevelCTL* level = LevelCTL::_instance;
  if (_type == DailyType::Coin) {
    // The same product is paid and shown: 50 coins with a bonus of 2 give 100.
    const int coins = countBonus * CoinGet;
    live_host::PayCoins(coins, 3);
    live_host::CoinPanel(coins);
    engine::Log::Info(engine::Cat("Daily bonus: day ", ID, " pays ", coins, " coins (x", countBonus, ")"));
    if (level) level->DelayUnactiveDaily(2);
    return;
  }
  // The item is granted before the animation starts, so an interrupted reveal doesn't cost the
  // player the gift.
  live_items::Unlock(_type, IdGift);
  engine::Log::Info(
      engine::Cat("Daily bonus: day ", ID, " unlocks ", live_items::TypeName(_type), " ", IdGift));
  // Two reveals at once would both write the picture's scale, angle and sprite.
  StopTask(revealTask);
  revealTask = StartTask(Reveal(), "daily-reveal");
}

engine::Task DailyBonus::Reveal() {
  engine::ui::UISprite* picture = ImgGiftKhac_.Get();
  // The picture may be destroyed during the wait, so the reference is kept and the pointer fetched
  // again afterwards.
  engine::Ref<engine::ui::UISprite> pictureRef(picture);
  if (picture)
    if (auto* spin = picture->gameObject().GetComponent<engine::ui::TweenRotation>())
      spin->PlayFromStart(true);
  co_await engine::RealSeconds(kRevealSpin);
  picture = pictureRef.Get();
  if (picture) {
    if (engine::GameObject* mark = FirstChildOfParent(picture)) {
      mark->SetActive(false);
      picture->transform().SetLocalScale({0.65f, 0.65f, 1});
      // The spin is switched off before the angle is reset; a running tween would turn the picture
      // again.
      if (auto* spin = picture->gameObject().GetComponent<engine::ui::TweenRotation>())
        spin->SetEnabled(false);
      picture->transform().SetLocalEulerAngles({0, 0, 0});
    }
    picture->gameObject().SetActive(true);
    // Looked up from type and id, because _nameGift may still hold the random placeholder.
    const std::string name = live_items::Name(_type, IdGift);
    if (auto* label = TxtNameGift_.Get()) label->SetText(name);
    picture->SetSprite(live_items::Picture(_type, name));
    picture->MakePixelPerfect();
    if (_type == DailyType::StickMan) {
      picture->transform().SetLocalScale({0.5f, 0.5f, 1});
    } else {
      // Measured after MakePixelPerfect has set the size. A 376 by 200 picture gets the scale 188
      // / 376 = 0.5 and shows at 188 by 100; one within the limit isn't scaled here.
      const float larger = std::max(picture->size.x, picture->size.y);
      if (larger > kMaxPicture) {
        const float s = kMaxPicture / larger;
        picture->transform().SetLocalScale({s, s, 1});
      }
    }
    picture->transform().SetLocalPosition({0, -28, 0});
  }
  co_await engine::RealSeconds(kRevealShow);
  // Reached even when the picture is gone, so the panel still closes.
  if (LevelCTL* level = LevelCTL::_instance) level->DelayUnactiveDaily(0);
}

TW_REGISTER_COMPONENT(DailyBonus)
TW_UI_MESSAGE(DailyBonus, GetDaily)
