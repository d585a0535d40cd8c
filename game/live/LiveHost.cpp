/*
 * Passes the live features' requests on to the menu controller and the language tables, so those
 * features don't depend on either directly. Coin payments, effects and sounds are dropped while no
 * MainMenuCTL exists. Rewarded videos, the disabled tint and bar fills have a fallback that works
 * without it.
 */
#include "game/live/LiveHost.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UIPanel.h"
#include "game/live/LiveWidgets.h"
#include "game/localization/GameLanguage.h"
#include "game/menus/MainMenuCTL.h"
#include "game/menus/MenuServices.h"

namespace live_host {

void Click() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
}

int Balance() { return MainMenuCTL::StoredCoin(); }

// SetCoin takes an amount to subtract, so a reward goes in negated: PayCoins(50, delay) calls
// SetCoin(-50, delay).
void PayCoins(int coins, float delay) {
  if (coins <= 0) return;
  if (MainMenuCTL* menu = MainMenuCTL::_instance) menu->SetCoin(-coins, delay);
}

bool SpendCoins(int price) {
  MainMenuCTL* menu = MainMenuCTL::_instance;
  // Everything is checked before the balance changes: 250 coins against a price of 300 returns
  // false. A price of 0 succeeds.
  if (!menu || price < 0 || Balance() < price) return false;
  menu->SetCoin(price, 0);
  return true;
}

void CoinShower(const engine::GameObject* from) {
  if (MainMenuCTL* menu = MainMenuCTL::_instance)
    menu->StartAnimCoin(live_widgets::PositionOf(from), false, {0, 0});
}

void CoinPanel(int amount) {
  if (MainMenuCTL* menu = MainMenuCTL::_instance) menu->ShowPnlCoin(amount);
}

std::string Text(std::string_view key) { return GameLanguage::getText(key); }

std::string Language() { return GameLanguage::CurrentLanguage(); }

void RewardedVideo(const std::string& placement, std::function<void()> onRewarded) {
  if (MainMenuCTL* menu = MainMenuCTL::_instance)
    menu->RewardAds(placement, std::move(onRewarded), nullptr);
  else
    MenuServices::Get().ShowRewarded(placement, std::move(onRewarded));
}

engine::Color DisabledTint() {
  return MainMenuCTL::_instance ? MainMenuCTL::_instance->alphaDisableButton
                                : engine::Color{1, 1, 1, 100.f / 255.f};
}

void SmoothFill(engine::ui::UIPanel* panel, float fraction, int width) {
  if (!panel) return;
  if (MainMenuCTL* menu = MainMenuCTL::_instance) {
    menu->SmoothProcess(panel, fraction, width);
  } else {
    const float w = static_cast<float>(width);
    // Without the menu the bar jumps instead of gliding: 0.25 of width 200 gives 50 - 200 = -150.
    panel->clipOffset.x = std::min(fraction * w, w) - w;
  }
}

void ShowMainMenuIfHaveDaily(bool havedailybonus) {
  if (MainMenuCTL* menu = MainMenuCTL::_instance) menu->ShowPnlMainMenuIfHaveDaily(havedailybonus);
}

}  // namespace live_host
