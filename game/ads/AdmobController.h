#pragma once
// The second ad network's controller (app-open ads, the fallback
// interstitial, a collapsible banner). That network is not built yet, so
// this is a stand-in that behaves as the controller of a network with no
// fill: no load ever brings an ad (each app-open request is over at the next
// frame, without an ad), so
//   - the bridge never finds a fallback interstitial (`interstitialAd` stays
//     false) and ShowInterAds still calls its close callback, after the end
//     of the frame, as the real one does when it has nothing;
//   - the loading screen's app-open step sees its request done and shows
//     nothing;
//   - no banner view exists, so the banner calls do nothing.
// The return to the foreground asks for the "backtogame_aoa" app-open ad
// (which finds none) only once initialised, when the app did not leave
// because of an ad (the bridge's resumeFromAds) and once the main menu has
// started (isLoadGameSuccess).
// Nothing is reported to analytics: no network answered.
//
// Publishes itself in `instance` when created (the first one); lives on the
// bridge's object. Main thread only.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Tasks.h"

namespace PeltoMobileAds {

class AdmobController : public engine::Component {
 public:
  using Callback = std::function<void()>;
  static AdmobController* instance;
  static void Describe(engine::FieldTable<AdmobController>& t);

  bool enableSandbox = false;
  bool initialized = false;
  bool isShowingAppOpenAd = false;
  bool failedToLoadAOA = false;
  int currentRetryAppOpenAds = 0;
  std::string placementAOA, placementInter;
  Callback onIntersitialClose;
  // A loaded interstitial is held (never, in this stand-in).
  bool interstitialAd = false;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // Called by the mediation controller's start.
  void InitializeAds();
  // The latest app-open request has finished (loaded or failed).
  bool isDoneRequest() const { return isDoneRequest_; }
  bool IsAppOpenAdAvailable() const { return false; }
  void ShowAppOpenAd(const std::string& placement);
  void RequestAndLoadAppOpenAd();
  void DestroyAppOpenAd() {}

  bool IsInterAdsReady() const { return interstitialAd; }
  void ShowInterAds(const std::string& placement, Callback onClose, bool isAoa = false);
  void LoadInterstitial() {}

  void LoadBanner() {}
  void ShowBanner() {}
  void HideBanner() {}
  bool IsBannerAdsReady() const { return false; }
  void destroyBanner() {}

  // Diagnostic lines, written only while the bridge's test mode is on.
  static void DebugLog(std::string_view text);
  static void DebugLogError(std::string_view text);

 private:
  engine::Task AppOpenRequest();
  engine::Task ReturnToForeground();
  engine::Task InterstitialClosePath();
  bool isDoneRequest_ = false;
  engine::TaskHandle request_, closePath_;
};

}  // namespace PeltoMobileAds
