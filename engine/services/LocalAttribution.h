#pragma once
// Attribution on this machine: the start and every ad-revenue record become
// JSON lines in attribution.jsonl in the data folder (whole lines, written
// off the main thread, as LocalAnalytics does):
//
//   {"time":"...","type":"start","environment":"production","log_level":"info",...}
//   {"time":"...","type":"ad_revenue","source":"admob_sdk","revenue":0.0015,
//    "currency":"EUR","network":"...","unit":"...","placement":"AOA"}
//
// The app token is not written (only whether one was given). Records tracked
// before the start are dropped with one warning, as the platform SDK does.
#include <string>

#include "engine/services/Attribution.h"
#include "engine/services/JsonLinesWriter.h"

namespace engine::services {

class LocalAttribution final : public AttributionService {
 public:
  static constexpr const char* kFileName = "attribution.jsonl";

  explicit LocalAttribution(std::string path) : writer_(std::move(path), "attribution") {}

  void Start(const AttributionConfig& config) override;
  bool Started() const override { return started_; }
  void TrackAdRevenue(const AdRevenue& revenue) override;

  void Flush() { writer_.Flush(); }

 private:
  JsonLinesWriter writer_;
  bool started_ = false;
  bool warnedEarly_ = false;
};

}  // namespace engine::services
