/*
 * Turns ad events, game events and user properties into calls on the analytics service, which is
 * looked up again for each call and skipped when there is none. An ad event is first mapped to its
 * event name through AdsKey, which the constructor fills; game events arrive with their names.
 * Parameters of mixed types pass through ConvertParam, and the debug line is built from the
 * converted values, so it shows what is sent. GetConfigData goes the other way and reads a remote
 * value.
 */
#include "game/analytics/AnalyticsManager.h"

#include <cstdio>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace Corvane::Bridge {

// Names are found by position, so their order must follow the enum's numbers: InterFail is 5 and
// takes the sixth name. A new kind needs its name here and a higher kAdsEventCount.
std::string_view AdsEventKindName(AdsEvent kind) {
  static constexpr std::string_view kNames[kAdsEventCount] = {
      "RewardLoad",      "RewardClick",     "RewardShow", "RewardFail", "RewardComplete", "InterFail",
      "InterImpression", "InterLoad",       "InterShow",  "InterClick", "InterAdmobFail", "InterAdmobLoad",
      "InterAdmobShow",  "InterAdmobClick", "NativeFail", "NativeLoad", "NativeShow",     "NativeClick",
      "AoaLoad",         "AoaFail",         "AoaShow"};
  const int i = static_cast<int>(kind);
  // An enum variable can hold a number without an enumerator, such as 21, so the index is checked
  // before use.
  return i >= 0 && i < kAdsEventCount ? kNames[i] : std::string_view("Unknown");
}

}  // namespace Corvane::Bridge

using Corvane::Bridge::AdsEvent;
using engine::Cat;
using engine::Log;
namespace services = engine::services;

namespace {

// The text of a value that the service has no type for.
std::string TextForm(const AnalyticsManager::ParamValue& value) {
  if (auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  if (auto* u = std::get_if<std::uint32_t>(&value)) return std::to_string(*u);
  // A 64-bit unsigned value can exceed the signed 64-bit range; as digits it keeps its full value.
  if (auto* u = std::get_if<std::uint64_t>(&value)) return std::to_string(*u);
  return {};
}

std::string ValueForLog(const services::AnalyticsValue& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) {
    char text[64];
    // 17 significant digits identify a double exactly, so a float's widening shows: 0.1f is logged
    // as 0.10000000149011612.
    std::snprintf(text, sizeof text, "%.17g", *d);
    return text;
  }
  // std::get throws when the variant holds another type. ConvertParam stores only texts, doubles
  // and signed 64-bit integers, so only a text is left here.
  return std::get<std::string>(v);
}

}  // namespace

AnalyticsManager::AnalyticsManager() {
  AdsKey = {
      {AdsEvent::RewardLoad, "ads_reward_load"},
      {AdsEvent::RewardClick, "ads_reward_click"},
      {AdsEvent::RewardShow, "ads_reward_show"},
      {AdsEvent::RewardFail, "ads_reward_fail"},
      {AdsEvent::RewardComplete, "ads_reward_complete"},
      {AdsEvent::InterFail, "ad_inter_fail"},
      {AdsEvent::InterImpression, "ad_inter_impression"},
      {AdsEvent::InterLoad, "ad_inter_load"},
      {AdsEvent::InterShow, "ad_inter_show"},
      {AdsEvent::InterClick, "ad_inter_click"},
      {AdsEvent::InterAdmobFail, "ad_admob_inter_fail"},
      {AdsEvent::InterAdmobLoad, "ad_admob_inter_load"},
      {AdsEvent::InterAdmobShow, "ad_admob_inter_show"},
      {AdsEvent::InterAdmobClick, "ad_admob_inter_click"},
      {AdsEvent::AoaLoad, "ad_aoa_load"},
      {AdsEvent::AoaFail, "ad_aoa_fail"},
      {AdsEvent::AoaShow, "ad_aoa_show"},
  };
}

services::AnalyticsParam AnalyticsManager::ConvertParam(const std::string& name, const ParamValue& value) {
  services::AnalyticsParam p{name, std::string()};
  if (auto* s = std::get_if<std::string>(&value)) {
    p.value = *s;
  } else if (auto* c = std::get_if<const char*>(&value)) {
    // A null pointer becomes an empty text, since building a std::string from null is undefined.
    p.value = std::string(*c ? *c : "");
  } else if (auto* f = std::get_if<float>(&value)) {
    p.value = static_cast<double>(*f);
  } else if (auto* d = std::get_if<double>(&value)) {
    p.value = *d;
  } else if (auto* i = std::get_if<std::int32_t>(&value)) {
    p.value = static_cast<std::int64_t>(*i);
  } else if (auto* l = std::get_if<std::int64_t>(&value)) {
    p.value = *l;
  } else {
    p.value = TextForm(value);
  }
  return p;
}

void AnalyticsManager::LogAdsEvent(AdsEvent eventType, std::optional<std::string_view> placement,
                                   std::string_view errorMsg) {
  // A kind missing from the table is dropped with a log line and never reaches the service.
  auto it = AdsKey.find(eventType);
  if (it == AdsKey.end()) {
    Log::Info(Cat("gg No such event type ", Corvane::Bridge::AdsEventKindName(eventType)));
    return;
  }
  std::vector<services::AnalyticsParam> params;
  // The error text depends on the placement: an empty placement with "timeout" sends errormsg
  // alone, while an absent placement drops the error text too.
  if (placement) {
    if (!placement->empty()) params.push_back({"placement", std::string(*placement)});
    if (!errorMsg.empty()) params.push_back({"errormsg", std::string(errorMsg)});
  }
  if (auto* analytics = services::Analytics()) analytics->LogEvent(it->second, std::move(params));
}

void AnalyticsManager::LogGameEvent(std::string_view eventName) {
  Log::Info(Cat("Analytics event ", eventName));
  if (auto* analytics = services::Analytics()) analytics->LogEvent(eventName);
}

void AnalyticsManager::LogGameEvent(std::string_view eventName, std::string_view paramName,
                                    std::string_view paramValue) {
  if (auto* analytics = services::Analytics())
    analytics->LogEvent(eventName, {{std::string(paramName), std::string(paramValue)}});
}

void AnalyticsManager::LogGameEvent(std::string_view eventName, const Params& parameters) {
  std::vector<services::AnalyticsParam> params;
  params.reserve(parameters.size());
  // Every parameter goes to the debug log, on one line per event.
  std::string line = "Analytics event ";
  line += eventName;
  line += ':';
  for (auto& [name, value] : parameters) {
    params.push_back(ConvertParam(name, value));
    line += ' ';
    line += name;
    line += '=';
    line += ValueForLog(params.back().value);
  }
  Log::Info(line);
  // The vector is moved away here, so the debug line has to be finished before this call.
  if (auto* analytics = services::Analytics()) analytics->LogEvent(eventName, std::move(params));
}

void AnalyticsManager::SetUserProperty(std::string_view name, std::string_view value) {
  Log::Info(Cat("Analytics user property ", name, " = ", value));
  if (auto* analytics = services::Analytics()) analytics->SetUserProperty(name, value);
}

std::string AnalyticsManager::GetConfigData(std::string_view cfgName) const {
  auto* rc = services::RemoteConfig();
  if (!rc) return {};
  // A caller cannot tell a missing service or value from one that is set to an empty text.
  return rc->GetValue(cfgName).AsString().value_or("");
}

TW_REGISTER_COMPONENT(AnalyticsManager)
