#pragma once
// The ad networks. What the ad controllers call (load, show, banner, their
// events) comes with the ads work; this holds the impression records that
// revenue reports already need.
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

// A paid impression of the mediation network.
struct ImpressionInfo {
  double revenue = 0;  // US dollars
  std::string networkName;
  std::string adUnitIdentifier;
  std::string placement;
  std::string adFormat;
};

class AdsService {
 public:
  virtual ~AdsService() = default;
};

}  // namespace engine::services
