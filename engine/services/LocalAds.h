#pragma once
// The ad network of this machine, drawn in the game window with the
// interface toolkit. Nothing is fetched: every ad is a made-up product that
// the game draws.
//
//   - interstitial: a full-screen card with a countdown; its close button
//     appears when the countdown ends;
//   - rewarded video: a full-screen "video" with a progress bar; it grants its
//     reward only when it has played to its end, and the player may close it
//     early (no reward);
//   - banner: a strip across the top of the screen, 150 pixels of the
//     interface high (see AdsService::kBannerHeightPixels), loaded
//     again every `bannerRefresh` seconds while it is up (10 s after a
//     failed load, or sooner when bannerRefresh is shorter).
//
// Fill rate, load latency, load and display failures and the revenue of each
// impression come from LocalAdsSettings (content/Settings.json, section
// "adNetwork", and the --ad-network flag). Outcomes are drawn from a private
// random generator, so ads never change the game's own random numbers.
//
// While a full-screen ad is up the game behind it stands still, as it does on
// a phone where the ad covers the app: the time scale is held at 0 and the
// scale found at the start is put back when the ad goes (unless the game set
// another one meanwhile). Taps go to the ad only.
//
// The panels are the templates "UI/AdInterstitial", "UI/AdRewarded" and
// "UI/AdBanner" (content/UI/), each with a LocalAdView on its root; they are
// built in the running world under a canvas that survives scene changes. A
// panel that cannot be built makes the show fail to display (with an error
// line), never a crash.
//
// Main thread only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"
#include "engine/services/SimulatedAdNetwork.h"

namespace engine {
class GameObject;
}

namespace engine::services {

class LocalAdView;

struct LocalAdsSettings {
  // Which network the game uses: "auto" (this one in a window, the scripted
  // one headless), "local", "scripted" or "none".
  std::string network = "auto";
  float fillRate = 0.9f;             // 0..1: share of loads that get an ad
  float loadFailureRate = 0.02f;     // 0..1: share of loads that fail to reach the network
  float displayFailureRate = 0.02f;  // 0..1: share of shows that fail to display
  float loadLatencyMin = 0.3f;       // seconds, drawn evenly between min and max
  float loadLatencyMax = 1.5f;
  float initDelay = 0.5f;  // seconds from Initialize to the start report
  // US dollars paid per impression.
  double revenueInterstitial = 0.012;
  double revenueRewarded = 0.025;
  double revenueBanner = 0.0008;
  float interstitialCloseAfter = 5;  // seconds before the close button shows (>= 0)
  float rewardedLength = 15;         // seconds the video plays (> 0)
  float bannerRefresh = 30;          // seconds (> 0)
  ConsentGeography geography = ConsentGeography::Other;
  std::uint64_t seed = 0;  // 0: a new seed each launch

  // The shipped settings ("adNetwork.*" in the settings of the build).
  static LocalAdsSettings FromSettings();
  // Overrides single values from a JSON object with the same field names
  // ("fillRate", "geography": "gdpr" | "other" | "unknown", ...). A value of
  // the wrong type or out of its range keeps the value there was, with a
  // warning naming `origin` and the key; unknown keys are warned about too.
  // Returns the number of warnings.
  int Apply(const Json& object, const std::string& origin);
};

class LocalAds final : public SimulatedAdNetwork {
 public:
  // `consentGranted` tells whether the player agreed to personalised ads
  // (asked at the start); none means no.
  LocalAds(std::shared_ptr<MainThreadQueue> queue, LocalAdsSettings settings,
           std::function<bool()> consentGranted = {});
  ~LocalAds() override;

  const LocalAdsSettings& Settings() const { return settings_; }

  // The panel of the ad on screen, or null (tests).
  LocalAdView* FullScreenView() const;
  LocalAdView* BannerView() const;

  static constexpr const char* kInterstitialPanel = "UI/AdInterstitial";
  static constexpr const char* kRewardedPanel = "UI/AdRewarded";
  static constexpr const char* kBannerPanel = "UI/AdBanner";
  static constexpr int kCanvasSortOrder = 900;

 protected:
  LoadPlan PlanLoad(AdFormat format, const std::string& unit) override;
  AdsInitInfo PlanInit(double& delay) override;
  void Present(int showId, AdFormat format, const ImpressionInfo& ad) override;
  void Dismiss(int showId) override;
  void PresentBanner(const ImpressionInfo* ad, std::uint64_t generation) override;
  double BannerRefreshDelay() const override { return settings_.bannerRefresh; }
  // A failed banner is tried again sooner than a shown one is refreshed.
  double BannerRetryDelay() const override { return std::min(10.f, settings_.bannerRefresh); }
  double Now() const override;

 private:
  double Uniform();  // [0, 1)
  GameObject* Root();
  GameObject* Build(const char* panel);
  void HoldTime();
  void ReleaseTime();

  LocalAdsSettings settings_;
  std::function<bool()> consentGranted_;
  std::mt19937_64 random_;
  Ref<GameObject> root_;
  Ref<GameObject> fullScreen_;
  Ref<GameObject> banner_;
  int fullScreenShow_ = 0;
  std::uint64_t bannerGeneration_ = 0;
  int nextProduct_ = 0;
  bool holdingTime_ = false;
  float heldScale_ = 1;
};

}  // namespace engine::services
