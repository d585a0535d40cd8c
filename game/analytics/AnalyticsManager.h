#pragma once
// Sends the game's events and user properties to the analytics service. It
// owns the table from ad event kind to event name and converts parameter
// values of mixed types (integers become 64-bit integers, floats doubles,
// texts stay texts, anything else its text form). The service bridge holds
// a reference to it and builds the level, currency and property reports on
// top; the ad controllers call it through that reference.
//
// Without an installed analytics service (a tool, a test scene) every call
// does nothing. Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/services/Analytics.h"
#include "game/core/AnalyticsTypes.h"

class AnalyticsManager : public engine::Component {
 public:
  using ParamValue = AnalyticsParamValue;
  using Params = AnalyticsParams;

  AnalyticsManager();

  // Event names of the ad event kinds; the native kinds have none.
  std::map<Corvane::Bridge::AdsEvent, std::string> AdsKey;

  // An absent placement sends no parameters; an empty text is left out.
  void LogAdsEvent(Corvane::Bridge::AdsEvent eventType, std::optional<std::string_view> placement,
                   std::string_view errorMsg);
  void LogGameEvent(std::string_view eventName);
  void LogGameEvent(std::string_view eventName, std::string_view paramName, std::string_view paramValue);
  void LogGameEvent(std::string_view eventName, const Params& parameters);
  void SetUserProperty(std::string_view name, std::string_view value);
  // The active remote value of that exact key as text ("" when absent).
  std::string GetConfigData(std::string_view cfgName) const;

  // One parameter as the service takes it.
  static engine::services::AnalyticsParam ConvertParam(const std::string& name, const ParamValue& value);
};
