#pragma once
// The attribution service: started once with the app's token, then told the
// revenue of every paid ad impression. Main thread only.
#include <string>

namespace engine::services {

struct AttributionConfig {
  std::string appToken;
  bool sandbox = false;  // the test environment instead of production
  enum class LogLevel { Verbose, Info } logLevel = LogLevel::Info;
  bool allowSuppressLogLevel = true;
  bool sendInBackground = true;
  bool costDataInAttribution = true;
  std::string socialAppId;  // the social network's application id
};

struct AdRevenue {
  std::string source;  // the ad SDK that served it ("admob_sdk", "applovin_max_sdk")
  double revenue = 0;  // in `currency`
  std::string currency;
  std::string network;
  std::string unit;
  std::string placement;
  bool operator==(const AdRevenue&) const = default;
};

class AttributionService {
 public:
  virtual ~AttributionService() = default;
  // A second start in one launch is ignored.
  virtual void Start(const AttributionConfig& config) = 0;
  virtual bool Started() const = 0;
  // Before Start the record is dropped (as the platform SDKs do).
  virtual void TrackAdRevenue(const AdRevenue& revenue) = 0;
};

}  // namespace engine::services
