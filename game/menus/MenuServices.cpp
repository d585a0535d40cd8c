/*
 * Passes the menus' requests for ads, logging, user properties and stored flags on to the service
 * bridge. The bridge is looked up on every call, so it may appear or go away between calls;
 * without one, most requests do nothing, and some have a fallback of their own. Callers reach the
 * object through Get, which prefers an installed replacement to the built-in default. Rating,
 * sharing and the video channel only write to the log.
 */
#include "game/menus/MenuServices.h"

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "game/ads/BridgeController.h"
#include "game/timeservice/MyTime.h"

namespace {

Corvane::Bridge::BridgeController* Bridge() { return Corvane::Bridge::BridgeController::instance; }

// Returns a reference to the pointer, so SetForTests can assign through it. As a local static it
// is ready on first use, whatever order other files' globals are set up in.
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

// The pointer is not owned: the object must outlive its use here, and null brings the default
// back.
void MenuServices::SetForTests(MenuServices* services) { Installed() = services; }

// Without a bridge nothing can show: an interstitial closes at once, a
// rewarded video grants nothing.
void MenuServices::ShowInterstitial(const std::string& placement, std::function<void()> onClosed) {
  // Without a bridge onClosed runs before this call returns, so the caller's state must be ready
  // for it by then.
  if (auto* bridge = Bridge())
    bridge->ShowInterstitial(placement, std::move(onClosed), false);
  else if (onClosed)
    onClosed();
}

void MenuServices::ShowRewarded(const std::string& placement, std::function<void()> onRewarded) {
  if (auto* bridge = Bridge())
    bridge->ShowRewarded(placement, std::move(onRewarded), {});
  else
    engine::Log::Info(engine::Cat("Ad Reward not ready (", placement, "): no service bridge"));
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
  if (auto* bridge = Bridge()) bridge->LogEarnCurrency(type, amount, source);
}

void MenuServices::LogSpendCurrency(const std::string& type, int amount, const std::string& item) {
  if (auto* bridge = Bridge()) bridge->LogSpendCurrency(type, amount, item);
}

void MenuServices::LoadNative(int id) {
  if (auto* bridge = Bridge()) bridge->LoadNative(id);
}

bool MenuServices::IsShowAdsPlay() {
  auto* bridge = Bridge();
  // Without a bridge the stored preference decides; a missing key reads as 0, so the answer is
  // false.
  return bridge ? bridge->IsShowAdsPlay() : engine::Prefs().GetInt("ShowAdsPlay", 0) == 1;
}

void MenuServices::SetUserProperty(const std::string& name, const std::string& value) {
  if (auto* bridge = Bridge()) bridge->SetUserProperty(name, value);
}

bool MenuServices::IsRewardRateGame() {
  auto* bridge = Bridge();
  return bridge ? bridge->IsRewardRateGame() : engine::Prefs().GetInt("IsRewardRateGame", 0) == 1;
}

bool MenuServices::IsFirstLoginNewDay() {
  const MyTime* time = MyTime::instance;
  // False can also mean "not known yet": until the time service exists and has finished its start,
  // a new day is not reported.
  return time && time->isDoneStart && time->isFirstLoginNewDay;
}
