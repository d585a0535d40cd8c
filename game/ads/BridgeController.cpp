/*
 * Carries a launch from the first frame to the opening ad and banner, then routes ad requests to
 * the networks. StartUp counts the launch and watches the first touch; LoadScene, asked from
 * outside, leads to FinishLaunch when no loader is set. Both tasks wait for isCheckFirebase and
 * for RemoteConfig. Interstitial requests meet in ShowInterstitialFromAnyNetwork, except the idle
 * ad, which Update starts through ShowInterIdle. lastTimeShowAd drives the capping interval and
 * lastTimeShowAdIngame the idle rule; StartUp must stamp both before either means anything.
 */
#include "game/ads/BridgeController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/render/Input.h"
#include "engine/render/Renderer.h"
#include "engine/services/Services.h"
#include "engine/ui/UIMessage.h"
#include "game/ads/AdmobController.h"
#include "game/ads/MaxController.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/RemoteConfig.h"
#include "game/device/ConnectInternetManager.h"
#include "game/timeservice/MyTime.h"
#include "game/util/FPSDisplay.h"

namespace Corvane::Bridge {

using engine::Cat;
using engine::Log;
using PeltoMobileAds::AdmobController;
using PeltoMobileAds::MaxController;

BridgeController* BridgeController::instance = nullptr;

void BridgeController::Describe(engine::FieldTable<BridgeController>& t) {
  t.Field("analytics", &BridgeController::analytics)
      .Field("Max", &BridgeController::Max)
      .Field("Admob", &BridgeController::Admob);
}

// A duplicate leaves before it touches instance, so the first bridge stays published. Only a root
// object is marked to survive scene changes; under a parent, its lifetime is left to that parent.
void BridgeController::Awake() {
  if (instance && instance != this) {
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  if (!gameObject().Parent()) world().DontDestroyOnLoad(&gameObject());
}

// The test keeps a duplicate from running StartUp, which would count the same launch twice in
// "Amount_Open".
void BridgeController::Start() {
  if (instance != this) return;
  StartTask(StartUp(), "bridge-start-up");
}

// Only the published bridge clears the pointer, so the end of a duplicate leaves the first one
// reachable.
void BridgeController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

std::string BridgeController::AppVersion() { return engine::settings::GetString("app.version", "1.0.0"); }

// The owner is tested when the callback fires, not when it is wrapped. An empty fn gives an empty
// callback back, so that later tests such as `if (onClosed)` still see that there is nothing to
// run.
BridgeController::Callback BridgeController::WhileAlive(const engine::Component& owner, Callback fn) {
  if (!fn) return {};
  return [owner = engine::Ref<const engine::Component>(&owner), fn = std::move(fn)] {
    if (owner) fn();
  };
}

bool BridgeController::HasInternet() const {
  const engine::services::DeviceService* device = engine::services::Device();
  return device && device->InternetReachability() != engine::services::Reachability::NotReachable;
}

// The reference set on the scene object wins, and the published instance stands in when it is
// empty. The result can still be null, so callers test it.
MaxController* BridgeController::MaxCtl() const {
  if (MaxController* m = Max.Get()) return m;
  return MaxController::instance;
}

AdmobController* BridgeController::AdmobCtl() const {
  if (AdmobController* a = Admob.Get()) return a;
  return AdmobController::instance;
}

// ---------------------------------------------------------------- start-up

int BridgeController::CountUpperHalfTouches(const std::vector<engine::Vec2>& touches, int screenHeight) {
  int count = 0;
  // y grows downward, so height minus y is the distance from the bottom edge. With a height of
  // 1081 the limit is 540: a touch at y 540 lies 541 up and counts, one at y 541 lies 540 up and
  // does not.
  for (const engine::Vec2& t : touches)
    if (static_cast<float>(screenHeight) - t.y > static_cast<float>(screenHeight / 2)) ++count;
  return count;
}

engine::Task BridgeController::StartUp() {
  // Stored before the first wait, so the count does not depend on any service coming up.
  amountOpen = engine::Prefs().GetInt("Amount_Open", 0) + 1;
  engine::Prefs().SetInt("Amount_Open", amountOpen);
  // Starting both clocks here makes the capping interval run from launch: with the default of 20,
  // a capped interstitial asked for 5 seconds after this point is refused.
  lastTimeShowAd = static_cast<float>(world().time().GameTime());
  lastTimeShowAdIngame = lastTimeShowAd;
  co_await engine::Until([] { return RemoteConfig::instance != nullptr; });
  co_await engine::Until([this] { return isCheckFirebase; });
  // The flag is written only after the two properties were handed on, so a launch that ends during
  // the waits above tries again next time.
  if (engine::Prefs().GetInt("IsFirstOpen", 0) == 0) {
    SetPropertyLevel("1");
    SetPropertyAppVersion();
    engine::Prefs().SetInt("IsFirstOpen", 1);
  }
  co_await engine::Until([] { return MyTime::instance != nullptr; });
  // The instance is tested again inside the poll, because it may disappear between the two waits.
  co_await engine::Until([] { return MyTime::instance && MyTime::instance->isDoneStart; });
  co_await engine::Until([] {
    engine::Input* input = engine::Input::Current();
    return input && input->TouchCount() > 0;
  });
  // The developers' gesture: three fingers in the upper half at the first touch.
  std::vector<engine::Vec2> touches;
  if (engine::Input* input = engine::Input::Current())
    for (const engine::Touch& t : input->Touches()) touches.push_back(t.position);
  // Without a renderer the height is 0, and then no touch with a non-negative y counts as upper
  // half.
  const engine::Renderer* renderer = engine::Renderer::Current();
  const int height = renderer ? renderer->Height() : 0;
  // The field starts out true and ChangeTestMode inverts it, so it must be cleared first or the
  // gesture would switch the mode off.
  _isDeviceTest = false;
  // Exactly three touches are needed; a fourth finger in the upper half makes the gesture fail.
  if (CountUpperHalfTouches(touches, height) == 3) ChangeTestMode();
}

// The overlay is added the first time the mode goes on and only disabled when it goes off, so
// later switches reuse the same component.
void BridgeController::ChangeTestMode() {
  _isDeviceTest = !_isDeviceTest;
  auto* fps = gameObject().GetComponent<FPSDisplay>();
  if (_isDeviceTest) {
    if (fps)
      fps->SetEnabled(true);
    else
      gameObject().AddComponent<FPSDisplay>();
  } else if (fps) {
    fps->SetEnabled(false);
  }
  Log::Info(Cat("Test mode ", _isDeviceTest ? "on" : "off"));
}

void BridgeController::LoadScene() {
  if (sceneLoadRequested) {
    Log::Info("The game scene has already been asked for");
    return;
  }
  // Set before the loader runs, so an ask made from within sceneLoader is already ignored.
  sceneLoadRequested = true;
  // With a loader set, FinishLaunch does not run, and the opening ad and the banner are left to
  // the loading screen.
  if (sceneLoader) {
    sceneLoader();
    return;
  }
  StartTask(FinishLaunch(), "launch-finish");
}

engine::Task BridgeController::FinishLaunch() {
  // What the loading screen does once the scene has loaded, minus its bar:
  // the services first, then the opening ad, then the banner.
  co_await engine::Until([] {
    auto* checker = Qeru::ConnectInternetManager::instance;
    return checker && checker->ChecksDone() > 0;  // its first answer, online or not
  });
  co_await engine::Until([this] { return RemoteConfig::instance != nullptr && isCheckFirebase; });
  // Looked up again, since the checker may have gone during the second wait; a missing one counts
  // as offline.
  auto* checker = Qeru::ConnectInternetManager::instance;
  const bool online = checker && checker->isOnline;
  Log::Info(Cat("isOnline: ", online ? "True" : "False"));
  // Awaited, so the banner is asked for only after the opening ad was requested, skipped or timed
  // out. The banner request follows even when offline.
  co_await OpeningAdAtLaunch(online);
  ShowBanner();
  Log::Info("Active!");
}

engine::Task BridgeController::OpeningAdAtLaunch(bool online) {
  openingAdChecks = 0;
  const int opened = engine::Prefs().GetInt("Amount_Open", 0);
  // With the default threshold of 2, the first launch has a count of 1 and gets no opening ad; the
  // second has 2 and goes on.
  if (!online || opened < CountShowAOA()) co_return;
  Log::Info(Cat("Amount_Open : ", opened, "    ", CountShowAOA()));
  constexpr int kChecks = 600;
  // The interstitial choice takes precedence: when it is on, the app-open ad is not tried, not
  // even after a timeout.
  if (CanShowAOAInter()) {
    while (openingAdChecks < kChecks) {
      ++openingAdChecks;
      const bool ready = CheckStatusShowInter();
      if (ready) {
        // This path skips the capping test, which would otherwise refuse an ad so soon after
        // StartUp stamped lastTimeShowAd.
        ShowInterstitialAOA("inter_splash", nullptr, true);
        co_return;
      }
      co_await engine::GameSeconds(0.01);
    }
    Log::Info("TIME OUT!");
  } else if (CanShowAOA()) {
    while (openingAdChecks < kChecks) {
      ++openingAdChecks;
      AdmobController* second = AdmobCtl();
      const bool done = second && second->isDoneRequest();
      // The show request uses up a check too, so it needs one left. Ready at check 599, the ad is
      // requested and the count becomes 600; ready only at check 600, it is not requested and the
      // loop times out.
      if (done && openingAdChecks < kChecks) {
        ++openingAdChecks;  // the show request is a check of its own
        second->ShowAppOpenAd("opengame_aoa");
        // A fresh load started (no ad, the last one expired): wait for it.
        const bool reloading = !second->isDoneRequest();
        if (!reloading) co_return;
      }
      co_await engine::GameSeconds(0.01);
    }
    Log::Info("TIME OUT!");
  }
}

// ---------------------------------------------------------------- idle rule

void BridgeController::Update() {
  if (instance != this) return;
  // Both rules are stored preferences: read again only after a write, not
  // from the store every frame.
  if (const std::uint64_t n = engine::PrefChangeCount(); n != idleRulesSeen) {
    idleRulesSeen = n;
    idleAdsOn = CanShowAdsIngame();
    idleAdsEvery = TimeShowAdsIngame();
  }
  if (!idleAdsOn) return;
  const float now = static_cast<float>(world().time().GameTime());
  // A press or a release restarts the idle time, but a pointer merely held down does not.
  if (engine::Input* input = engine::Input::Current())
    if (input->PointerPressed() || input->PointerReleased()) lastTimeShowAdIngame = now;
  if (!isLoadGameSuccess) return;
  // Runs once, on the first frame after isLoadGameSuccess is seen, so that time spent loading does
  // not count as idle.
  if (!adsingame) {
    lastTimeShowAdIngame = now;
    adsingame = true;
  }
  // With the default of 40, a last release at second 100 brings the idle ad at second 140. The
  // stamp is set before the request, otherwise the next frame would ask again while the ad is
  // still coming up.
  if (now - lastTimeShowAdIngame >= idleAdsEvery) {
    lastTimeShowAdIngame = now;
    ShowInterIdle();
  }
}

void BridgeController::ShowInterIdle() {
  // The closure holds a reference that it tests, so a close arriving after the bridge is gone does
  // nothing. Stamping lastTimeShowAd also delays the capped interstitials: an idle ad closed at
  // second 140 holds them back until 160 by default.
  Callback closed = [self = engine::Ref<BridgeController>(this)] {
    if (BridgeController* b = self.Get()) {
      const float now = static_cast<float>(b->world().time().GameTime());
      b->lastTimeShowAdIngame = now;
      b->lastTimeShowAd = now;
    }
  };
  // The second network is asked without a readiness test here. With no controller at all the close
  // runs at once, which restarts the idle time.
  if (MaxController* max = MaxCtl(); max && max->IsInterstitialAvailable())
    max->ShowInterstitial("ingame_ads", std::move(closed));
  else if (AdmobController* second = AdmobCtl())
    second->ShowInterAds("ingame_ads", std::move(closed));
  else
    closed();
}

// ---------------------------------------------------------------- ad requests

bool BridgeController::CheckStatusShowInter() const {
  if (MaxController* max = MaxCtl(); max && max->IsInterstitialAvailable()) return true;
  AdmobController* second = AdmobCtl();
  return second && second->interstitialAd;
}

bool BridgeController::CheckTimeShowInter() const {
  // The limit itself passes: after a close at second 100 with the default 20, second 119 is
  // refused and second 120 accepted.
  return world().time().GameTime() - lastTimeShowAd >= TimeShowAds();
}

bool BridgeController::IsRewardReady() const {
  MaxController* max = MaxCtl();
  return max && max->IsRewardVideoAvailable();
}

void BridgeController::ShowInterstitial(const std::string& placement, Callback onClosed,
                                        bool skipCheckCappingTime) {
  // Skipping the capping also skips the readiness test, which the next method makes for itself, so
  // a request with no ad ready still ends in onClosed.
  const bool eligible = skipCheckCappingTime || (CheckStatusShowInter() && CheckTimeShowInter());
  if (eligible) {
    ShowInterstitialFromAnyNetwork(placement, std::move(onClosed));
  } else if (onClosed) {
    onClosed();
  }
}

void BridgeController::ShowInterstitialAOA(const std::string& placement, Callback onClosed,
                                           bool /*alwayShowInters*/) {
  ShowInterstitialFromAnyNetwork(placement, std::move(onClosed));
}

// Each branch that moves onClosed away returns at once, so the last line sees the callback only
// when nobody else has taken it.
void BridgeController::ShowInterstitialFromAnyNetwork(const std::string& placement, Callback onClosed) {
  if (MaxController* max = MaxCtl(); max && max->IsInterstitialAvailable()) {
    max->ShowInterstitial(placement, std::move(onClosed));
    return;
  }
  if (AdmobController* second = AdmobCtl(); second && second->interstitialAd) {
    second->ShowInterAds(placement, std::move(onClosed));
    return;
  }
  if (onClosed) onClosed();  // no network has one ready
}

// Both callbacks are handed to Max. Without Max neither runs, and resumeFromAds is cleared because
// no ad will cover the game.
void BridgeController::ShowRewarded(const std::string& placement, Callback onRewarded, Callback onFailed) {
  if (MaxController* max = MaxCtl()) {
    max->ShowRewarded(placement, std::move(onRewarded), std::move(onFailed));
    return;
  }
  resumeFromAds = false;
  Log::Info("Ad Reward not ready");
}

// canShowBanner records the wish even when there is no Max to carry it out.
void BridgeController::ShowBanner() {
  canShowBanner = true;
  if (MaxController* max = MaxCtl()) max->ShowBanner();
}

// Without Max the bridge clears IsBannerShowing itself. The signal goes out either way, even if no
// banner was up, so listeners must accept repeated hides.
void BridgeController::HideBanner() {
  canShowBanner = false;
  if (MaxController* max = MaxCtl())
    max->HideBanner();
  else
    IsBannerShowing = false;
  onBannerState.Emit(false, -1);
  Log::Info("=====Banner Hide success!=====");
}

void BridgeController::ShowNative() {
  // Calling an empty std::function throws, hence the test before each of the three hooks.
  if (ACTION_SHOW_NATIVE) ACTION_SHOW_NATIVE();
}

void BridgeController::HideNative() {
  if (ACTION_HIDE_NATIVE) ACTION_HIDE_NATIVE();
}

void BridgeController::LoadNative(int id) {
  if (ACTION_LOAD_NATIVE) ACTION_LOAD_NATIVE(id);
}

}  // namespace Corvane::Bridge

// Registered under the bare class name, without its namespace.
TW_REGISTER_COMPONENT_AS(Corvane::Bridge::BridgeController, "BridgeController")
TW_UI_MESSAGE(Corvane::Bridge::BridgeController, LoadScene)
