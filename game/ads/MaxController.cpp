/*
 * Runs the mediation network from its events: Start registers this object as the listener, and the
 * initialization event sets `initialized`, without which no load or availability check goes
 * through. From then on a full-screen ad goes round from load to show to close or failure, and its
 * end asks for the next load. The interstitial ends in a task that spans two frames, the rewarded
 * video inside the event itself. Update keeps trying the banner on a timer. The show flags and the
 * held close callback decide together when the bridge's resumeFromAds may be cleared, so their
 * order of change matters.
 */
#include "game/ads/MaxController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "game/ads/AdmobController.h"
#include "game/ads/BridgeController.h"
#include "game/analytics/AdjustManager.h"

namespace PeltoMobileAds {

using Corvane::Bridge::AdsEvent;
using Corvane::Bridge::BridgeController;
using engine::Cat;
using engine::Log;
namespace services = engine::services;
using services::AdFormat;

MaxController* MaxController::instance = nullptr;

void MaxController::Describe(engine::FieldTable<MaxController>& t) {
  t.Field("isDebugger", &MaxController::isDebugger)
      .Field("showBannerInterval", &MaxController::showBannerInterval);
}

// The unit ids are read once, here, so the settings have to be available before the component is
// constructed; a later change to them is not picked up.
MaxController::MaxController()
    : InterstitialAdUnitId(engine::settings::GetString("ads.interstitialUnit")),
      RewardedAdUnitId(engine::settings::GetString("ads.rewardedUnit")),
      BannerAdUnitId(engine::settings::GetString("ads.bannerUnit")),
      AoaAdUnitId(engine::settings::GetString("ads.appOpenUnit")) {}

void MaxController::Awake() {
  if (instance && instance != this) return;  // the first one serves; a copy stays idle
  instance = this;
}

void MaxController::Start() {
  // A copy stops here, which keeps it from taking the listener's place; its active_ stays false,
  // so its Update does nothing either.
  if (instance != this) return;
  if (initialized) {
    Log::Info("Max Mediation is Initialized......");
    return;
  }
  ads_ = services::Installed().ads;
  if (ads_) {
    active_ = true;
    // The listener is set before Initialize so that the initialization event, which starts the
    // scene load and the first ad loads, finds a receiver.
    ads_->SetListener(this);
    ads_->Initialize();
  } else {
    // Without a network nothing would ever start the game; go on without ads.
    Log::Info("MaxController: no ad network in this run; the game starts without ads");
    if (auto* bridge = BridgeController::instance) bridge->LoadScene();
  }
  // Outside the branch above on purpose of order only: the second network is initialized whether
  // or not this one exists.
  if (AdmobController* second = AdmobController::instance) second->InitializeAds();
}

void MaxController::OnDestroy() {
  // The check matters when a copy is destroyed: it must not unpublish the instance that still
  // serves.
  if (instance == this) instance = nullptr;
  // The service is shared and can outlive this object while it holds a plain pointer to it, so the
  // pointer is taken back here, but only if it is still this one.
  if (ads_ && ads_->Listener() == this) ads_->SetListener(nullptr);
  // The game is ending: callbacks still held are dropped, not run.
  onIntersitialClose = onRewardedComplete = onRewardedFaild = nullptr;
}

void MaxController::Update() {
  if (active_) TryShowBanner();
}

// ---------------------------------------------------------------- start

void MaxController::OnAdsInitialized(const services::AdsInitInfo& info) {
  // A repeated event is ignored; otherwise the scene load, the banner creation and the attribution
  // start would all run again.
  if (initialized) return;
  BridgeController* bridge = BridgeController::instance;
  if (info.geography == services::ConsentGeography::Gdpr) {
    Log::Info(Cat("Consent Flow : ", info.configuration));
    // Without consent the consent step starts the load when it is over.
    if (info.consentGranted && bridge) bridge->LoadScene();
  } else if (bridge) {
    bridge->LoadScene();
  }
  // Has to be set before the loads below: LoadInterstitial and LoadRewardedAd do nothing while it
  // is false.
  initialized = true;
  Log::Info("MAX SDK Initialized");
  if (!BannerAdUnitId.empty()) {
    Log::Info("Load banner");
    ads_->CreateBanner(BannerAdUnitId);
  }
  LoadInterstitial();
  LoadRewardedAd();
  // Attribution starts here and not in its own component, so without an ad network this controller
  // never starts it.
  if (AdjustManager::instance) AdjustManager::instance->InitSDK();
  if (isDebugger) {
    Log::Info("MAX SDK Debugger");
    Log::Info("MaxController: the local ad network has no debugging screens");
  }
}

// ---------------------------------------------------------------- loading

float MaxController::RetryDelay(int failures) { return std::ldexp(1.f, std::clamp(failures, 0, 6)); }

bool MaxController::IsInterstitialAvailable() const {
  return initialized && ads_ && !InterstitialAdUnitId.empty() &&
         ads_->IsReady(AdFormat::Interstitial, InterstitialAdUnitId);
}

bool MaxController::IsRewardVideoAvailable() const {
  return initialized && ads_ && !RewardedAdUnitId.empty() &&
         ads_->IsReady(AdFormat::Rewarded, RewardedAdUnitId);
}

void MaxController::LoadInterstitial() {
  if (initialized && ads_ && !InterstitialAdUnitId.empty())
    ads_->Load(AdFormat::Interstitial, InterstitialAdUnitId);
}

void MaxController::LoadRewardedAd() {
  if (initialized && ads_ && !RewardedAdUnitId.empty()) ads_->Load(AdFormat::Rewarded, RewardedAdUnitId);
}

// Each format has its own handle, and the pending wait is stopped before a new one starts, so at
// most one retry per format is waiting. The first failure in a row waits 2 s, the third 8 s, the
// sixth and later ones 64 s.
void MaxController::ScheduleLoad(AdFormat format, int failures) {
  engine::TaskHandle& handle = format == AdFormat::Interstitial ? retryInter_ : retryReward_;
  StopTask(handle);
  handle = StartTask(LoadAfter(format, RetryDelay(failures)), "ad-load-retry");
}

engine::Task MaxController::LoadAfter(AdFormat format, float delay) {
  co_await engine::GameSeconds(delay);
  if (format == AdFormat::Interstitial)
    LoadInterstitial();
  else
    LoadRewardedAd();
}

std::string MaxController::ErrorCode(const services::AdError& error) {
  return "error_code_" + (error.name.empty() ? std::to_string(error.code) : error.name);
}

// ---------------------------------------------------------------- interstitial

void MaxController::ShowInterstitial(const std::string& placement, Callback onCloseEvent, bool /*isAoa*/) {
  BridgeController* bridge = BridgeController::instance;
  if (bridge) bridge->LogEvent("inter_attempt");
  // Kept because the later event handlers log this placement and do not read one from the event.
  placementInter = placement;
  // One interstitial at a time: a request while one is up closes at once.
  if (IsInterstitialAvailable() && !interShowing_) {
    Log::Info("Show Interstitial");
    interShowing_ = true;
    ads_->Show(AdFormat::Interstitial, InterstitialAdUnitId, placement);
    onIntersitialClose = std::move(onCloseEvent);
    SetResumeFromAds(true);
    return;
  }
  // Nothing was shown, so a load is requested for the next attempt and the callback runs inside
  // this call, before ShowInterstitial returns. Callers must be ready for that.
  LoadInterstitial();
  if (onCloseEvent) onCloseEvent();
}

// Common end of an interstitial, whether it was hidden or failed to display. The flag drops at
// once, but FullScreenAdUp stays true while the close callback is still held, until the task below
// takes it out.
void MaxController::StartClosePath() {
  interShowing_ = false;
  if (TaskRunning(closePath_)) return;  // the running one calls the callback
  closePath_ = StartTask(InterstitialClosePath(), "interstitial-close");
}

engine::Task MaxController::InterstitialClosePath() {
  // Ad events arrive at the start of a frame, so this resumes once the
  // frame's Update hooks have run: the end of the frame the ad closed in.
  co_await engine::NextFrame();
  // The member is emptied before the call, so a callback that shows another interstitial can store
  // its own close callback without it being erased afterwards.
  if (Callback close = std::exchange(onIntersitialClose, nullptr)) close();
  // One more frame passes before the flag is cleared, so code that runs right after the callback
  // still sees resumeFromAds set.
  co_await engine::NextFrame();
  LoadInterstitial();
  // If the callback has put up another ad by now, FullScreenAdUp is true and the flag stays set
  // for that ad.
  SetResumeFromAds(false);
}

// ---------------------------------------------------------------- rewarded

void MaxController::ShowRewarded(const std::string& placement, Callback callbackEarn, Callback callbackFail) {
  BridgeController* bridge = BridgeController::instance;
  if (bridge) bridge->LogEvent("reward_attempt");
  placementReward = placement;
  // On this path neither callback is stored or run; the caller has to check IsRewardVideoAvailable
  // itself if it needs to know. A video already up keeps its own callbacks.
  if (!IsRewardVideoAvailable() || rewardedShowing_) {
    SetResumeFromAds(false);
    Log::Info("Ad Reward not ready");
    LoadRewardedAd();
    return;
  }
  Log::Info("Show RewardedVideo");
  rewardedShowing_ = true;
  ads_->Show(AdFormat::Rewarded, RewardedAdUnitId, placement);
  onRewardedFaild = std::move(callbackFail);
  onRewardedComplete = std::move(callbackEarn);
  SetResumeFromAds(true);
}

// Setting the flag is unconditional, clearing it is not. If a rewarded video closes while an
// interstitial's close callback is still held, the false is skipped here and InterstitialClosePath
// clears the flag later.
void MaxController::SetResumeFromAds(bool value) {
  BridgeController* bridge = BridgeController::instance;
  if (!bridge) return;
  // An ad still up (the other format) keeps the flag.
  if (value || !FullScreenAdUp()) bridge->resumeFromAds = value;
}

// ---------------------------------------------------------------- banner

void MaxController::ShowBanner() {
  BridgeController* bridge = BridgeController::instance;
  // IsBannerShowing makes repeated calls harmless: listeners get one onBannerState event per
  // appearance, not one per call.
  if (!bridge || !ads_ || bridge->IsBannerShowing || !isBannerAdsReady || !bridge->canShowBanner) return;
  ads_->ShowBanner(BannerAdUnitId);
  bridge->IsBannerShowing = true;
  bridge->onBannerState.Emit(true, GetHeightBanner());
}

// The flag is cleared even without a network. While canShowBanner stays true, Update brings the
// banner back once the interval allows it, so a lasting hide needs canShowBanner set to false as
// well.
void MaxController::HideBanner() {
  if (ads_ && !BannerAdUnitId.empty()) ads_->HideBanner(BannerAdUnitId);
  if (BridgeController* bridge = BridgeController::instance) bridge->IsBannerShowing = false;
}

void MaxController::TryShowBanner() {
  BridgeController* bridge = BridgeController::instance;
  if (!bridge || bridge->IsBannerShowing || !bridge->canShowBanner) return;
  const float now = static_cast<float>(world().time().GameTime());
  if (now < lastTimeShowbanner + showBannerInterval) return;
  // Stamps the attempt, not its success. With the interval at 10, the first try comes at 10 s of
  // game time; if the banner is not ready then, the next comes at about 20 s. While the banner
  // shows, the function returns earlier and the stamp does not move.
  lastTimeShowbanner = now;
  Log::Info(Cat("lastTimeLoadbanner : ", now));
  ShowBanner();
}

// ---------------------------------------------------------------- network events

void MaxController::OnAdLoaded(AdFormat format, const services::ImpressionInfo& /*ad*/) {
  BridgeController* bridge = BridgeController::instance;
  switch (format) {
    case AdFormat::Interstitial:
      Log::Info("Interstitial loaded");
      // A success ends the row of failures, so the next failure waits 2 s again.
      retryAttemptInter = 0;
      if (bridge) bridge->LogAdsEvent(AdsEvent::InterLoad, std::nullopt, "");
      break;
    case AdFormat::Rewarded:
      Log::Info("Rewarded ad loaded");
      retryAttemptReward = 0;
      if (bridge) bridge->LogAdsEvent(AdsEvent::RewardLoad, std::nullopt, "");
      break;
    case AdFormat::Banner:
      Log::Info("Banner ad loaded");
      // Set before the bridge is asked, since ShowBanner in this class refuses while it is false.
      isBannerAdsReady = true;
      if (bridge && bridge->canShowBanner) bridge->ShowBanner();
      break;
  }
}

void MaxController::OnAdLoadFailed(AdFormat format, const std::string& /*unit*/,
                                   const services::AdError& error) {
  BridgeController* bridge = BridgeController::instance;
  switch (format) {
    case AdFormat::Interstitial:
      // Incremented first, so the count passed on includes this failure and the shortest wait is 2
      // s, not 1 s.
      ScheduleLoad(format, ++retryAttemptInter);
      if (bridge) bridge->LogAdsEvent(AdsEvent::InterFail, placementInter, ErrorCode(error));
      break;
    case AdFormat::Rewarded:
      ScheduleLoad(format, ++retryAttemptReward);
      if (bridge) bridge->LogAdsEvent(AdsEvent::RewardFail, placementReward, ErrorCode(error));
      break;
    case AdFormat::Banner:
      Log::Info(Cat("Banner ad failed to load with error code: ", error.message));
      // Blocks ShowBanner until a banner load succeeds; unlike the other two formats, no retry is
      // scheduled here.
      isBannerAdsReady = false;
      break;
  }
}

void MaxController::OnAdDisplayed(AdFormat format, const services::ImpressionInfo& /*ad*/) {
  BridgeController* bridge = BridgeController::instance;
  if (format == AdFormat::Interstitial) {
    if (bridge) bridge->LogAdsEvent(AdsEvent::InterShow, placementInter, "");
  } else if (format == AdFormat::Rewarded) {
    Log::Info("Rewarded ad displayed");
    if (bridge) bridge->LogAdsEvent(AdsEvent::RewardShow, placementReward, "");
  }
}

void MaxController::OnAdDisplayFailed(AdFormat format, const services::ImpressionInfo& /*ad*/,
                                      const services::AdError& error) {
  BridgeController* bridge = BridgeController::instance;
  if (format == AdFormat::Interstitial) {
    // lastTimeShowAd stays: the capping interval runs from the last ad seen.
    if (bridge) bridge->LogAdsEvent(AdsEvent::InterFail, placementInter, ErrorCode(error));
    // A failed display takes the same way out as a normal close, so whoever waits on the close
    // callback still goes on.
    StartClosePath();
  } else if (format == AdFormat::Rewarded) {
    Log::Info(Cat("Rewarded ad failed to display with error code: ", ErrorCode(error)));
    // Must come before SetResumeFromAds(false) below: with the flag still true, FullScreenAdUp
    // would hold and resumeFromAds would stay set.
    rewardedShowing_ = false;
    onRewardedComplete = onRewardedFaild = nullptr;  // no reward can come for it any more
    LoadRewardedAd();
    SetResumeFromAds(false);
    if (bridge) bridge->LogAdsEvent(AdsEvent::RewardFail, placementReward, ErrorCode(error));
  }
}

void MaxController::OnAdClicked(AdFormat format, const services::ImpressionInfo& /*ad*/) {
  BridgeController* bridge = BridgeController::instance;
  if (!bridge) return;
  if (format == AdFormat::Interstitial)
    bridge->LogAdsEvent(AdsEvent::InterClick, placementInter, "");
  else if (format == AdFormat::Rewarded)
    bridge->LogAdsEvent(AdsEvent::RewardClick, placementReward, "");
}

void MaxController::OnAdHidden(AdFormat format, const services::ImpressionInfo& /*ad*/) {
  BridgeController* bridge = BridgeController::instance;
  if (format == AdFormat::Interstitial) {
    // Written when the ad closes, not when it opens, so the time spent watching does not count
    // towards the interval.
    if (bridge) bridge->lastTimeShowAd = static_cast<float>(world().time().GameTime());
    StartClosePath();
  } else if (format == AdFormat::Rewarded) {
    Log::Info("Ads Reward Hidden");
    rewardedShowing_ = false;
    onRewardedComplete = onRewardedFaild = nullptr;  // closed early: nothing is owed
    LoadRewardedAd();
    SetResumeFromAds(false);
  }
}

void MaxController::OnAdRewardReceived(const services::ImpressionInfo& /*ad*/) {
  Log::Info("Rewarded ad received reward");
  if (BridgeController* bridge = BridgeController::instance)
    bridge->LogAdsEvent(AdsEvent::RewardComplete, placementReward, "");
  // Taken out before it is called, so a second reward event for the same video finds nothing to
  // run. The video still counts as showing until OnAdHidden, which drops both callbacks; a reward
  // reported after that event would therefore not reach the caller.
  Callback earned = std::exchange(onRewardedComplete, nullptr);
  onRewardedFaild = nullptr;
  if (earned) earned();
}

void MaxController::OnAdRevenuePaid(AdFormat format, const services::ImpressionInfo& ad) {
  Log::Info(format == AdFormat::Interstitial ? "Interstitial revenue paid"
            : format == AdFormat::Rewarded   ? "Rewarded ad revenue paid"
                                             : "Banner ad revenue paid");
  RevenueReport(ad);
}

// Analytics gets the same parameters under two event names, while attribution builds its own
// record from the impression. The amount is passed on as received, with the currency fixed to USD.
void MaxController::RevenueReport(const services::ImpressionInfo& ad) {
  const AnalyticsParams params{
      {"ad_platform", "AppLovin"}, {"ad_source", ad.networkName}, {"ad_unit_name", ad.adUnitIdentifier},
      {"ad_format", ad.adFormat},  {"value", ad.revenue},         {"currency", "USD"}};
  if (BridgeController* bridge = BridgeController::instance) {
    bridge->LogEvent("ad_impression", params);
    bridge->LogEvent("ad_impression_mediation", params);
  }
  if (AdjustManager::instance) AdjustManager::instance->AdjustTrackAdRevenueMAX(ad);
}

}  // namespace PeltoMobileAds

TW_REGISTER_COMPONENT_AS(PeltoMobileAds::MaxController, "MaxController")
