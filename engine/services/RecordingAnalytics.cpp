/*
 * Keeps analytics and attribution calls in memory so a test can inspect them. Events and user
 * properties are dropped while collection is off, and ad revenue is dropped until attribution has
 * started.
 */
#include "engine/services/RecordingAnalytics.h"

namespace engine::services {

const AnalyticsValue* RecordingAnalytics::Event::Param(std::string_view paramName) const {
  for (auto& p : params)
    if (p.name == paramName) return &p.value;
  return nullptr;
}

void RecordingAnalytics::LogEvent(std::string_view name, std::vector<AnalyticsParam> params) {
  if (!collectionEnabled) return;
  events.push_back({std::string(name), std::move(params)});
}

void RecordingAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
  if (!collectionEnabled) return;
  // Setting "level" to "1" and then "2" leaves two entries here but only "2" in the map.
  propertyLog.emplace_back(name, value);
  properties[std::string(name)] = std::string(value);
}

std::vector<std::string> RecordingAnalytics::EventNames() const {
  std::vector<std::string> names;
  for (auto& e : events) names.push_back(e.name);
  return names;
}

int RecordingAnalytics::Count(std::string_view name) const {
  int n = 0;
  for (auto& e : events) n += e.name == name;
  return n;
}

// Searches from the newest back. The pointer goes into `events`, so a later LogEvent or Clear may
// invalidate it.
const RecordingAnalytics::Event* RecordingAnalytics::Last(std::string_view name) const {
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

// The user id and the collection switch are left as they are.
void RecordingAnalytics::Clear() {
  events.clear();
  propertyLog.clear();
  properties.clear();
}

void RecordingAttribution::Start(const AttributionConfig& c) {
  ++startCalls;
  // The first configuration stays; later calls only raise the count.
  if (!config) config = c;
}

void RecordingAttribution::TrackAdRevenue(const AdRevenue& revenue) {
  if (config) revenues.push_back(revenue);
}

}  // namespace engine::services
