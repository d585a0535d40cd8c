#pragma once
// Analytics and attribution for tests: every call is kept in order, in
// memory, for the test to read back.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"
#include "engine/services/Attribution.h"

namespace engine::services {

class RecordingAnalytics final : public AnalyticsService {
 public:
  struct Event {
    std::string name;
    std::vector<AnalyticsParam> params;
    // The parameter of that name, or null.
    const AnalyticsValue* Param(std::string_view paramName) const;
  };

  void LogEvent(std::string_view name, std::vector<AnalyticsParam> params = {}) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  void SetUserId(std::string_view id) override { userId = std::string(id); }
  void SetCollectionEnabled(bool enabled) override { collectionEnabled = enabled; }

  // Names of the events logged, in order.
  std::vector<std::string> EventNames() const;
  // How many events of that name were logged.
  int Count(std::string_view name) const;
  // The last event of that name, or null.
  const Event* Last(std::string_view name) const;
  void Clear();

  std::vector<Event> events;
  std::vector<std::pair<std::string, std::string>> propertyLog;  // every SetUserProperty, in order
  std::map<std::string, std::string, std::less<>> properties;    // the latest value of each
  std::optional<std::string> userId;
  bool collectionEnabled = true;
};

class RecordingAttribution final : public AttributionService {
 public:
  void Start(const AttributionConfig& config) override;
  bool Started() const override { return config.has_value(); }
  void TrackAdRevenue(const AdRevenue& revenue) override;

  std::optional<AttributionConfig> config;
  int startCalls = 0;
  std::vector<AdRevenue> revenues;  // those tracked after Start
};

}  // namespace engine::services
