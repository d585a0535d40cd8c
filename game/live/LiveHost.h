#pragma once
// What the live features (missions, achievements, spin, daily bonus) ask of
// the rest of the game, in one place: the click sound, coins and their
// effects, language texts, rewarded videos and the menu's shared colours.
// Each call reaches the controller that owns it (the menu controller, the
// language tables) and does nothing when that controller is missing.
// Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class UIPanel;
}

namespace live_host {

void Click();
// Credits `coins` (a reward, >= 0); the balance labels count `delay` real
// seconds later. The balance stays in 0..9999999.
void PayCoins(int coins, float delay);
// Spends `price` coins; false (nothing spent) when the balance is lower.
bool SpendCoins(int price);
int Balance();
// The coin shower from an interface object to the balance.
void CoinShower(const engine::GameObject* from);
// The "+N" coin panel.
void CoinPanel(int amount);
// The current language's text of `key` ("" when missing).
std::string Text(std::string_view key);
// The current language's name (rows rebuild their texts when it changes).
std::string Language();
// A rewarded video under `placement`; onRewarded runs once if it rewards.
void RewardedVideo(const std::string& placement, std::function<void()> onRewarded);
// Tint of a claim button that cannot be pressed.
engine::Color DisabledTint();
// Fills a clip-panel bar towards `fraction` of `width` over one second.
void SmoothFill(engine::ui::UIPanel* panel, float fraction, int width);
// The daily panel shows (main menu hidden) or is gone (main menu back).
void ShowMainMenuIfHaveDaily(bool havedailybonus);

}  // namespace live_host
