#include "game/menus/MenuServices.h"

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "game/ads/BridgeController.h"

namespace {

Corvane::Bridge::BridgeController* Bridge() { return Corvane::Bridge::BridgeController::instance; }

MenuServices*& Installed() {
  static MenuServices* installed = nullptr;
  return installed;
}

}  // namespace

MenuServices& MenuServices::Get() {
  static MenuServices defaults;
  MenuServices* installed = Installed();
  return installed ? *installed : defaults;
}

void MenuServices::SetForTests(MenuServices* services) { Installed() = services; }

// The bridge has no ad networks yet: it behaves as one with no ad ready.
void MenuServices::ShowInterstitial(const std::string& /*placement*/, std::function<void()> onClosed) {
  if (onClosed) onClosed();
}

void MenuServices::ShowRewarded(const std::string& placement, std::function<void()> /*onRewarded*/) {
  engine::Log::Info(engine::Cat("Ad Reward not ready (", placement, ")"));
}

bool MenuServices::ResumeFromAds() {
  auto* bridge = Bridge();
  return bridge && bridge->resumeFromAds;
}

void MenuServices::GameLoaded() {
  if (auto* bridge = Bridge()) bridge->isLoadGameSuccess = true;
}

// No store page in this build: the rating flow never starts, so nothing is paid.
void MenuServices::RateGame(std::function<void()> /*onRated*/) {
  engine::Log::Info("Rate: the store page is not available in this build");
}

void MenuServices::ShareGame() { engine::Log::Info("Share: the share sheet is not available in this build"); }

void MenuServices::ShowYoutube() {
  engine::Log::Info("Video channel: the browser link is not available in this build");
}

void MenuServices::ShowNative() {
  if (auto* bridge = Bridge()) bridge->ShowNative();
}

void MenuServices::HideNative() {
  if (auto* bridge = Bridge()) bridge->HideNative();
}

void MenuServices::LogEarnCurrency(const std::string& type, int amount, const std::string& source) {
  engine::Log::Info(engine::Cat("Earn currency: ", type, " ", amount, " from ", source));
}

void MenuServices::SetUserProperty(const std::string& name, const std::string& value) {
  engine::Log::Info(engine::Cat("User property ", name, " = ", value));
}

bool MenuServices::IsRewardRateGame() { return engine::Prefs().GetInt("IsRewardRateGame", 0) == 1; }

bool MenuServices::IsFirstLoginNewDay() { return false; }
