#pragma once
// An ad network: interstitials, rewarded videos and a banner, each served
// for an ad unit (the network's id of one placement slot of the app).
//
// Loading and showing are asynchronous. Every answer is an event of the
// listener, delivered on the main thread at the start of a later frame (never
// inside the call that caused it), so a controller can call the network from
// its own event handlers without re-entering itself. A listener that is
// replaced or removed hears nothing more, not even events already on their
// way.
//
// One ad of a format per unit at a time: Load while one loads, is ready or is
// on screen does nothing. Show without a ready ad answers OnAdDisplayFailed.
// A shown ad always ends in exactly one OnAdHidden or OnAdDisplayFailed; a
// rewarded one also sends OnAdRewardReceived, before its OnAdHidden, when
// and only when it was watched to its end.
//
// Main thread only.
#include <cstdint>
#include <string>

namespace engine::services {

// A paid impression of the second network: its value in micro-units of the
// currency (1500 is 0.0015).
struct AdValue {
  std::int64_t valueMicros = 0;
  std::string currencyCode;
};

// Which ad source (adapter) of the second network served the ad.
struct AdapterResponseInfo {
  std::string adSourceName;
};

// One ad of the mediation network: what was loaded, shown or paid for.
struct ImpressionInfo {
  double revenue = 0;  // US dollars; set on paid impressions
  std::string networkName;
  std::string adUnitIdentifier;
  std::string placement;  // the placement it was shown for ("" before a show)
  std::string adFormat;   // "INTER", "REWARDED" or "BANNER"
};

enum class AdFormat { Interstitial, Rewarded, Banner };
inline constexpr int kAdFormatCount = 3;

// The format as impressions name it: "INTER", "REWARDED", "BANNER".
const char* AdFormatName(AdFormat format);

// Why a load or a show failed: the network's numeric code, the code's name
// in the network's list of codes, and a line of text.
struct AdError {
  int code = 0;
  std::string name;
  std::string message;
};

// The codes our networks answer with.
namespace ad_error {
inline constexpr int kNoFill = 204;           // "NO_FILL": the network had no ad for the request
inline constexpr int kNetwork = -1009;        // "NO_NETWORK": the request did not reach the network
inline constexpr int kDisplayFailed = -4205;  // "AD_DISPLAY_FAILED": the ad could not be put on screen
inline constexpr int kNotReady = -24;         // "AD_NOT_READY": shown without a ready ad
}  // namespace ad_error
AdError MakeAdError(int code);

// Where consent rules apply to the player, as the network found out.
enum class ConsentGeography { Unknown, Gdpr, Other };
// "UNKNOWN", "GDPR", "OTHER".
const char* ConsentGeographyName(ConsentGeography geography);

struct AdsInitInfo {
  ConsentGeography geography = ConsentGeography::Unknown;
  // The player agreed to personalised ads (from the consent service's
  // record when the network started).
  bool consentGranted = false;
  // The network's configuration in one line, for the log.
  std::string configuration;
};

// Receives a network's events (see the rules at the top).
class AdsListener {
 public:
  virtual ~AdsListener() = default;
  virtual void OnAdsInitialized(const AdsInitInfo& /*info*/) {}
  virtual void OnAdLoaded(AdFormat /*format*/, const ImpressionInfo& /*ad*/) {}
  virtual void OnAdLoadFailed(AdFormat /*format*/, const std::string& /*unit*/, const AdError& /*error*/) {}
  virtual void OnAdDisplayed(AdFormat /*format*/, const ImpressionInfo& /*ad*/) {}
  virtual void OnAdDisplayFailed(AdFormat /*format*/, const ImpressionInfo& /*ad*/,
                                 const AdError& /*error*/) {}
  virtual void OnAdClicked(AdFormat /*format*/, const ImpressionInfo& /*ad*/) {}
  virtual void OnAdHidden(AdFormat /*format*/, const ImpressionInfo& /*ad*/) {}
  virtual void OnAdRewardReceived(const ImpressionInfo& /*ad*/) {}
  virtual void OnAdRevenuePaid(AdFormat /*format*/, const ImpressionInfo& /*ad*/) {}
};

class AdsService {
 public:
  virtual ~AdsService() = default;

  // Who hears the events; null for nobody. The caller keeps the listener
  // alive until it removes itself.
  virtual void SetListener(AdsListener* listener) = 0;
  virtual AdsListener* Listener() const = 0;

  // Starts the network; OnAdsInitialized follows. A call after the start
  // reports the start again.
  virtual void Initialize() = 0;
  virtual bool Initialized() const = 0;

  // Full-screen formats (interstitial, rewarded).
  virtual void Load(AdFormat format, const std::string& unit) = 0;
  virtual bool IsReady(AdFormat format, const std::string& unit) const = 0;
  virtual void Show(AdFormat format, const std::string& unit, const std::string& placement) = 0;
  // A full-screen ad is on screen.
  virtual bool ShowingFullScreen() const = 0;

  // The banner: one strip across the top of the screen, kBannerHeightPixels
  // pixels of the interface high (canvas units: the interface is laid out
  // for a screen 1080 pixels high, so the strip keeps its share of any
  // window, as a banner of fixed physical size does across phones). After CreateBanner the network loads it
  // by itself (and loads a new one after a failure or a while on screen); Show and Hide only decide whether a
  // loaded banner is seen.
  static constexpr int kBannerHeightPixels = 150;
  virtual void CreateBanner(const std::string& unit) = 0;
  virtual void ShowBanner(const std::string& unit) = 0;
  virtual void HideBanner(const std::string& unit) = 0;
  // A banner is loaded and shown.
  virtual bool BannerVisible() const = 0;
};

}  // namespace engine::services
