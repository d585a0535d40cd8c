#pragma once
// The mediation ad controller: starts the ad network, starts the scene load
// once the network has told where the player is (and consent allows), loads
// and reloads the interstitial and the rewarded video (a failed load is
// retried after 2, 4, 8, 16, 32, then 64 seconds of game time), shows them
// when the service bridge asks, shows and hides the banner, reports every
// ad event to analytics and every paid impression to analytics and
// attribution, and starts the second network's controller.
//
// It reads and writes the bridge's runtime fields (resumeFromAds,
// IsBannerShowing, canShowBanner, lastTimeShowAd, onBannerState) through
// BridgeController::instance. Ad events arrive from the network on the main
// thread at the start of a frame.
//
// Guarantees the bridge relies on:
//   - an interstitial handed to ShowInterstitial ends in exactly one call of
//     its close callback: at once when none is ready, else after the end of
//     the frame in which it closed or failed to display, and also when this
//     controller is destroyed while it shows;
//   - a rewarded video calls its reward callback at most once, only when the
//     network reports the reward, and nothing when none is ready.
//
// Lifetime: lives on the bridge's object (kept across scene changes); the
// first one created publishes itself in `instance`, a later one stays idle.
// Ad unit ids are settings of the build ("ads.interstitialUnit",
// "ads.rewardedUnit", "ads.bannerUnit"). Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Tasks.h"
#include "engine/services/Ads.h"

namespace PeltoMobileAds {

class MaxController : public engine::Component, public engine::services::AdsListener {
 public:
  using Callback = std::function<void()>;
  static MaxController* instance;
  static void Describe(engine::FieldTable<MaxController>& t);

  MaxController();

  // Settings of the build; a format whose unit id is empty is not set up.
  std::string InterstitialAdUnitId, RewardedAdUnitId, BannerAdUnitId;
  std::string AoaAdUnitId, MrecAdUnitId;  // formats that are never set up
  bool isDebugger = false;

  bool initialized = false;
  bool isBannerAdsReady = false;
  int retryAttemptInter = 0, retryAttemptReward = 0;
  std::string placementInter, placementReward;
  Callback onIntersitialClose;
  Callback onRewardedComplete, onRewardedFaild;
  float lastTimeShowbanner = 0;  // game seconds
  float showBannerInterval = 10;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  bool IsInterstitialAvailable() const;
  bool IsRewardVideoAvailable() const;
  void ShowInterstitial(const std::string& placement, Callback onCloseEvent, bool isAoa = false);
  void ShowRewarded(const std::string& placement, Callback callbackEarn, Callback callbackFail);
  void ShowBanner();
  void HideBanner();
  void TryShowBanner();
  int GetHeightBanner() const { return 150; }
  void LoadInterstitial();
  void LoadRewardedAd();

  // An interstitial or a rewarded video of this network is on screen, or
  // its close has not finished.
  bool FullScreenAdUp() const { return interShowing_ || rewardedShowing_ || onIntersitialClose != nullptr; }

  // The wait before the next load after the k-th failure in a row: 2^min(6, k) s.
  static float RetryDelay(int failures);

  // Network events.
  void OnAdsInitialized(const engine::services::AdsInitInfo& info) override;
  void OnAdLoaded(engine::services::AdFormat format, const engine::services::ImpressionInfo& ad) override;
  void OnAdLoadFailed(engine::services::AdFormat format, const std::string& unit,
                      const engine::services::AdError& error) override;
  void OnAdDisplayed(engine::services::AdFormat format, const engine::services::ImpressionInfo& ad) override;
  void OnAdDisplayFailed(engine::services::AdFormat format, const engine::services::ImpressionInfo& ad,
                         const engine::services::AdError& error) override;
  void OnAdClicked(engine::services::AdFormat format, const engine::services::ImpressionInfo& ad) override;
  void OnAdHidden(engine::services::AdFormat format, const engine::services::ImpressionInfo& ad) override;
  void OnAdRewardReceived(const engine::services::ImpressionInfo& ad) override;
  void OnAdRevenuePaid(engine::services::AdFormat format,
                       const engine::services::ImpressionInfo& ad) override;

  // "error_code_" and the code's name, or its number when it has none.
  static std::string ErrorCode(const engine::services::AdError& error);

 private:
  void ScheduleLoad(engine::services::AdFormat format, int failures);
  engine::Task LoadAfter(engine::services::AdFormat format, float delay);
  void StartClosePath();
  engine::Task InterstitialClosePath();
  void RevenueReport(const engine::services::ImpressionInfo& ad);
  void SetResumeFromAds(bool value);

  std::shared_ptr<engine::services::AdsService> ads_;
  engine::TaskHandle retryInter_, retryReward_, closePath_;
  bool active_ = false;           // this is the instance, with a network
  bool interShowing_ = false;     // from the show until it closes or fails to display
  bool rewardedShowing_ = false;  // likewise for the rewarded video
};

}  // namespace PeltoMobileAds
