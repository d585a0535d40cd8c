// The analytics reports of the bridge: thin builders over AnalyticsManager,
// with the first-start and first-win flags of each level.
#include <string>

#include "engine/core/PrefStore.h"
#include "game/ads/BridgeController.h"
#include "game/analytics/AnalyticsManager.h"

namespace Corvane::Bridge {
namespace {

// `prefix` followed by the level; the prefix carries the zeros ("level_start_00" + 7).
std::string Numbered(const char* prefix, int level) { return prefix + std::to_string(level); }

// The prefix that zero-fills the level to three digits.
const char* ThreeDigits(int level, const char* below10, const char* below100, const char* rest) {
  // Level 7 takes the first prefix and becomes "level_start_007", 42 becomes "level_start_042" and
  // 120 "level_start_120". From 1000 on the number simply grows longer.
  return level < 10 ? below10 : level < 100 ? below100 : rest;
}

// True the first time: the flag at `key` goes from 0 to 1.
bool FirstTime(const std::string& key) {
  // Any stored value other than 0 counts as already seen. The test and the write belong together:
  // a second call with the same key returns false, so call it once per report.
  if (engine::Prefs().GetInt(key, 0) != 0) return false;
  engine::Prefs().SetInt(key, 1);
  return true;
}

}  // namespace

// The analytics reference is set on the scene object and may be empty; this report and the ones
// below are then dropped silently.
void BridgeController::LogAdsEvent(AdsEvent eventType, std::optional<std::string_view> placement,
                                   std::string_view errorMsg) {
  if (analytics) analytics->LogAdsEvent(eventType, placement, errorMsg);
}

void BridgeController::LogEvent(std::string_view eventName) {
  if (analytics) analytics->LogGameEvent(eventName);
}

void BridgeController::LogEvent(std::string_view eventName, std::string_view paramName,
                                std::string_view paramValue) {
  if (analytics) analytics->LogGameEvent(eventName, paramName, paramValue);
}

void BridgeController::LogEvent(std::string_view eventName, const AnalyticsParams& parameters) {
  if (analytics) analytics->LogGameEvent(eventName, parameters);
}

// The named property setters below all pass through here, so this one null test covers them.
void BridgeController::SetUserProperty(std::string_view name, std::string_view value) {
  if (analytics) analytics->SetUserProperty(name, value);
}

void BridgeController::SetPropertyRetendDay(std::string_view value) { SetUserProperty("retent_type", value); }
void BridgeController::SetPropertyDayPlayed(std::string_view value) {
  SetUserProperty("days_playing", value);
}
void BridgeController::SetPropertyLevel(std::string_view value) { SetUserProperty("level_reach", value); }
void BridgeController::SetPropertyCoinSpend(std::string_view value) { SetUserProperty("total_spent", value); }
void BridgeController::SetPropertyCoinEarn(std::string_view value) { SetUserProperty("total_earn", value); }
// AppVersion returns a temporary string that lives only until the end of this statement, so a
// receiver that keeps the value must copy it.
void BridgeController::SetPropertyAppVersion() { SetUserProperty("app_version", AppVersion()); }

// The first start of level 7 sends "start_level", sets "playlevel_7" and sends "level_start_007";
// each later start sends "start_level" and "level_retry_007". The flag sits in the preference
// store, so a restart of the game does not make a level new again.
void BridgeController::LogLevelStartWithParameter(int level) {
  LogEvent("start_level", AnalyticsParams{{"level", level}});
  if (FirstTime("playlevel_" + std::to_string(level)))
    LogEvent(Numbered(ThreeDigits(level, "level_start_00", "level_start_0", "level_start_"), level));
  else
    LogEvent(Numbered(ThreeDigits(level, "level_retry_00", "level_retry_0", "level_retry_"), level));
}

// The same scheme for maps, filled to four digits: map 7 gives "map_start_0007" and map 1234 gives
// "map_start_1234". The flags use their own "playmap_" keys, so starting level 7 does not turn the
// first start of map 7 into a retry.
void BridgeController::LogLevelStartWithParameterGame2(int level) {
  LogEvent("start_map", AnalyticsParams{{"map", level}});
  auto prefix = [level](const char* p000, const char* p00, const char* p0, const char* p) {
    return level < 10 ? p000 : level < 100 ? p00 : level < 1000 ? p0 : p;
  };
  if (FirstTime("playmap_" + std::to_string(level)))
    LogEvent(Numbered(prefix("map_start_000", "map_start_00", "map_start_0", "map_start_"), level));
  else
    LogEvent(Numbered(prefix("map_retry_000", "map_retry_00", "map_retry_0", "map_retry_"), level));
}

// The win flag is separate from the start flag. Winning level 7 again sends only "win_level",
// while "level_complete_007" goes out once.
void BridgeController::LogLevelCompleteWithParameter(int level) {
  LogEvent("win_level", AnalyticsParams{{"level", level}});
  if (FirstTime("winlevel_" + std::to_string(level)))
    LogEvent(Numbered(ThreeDigits(level, "level_complete_00", "level_complete_0", "level_complete_"), level));
}

// Keeps no flag, so each failure is reported in the same way.
void BridgeController::LogLevelFailWithParameter(int level) {
  LogEvent("lose_level", AnalyticsParams{{"level", level}});
}

void BridgeController::LogSpendCurrency(std::string_view typeCurrency, int amountSpend,
                                        std::string_view itemName) {
  // The views are copied into strings, so the parameters own their text and do not depend on the
  // caller's buffers.
  LogEvent("spend_virtual_currency", AnalyticsParams{{"virtual_currency_name", std::string(typeCurrency)},
                                                     {"value", amountSpend},
                                                     {"item_name", std::string(itemName)}});
}

// Same layout as the spending report, except that the third parameter is "source" in place of
// "item_name".
void BridgeController::LogEarnCurrency(std::string_view typeCurrency, int amountEarn,
                                       std::string_view source) {
  LogEvent("earn_virtual_currency", AnalyticsParams{{"virtual_currency_name", std::string(typeCurrency)},
                                                    {"value", amountEarn},
                                                    {"source", std::string(source)}});
}

}  // namespace Corvane::Bridge
