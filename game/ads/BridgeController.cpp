#include "game/ads/BridgeController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/RemoteConfig.h"

namespace Corvane::Bridge {

BridgeController* BridgeController::instance = nullptr;

void BridgeController::Describe(engine::FieldTable<BridgeController>& t) {
  t.Field("analytics", &BridgeController::analytics);
}

void BridgeController::Awake() {
  if (instance && instance != this) {
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  if (!gameObject().Parent()) world().DontDestroyOnLoad(&gameObject());
}

void BridgeController::Start() {
  if (instance != this) return;
  StartTask(StartUp(), "bridge-start-up");
}

void BridgeController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

std::string BridgeController::AppVersion() { return engine::settings::GetString("app.version", "1.0.0"); }

engine::Task BridgeController::StartUp() {
  amountOpen = engine::Prefs().GetInt("Amount_Open", 0) + 1;
  engine::Prefs().SetInt("Amount_Open", amountOpen);
  lastTimeShowAd = static_cast<float>(world().time().GameTime());
  lastTimeShowAdIngame = lastTimeShowAd;
  co_await engine::Until([] { return RemoteConfig::instance != nullptr; });
  co_await engine::Until([this] { return isCheckFirebase; });
  if (engine::Prefs().GetInt("IsFirstOpen", 0) == 0) {
    SetPropertyLevel("1");
    SetPropertyAppVersion();
    engine::Prefs().SetInt("IsFirstOpen", 1);
  }
  // Waiting for the game clock's start, and the test-mode gesture of the
  // first touch, come with the clock and the ad controllers.
}

// ---- Ad requests: no ad controller yet, so nothing is ever ready ----------

bool BridgeController::CheckStatusShowInter() const { return false; }

bool BridgeController::CheckTimeShowInter() const {
  return world().time().GameTime() - lastTimeShowAd >= TimeShowAds();
}

bool BridgeController::IsRewardReady() const { return false; }

void BridgeController::ShowInterstitial(const std::string& /*placement*/, Callback onClosed,
                                        bool /*skipCheckCappingTime*/) {
  if (onClosed) onClosed();
}

void BridgeController::ShowInterstitialAOA(const std::string& /*placement*/, Callback onClosed,
                                           bool /*alwayShowInters*/) {
  if (onClosed) onClosed();
}

void BridgeController::ShowInterIdle() {}

void BridgeController::ShowRewarded(const std::string& /*placement*/, Callback /*onRewarded*/,
                                    Callback /*onFailed*/) {
  resumeFromAds = false;
  engine::Log::Info("Ad Reward not ready");
}

void BridgeController::ShowBanner() { canShowBanner = true; }

void BridgeController::HideBanner() {
  canShowBanner = false;
  IsBannerShowing = false;
  onBannerState.Emit(false, -1);
  engine::Log::Info("=====Banner Hide success!=====");
}

void BridgeController::ShowNative() {
  if (ACTION_SHOW_NATIVE) ACTION_SHOW_NATIVE();
}

void BridgeController::HideNative() {
  if (ACTION_HIDE_NATIVE) ACTION_HIDE_NATIVE();
}

void BridgeController::LoadNative(int id) {
  if (ACTION_LOAD_NATIVE) ACTION_LOAD_NATIVE(id);
}

}  // namespace Corvane::Bridge

TW_REGISTER_COMPONENT_AS(Corvane::Bridge::BridgeController, "BridgeController")
