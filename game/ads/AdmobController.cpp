/*
 * Answers ad requests with no ad, while keeping the waiting and callback order callers depend on.
 * App-open requests end one frame later as failed, and an interstitial's close callback also runs
 * a frame after the call. Initialization and pause handling act only on the published instance.
 * Showing an app-open ad and returning to the foreground both depend on state read from the
 * bridge.
 */
#include "game/ads/AdmobController.h"

#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/ads/BridgeController.h"
#include "game/ads/MaxController.h"
#include "game/analytics/RemoteConfig.h"
#include "game/device/ConnectInternetManager.h"

namespace PeltoMobileAds {

using Corvane::Bridge::BridgeController;

AdmobController* AdmobController::instance = nullptr;

void AdmobController::Describe(engine::FieldTable<AdmobController>& t) {
  t.Field("enableSandbox", &AdmobController::enableSandbox);
}

void AdmobController::Awake() {
  if (!instance) instance = this;
}

void AdmobController::OnDestroy() {
  if (instance == this) instance = nullptr;
  // Drops a close callback still waiting, so what it captured is released with the component.
  onIntersitialClose = nullptr;
}

void AdmobController::DebugLog(std::string_view text) {
  if (BridgeController::instance && BridgeController::instance->isDeviceTest()) engine::Log::Info(text);
}

void AdmobController::DebugLogError(std::string_view text) {
  if (BridgeController::instance && BridgeController::instance->isDeviceTest()) engine::Log::Error(text);
}

void AdmobController::InitializeAds() {
  if (instance != this || initialized) return;
  initialized = true;
  DebugLog("Second ad network: a stand-in with no fill; no app-open ad or fallback interstitial will show");
  RequestAndLoadAppOpenAd();
}

void AdmobController::RequestAndLoadAppOpenAd() {
  if (IsAppOpenAdAvailable()) return;
  DebugLog("Requesting App Open ad");
  isDoneRequest_ = false;
  // Stops the earlier request first, so its end can't mark this one done or count a second retry.
  StopTask(request_);
  request_ = StartTask(AppOpenRequest(), "app-open-request");
}

engine::Task AdmobController::AppOpenRequest() {
  co_await engine::NextFrame();
  isDoneRequest_ = true;
  failedToLoadAOA = true;
  ++currentRetryAppOpenAds;
  // Info, not error: a stand-in without fill is how this build is, not a fault.
  DebugLog("App open ad failed to load an ad with error : no fill");
}

void AdmobController::OnApplicationPause(bool paused) {
  if (instance != this) return;
  engine::Log::Info(paused ? "App State is Background" : "App State is Foreground");
  if (!paused) StartTask(ReturnToForeground(), "app-open-on-return");
}

engine::Task AdmobController::ReturnToForeground() {
  // The bridge's flags are read a frame after the return, so changes made during the resume frame
  // still count.
  co_await engine::NextFrame();
  BridgeController* bridge = BridgeController::instance;
  if (initialized && bridge && !bridge->resumeFromAds && bridge->isLoadGameSuccess)
    ShowAppOpenAd("backtogame_aoa");
}

void AdmobController::ShowAppOpenAd(const std::string& placement) {
  BridgeController* bridge = BridgeController::instance;
  auto* checker = Qeru::ConnectInternetManager::instance;
  // The placement is recorded and a request made only when remote config, the bridge's checks and
  // the online check all pass; otherwise the call changes nothing.
  if (!RemoteConfig::instance || !bridge || !bridge->isCheckFirebase || !bridge->CanShowAOA() || !checker ||
      !checker->isOnline)
    return;
  placementAOA = placement;
  // Never an ad to show, and none loaded that could still be fresh: ask again.
  RequestAndLoadAppOpenAd();
}

void AdmobController::ShowInterAds(const std::string& placement, Callback onClose, bool /*isAoa*/) {
  placementInter = placement;
  // If A is waiting when B is shown, B's callback runs inside this call and A's still runs on the
  // next frame. placementInter already names B by then.
  if (onIntersitialClose) {  // a close still on its way: this one closes at once
    if (onClose) onClose();
    return;
  }
  onIntersitialClose = std::move(onClose);
  engine::Log::Info("Interstitial ad is not ready yet.");
  closePath_ = StartTask(InterstitialClosePath(), "fallback-interstitial-close");
}

engine::Task AdmobController::InterstitialClosePath() {
  co_await engine::NextFrame();
  // The slot is emptied before the call, so a callback that shows another interstitial has it
  // queued instead of closed at once.
  if (Callback close = std::exchange(onIntersitialClose, nullptr)) close();
  co_await engine::NextFrame();
  LoadInterstitial();
  BridgeController* bridge = BridgeController::instance;
  MaxController* max = MaxController::instance;
  // Shown in frame N, the close runs in N+1 and this flag clears in N+2, so code running in
  // between still sees the return as coming from an ad. It stays set while the other controller
  // has a full-screen ad up, which keeps ReturnToForeground from asking for an app-open ad.
  if (bridge && !(max && max->FullScreenAdUp())) bridge->resumeFromAds = false;
}

}  // namespace PeltoMobileAds

TW_REGISTER_COMPONENT_AS(PeltoMobileAds::AdmobController, "AdmobController")
