#pragma once
// The service bridge: the one object through which the game reaches the ad,
// reporting and community services. It owns the ad settings (kept in the
// preference store, overwritten by the remote configuration), forwards the
// analytics reports to AnalyticsManager, and takes every ad request:
// interstitials go to the mediation controller (Max) first and to the second
// network (Admob) as fallback; rewarded videos and the banner go to Max.
//
// Rules it keeps:
//   - an interstitial request ends in exactly one call of its close callback:
//     at once (within the call) when no ad is ready or the capping interval
//     (TimeShowAds seconds of game time since the last close or the launch)
//     has not passed, else after the end of the frame the ad closed or
//     failed in;
//   - a rewarded request calls its reward callback at most once, when the
//     reward is earned, and nothing when no video is ready (callers must not
//     wait for it); onFailed is never called;
//   - resumeFromAds is true from the show of a full-screen ad to its close,
//     its display failure, or a rewarded "not ready" answer.
// Callbacks may outlive their requester: wrap them with WhileAlive so that an
// answer arriving after the requester was destroyed is dropped.
//
// Lifetime: the first one created publishes itself in `instance` and lives
// across scene changes; a later one destroys its own object at creation.
// Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/ui/Signal.h"
#include "game/core/AnalyticsTypes.h"

class AnalyticsManager;
namespace PeltoMobileAds {
class MaxController;
class AdmobController;
}  // namespace PeltoMobileAds

namespace Corvane::Bridge {

class BridgeController : public engine::Component {
 public:
  static BridgeController* instance;
  static void Describe(engine::FieldTable<BridgeController>& t);
  // A parameterless callback; an empty one is skipped.
  using Callback = std::function<void()>;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // `fn` wrapped so that it runs only while `owner` lives.
  static Callback WhileAlive(const engine::Component& owner, Callback fn);

  // ---- Ad settings: each a preference-store key, read at every use --------
  // Booleans are stored as integers and read true only at exactly 1; floats
  // are seconds of game time.
  bool CanShowAOA() const;  // "CanShowAOA", 1
  void SetCanShowAOA(bool value);
  bool CanShowAOAInter() const;  // "CanShowAOAInter", 1
  void SetCanShowAOAInter(bool value);
  int CountShowAOA() const;  // "aoa_show", 2
  void SetCountShowAOA(int value);
  float TimeShowAds() const;  // "TimeShowAds", 20
  void SetTimeShowAds(float value);
  bool CanShowAdsIngame() const;  // "CanShowAdsIngame", 0
  void SetCanShowAdsIngame(bool value);
  float TimeShowAdsIngame() const;  // "TimeShowAdsIngame", 40
  void SetTimeShowAdsIngame(float value);
  bool IsShowAdsPlay() const;  // "ShowAdsPlay", 0
  void SetIsShowAdsPlay(bool value);
  bool OpenAdsOnAwake() const;  // "OpenAdsOnAwake", 1
  void SetOpenAdsOnAwake(bool value);
  bool CanShowNativeAds() const;  // "CanShowNativeAds  " (two trailing blanks), 1
  void SetCanShowNativeAds(bool value);
  float TimeRefreshNative() const;  // "TimeRefreshNative", 15
  void SetTimeRefreshNative(float value);
  bool IsRewardRateGame() const;  // "IsRewardRateGame", 0
  void SetIsRewardRateGame(bool value);
  int LevelShowAds() const;  // "LevelShowAds", 2
  void SetLevelShowAds(int value);
  int LevelCountShowAds() const;  // "LevelCountShowAds", 2
  void SetLevelCountShowAds(int value);
  bool IsFreeContinue() const;  // "IsFreeContinue", 0
  void SetIsFreeContinue(bool value);
  int RewardedLevelPlayToday() const;  // "RewardedLevelPlayToday", 0
  void SetRewardedLevelPlayToday(int value);
  std::string DataGamePlay() const;  // "DataGamePlay", ""
  void SetDataGamePlay(std::string_view value);
  int simulateCountAll() const;  // "SimulateCountAll", 0
  void SetsimulateCountAll(int value);
  bool IsShowInstallGame() const;  // "ShowInstallGame", 0
  void SetIsShowInstallGame(bool value);
  bool IsCheckShowInstallGame() const;  // "CheckShowInstallGame", 0
  void SetIsCheckShowInstallGame(bool value);

  // ---- Runtime fields (not persisted) ------------------------------------
  bool IsBannerShowing = false;
  bool canShowBanner = false;
  bool resumeFromAds = false;
  float lastTimeShowAd = 0;        // game seconds of the last interstitial close, or start-up
  float lastTimeShowAdIngame = 0;  // game seconds of the last idle reset, or start-up
  bool adsingame = false;
  // The idle rule's two settings as last read, and the store's change count then.
  std::uint64_t idleRulesSeen = ~std::uint64_t{0};
  bool idleAdsOn = false;
  float idleAdsEvery = 40;
  bool isLoadGameSuccess = false;
  bool isCheckFirebase = false;  // the analytics and remote-config services came up
  int amountOpen = 0;            // this launch's count, as stored in "Amount_Open"
  bool _isDeviceTest = true;
  // Set on the scene object.
  engine::Ref<AnalyticsManager> analytics;
  engine::Ref<PeltoMobileAds::MaxController> Max;
  engine::Ref<PeltoMobileAds::AdmobController> Admob;

  // (shown, height in pixels): (true, 150) when the banner shows, (false, -1)
  // when the bridge hides it.
  engine::ui::Signal<bool, int> onBannerState;
  // Hooks for a native-ad presenter; none is attached in this game.
  std::function<void()> ACTION_SHOW_NATIVE;
  std::function<void()> ACTION_HIDE_NATIVE;
  std::function<void(int)> ACTION_LOAD_NATIVE;

  // ---- Queries ----------------------------------------------------------
  bool IsShowingBanner() const { return IsBannerShowing; }
  int GetBannerHeightInPixels() const { return 150; }
  // An interstitial is ready at Max, or else the second network holds one.
  bool CheckStatusShowInter() const;
  // The capping interval has passed since the last interstitial closed.
  bool CheckTimeShowInter() const;
  bool IsInterReady() const { return CheckStatusShowInter() && CheckTimeShowInter(); }
  // Max has a rewarded video ready.
  bool IsRewardReady() const;
  // The device service reports some network reachability (false without
  // a device service).
  bool HasInternet() const;
  bool isDeviceTest() const { return _isDeviceTest; }
  // Inverts the test mode; the FPS overlay on this object follows it.
  void ChangeTestMode();

  // The touches of `touches` (frame pixels, y down) in the upper half of a
  // screen `screenHeight` pixels high: pixels from the bottom edge above
  // screenHeight / 2 (integer division). Three of them at the first touch
  // switch the test mode on.
  static int CountUpperHalfTouches(const std::vector<engine::Vec2>& touches, int screenHeight);

  // ---- Ad requests --------------------------------------------------------
  // `onClosed` runs exactly once: at once when no ad is shown (not ready,
  // inside the capping interval), else after the ad closed.
  void ShowInterstitial(const std::string& placement, Callback onClosed = {},
                        bool skipCheckCappingTime = false);
  void ShowInterstitialAOA(const std::string& placement, Callback onClosed = {},
                           bool alwayShowInters = false);
  // The idle interstitial "ingame_ads", without capping; its close stamps
  // both idle and capping times.
  void ShowInterIdle();
  // `onRewarded` runs once when the reward is earned, and nothing runs when
  // no video is ready; `onFailed` is never called.
  void ShowRewarded(const std::string& placement, Callback onRewarded = {}, Callback onFailed = {});
  void ShowBanner();
  void HideBanner();
  void ShowNative();
  void HideNative();
  void LoadNative(int id);

  // ---- Start-up -------------------------------------------------------------
  // Asks for the game scene to be loaded: Max once its network has started
  // (and consent allows), the consent step once it is over. The first ask of
  // a launch goes to `sceneLoader` (set by the loading screen); later ones
  // are ignored, so two askers never start two loads. Without a loading
  // screen (this build starts in the game scene) the bridge finishes the
  // launch as the loading screen would: it waits for the connectivity
  // checker's first answer and the services, offers the opening ad and asks
  // for the banner.
  void LoadScene();
  std::function<void()> sceneLoader;
  bool sceneLoadRequested = false;
  // The opening ad at launch, as the loading screen offers it: only when
  // `online` and this is at least the CountShowAOA-th launch; an interstitial
  // "inter_splash" (CanShowAOAInter) or the second network's app-open ad
  // "opengame_aoa" (CanShowAOA), waiting for one at most 600 checks 0.01 s
  // apart ("TIME OUT!" when none came). Ends once the ad has been asked for.
  engine::Task OpeningAdAtLaunch(bool online);
  int openingAdChecks = 0;  // checks made by the latest OpeningAdAtLaunch

  // ---- Reports, forwarded to AnalyticsManager ------------------------------
  void LogAdsEvent(AdsEvent eventType, std::optional<std::string_view> placement, std::string_view errorMsg);
  void LogEvent(std::string_view eventName);
  void LogEvent(std::string_view eventName, std::string_view paramName, std::string_view paramValue);
  void LogEvent(std::string_view eventName, const AnalyticsParams& parameters);
  void SetUserProperty(std::string_view name, std::string_view value);
  void SetPropertyRetendDay(std::string_view value);  // "retent_type"
  void SetPropertyDayPlayed(std::string_view value);  // "days_playing"
  void SetPropertyLevel(std::string_view value);      // "level_reach"
  void SetPropertyCoinSpend(std::string_view value);  // "total_spent"
  void SetPropertyCoinEarn(std::string_view value);   // "total_earn"
  void SetPropertyAppVersion();                       // "app_version": the settings' "app.version"
  // "start_level", then the first-start or retry event of the level.
  void LogLevelStartWithParameter(int level);
  void LogLevelStartWithParameterGame2(int level);
  // "win_level", and at the first win the level-complete event.
  void LogLevelCompleteWithParameter(int level);
  void LogLevelFailWithParameter(int level);
  void LogSpendCurrency(std::string_view typeCurrency, int amountSpend, std::string_view itemName);
  void LogEarnCurrency(std::string_view typeCurrency, int amountEarn, std::string_view source);

  // Writes the ten ad settings from the active remote values (keys with the
  // `platform` prefix). A key the remote values do not hold, or hold with
  // the wrong type, leaves its setting as it was.
  void GetData(const std::string& platform);

  // The application's version string.
  static std::string AppVersion();

 private:
  // The first network with an interstitial ready shows it; otherwise onClosed runs at once.
  void ShowInterstitialFromAnyNetwork(const std::string& placement, Callback onClosed);
  engine::Task StartUp();
  engine::Task FinishLaunch();
  PeltoMobileAds::MaxController* MaxCtl() const;
  PeltoMobileAds::AdmobController* AdmobCtl() const;
};

}  // namespace Corvane::Bridge
