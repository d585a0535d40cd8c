#include "game/live/LiveHost.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/UIPanel.h"
#include "game/menus/MainMenuCTL.h"
#include "game/progress/Func.h"

namespace live_host {

namespace {
constexpr int kMaxCoin = 9999999;
}

void Click() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
}

int Balance() {
  Func* func = Func::_instance;
  if (!func) return 0;
  const float coin = func->Coin();
  if (!(coin >= 0)) return 0;
  return coin > kMaxCoin ? kMaxCoin : static_cast<int>(coin);
}

void PayCoins(int coins, float /*delay*/) {
  Func* func = Func::_instance;
  if (!func || coins <= 0) return;
  func->SetCoin(static_cast<float>(std::min(kMaxCoin, Balance() + std::min(coins, kMaxCoin))));
}

bool SpendCoins(int price) {
  Func* func = Func::_instance;
  if (!func || price < 0 || Balance() < price) return false;
  func->SetCoin(static_cast<float>(Balance() - price));
  return true;
}

void CoinShower(const engine::GameObject* /*from*/) {}

void CoinPanel(int /*amount*/) {}

std::string Text(std::string_view key) { return std::string(key); }

std::string Language() { return Func::_instance ? Func::_instance->Language() : "English"; }

void RewardedVideo(const std::string& placement, std::function<void()> onRewarded) {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->RewardAds(placement, std::move(onRewarded), nullptr);
}

engine::Color DisabledTint() { return {1, 1, 1, 100.f / 255.f}; }

void SmoothFill(engine::ui::UIPanel* panel, float fraction, int width) {
  if (!panel) return;
  const float w = static_cast<float>(width);
  panel->clipOffset.x = std::min(fraction * w, w) - w;
}

void ShowMainMenuIfHaveDaily(bool /*havedailybonus*/) {}

}  // namespace live_host
