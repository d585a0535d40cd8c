/*
 * Turns analytics calls into ordered JSON records and queues them on a line writer. Record lays
 * down the leading keys, each logging method adds its own, and the stored user id goes into the
 * records logged after it is set.
 */
#include "engine/services/LocalAnalytics.h"

#include "engine/core/WallClock.h"

namespace engine::services {

LocalAnalytics::LocalAnalytics(std::string path) : writer_(std::move(path), "analytics") {}

nlohmann::ordered_json LocalAnalytics::Record(const char* type, std::string_view name) const {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["time"] = FormatUtcIso8601(Wall().UtcNow());
  record["type"] = type;
  record["name"] = name;
  return record;
}

void LocalAnalytics::LogEvent(std::string_view name, std::vector<AnalyticsParam> params) {
  if (!enabled_) return;
  nlohmann::ordered_json record = Record("event", name);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (auto& p : params) {
    nlohmann::ordered_json entry = {{"name", std::move(p.name)}, {"type", AnalyticsTypeName(p.value)}};
    // Moves out whichever alternative is held, so the value keeps its JSON type. The type name
    // above is read first, while the value is intact.
    std::visit([&](auto& v) { entry["value"] = std::move(v); }, p.value);
    list.push_back(std::move(entry));
  }
  record["params"] = std::move(list);
  record["user_id"] = hasUserId_ ? nlohmann::ordered_json(userId_) : nlohmann::ordered_json();
  writer_.Append(record);
}

void LocalAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
  if (!enabled_) return;
  nlohmann::ordered_json record = Record("user_property", name);
  record["value"] = value;
  record["user_id"] = hasUserId_ ? nlohmann::ordered_json(userId_) : nlohmann::ordered_json();
  writer_.Append(record);
}

// Works while collection is off too. Until the first call user_id is null; an empty id is written
// as an empty string.
void LocalAnalytics::SetUserId(std::string_view id) {
  userId_ = id;
  hasUserId_ = true;
}

}  // namespace engine::services
