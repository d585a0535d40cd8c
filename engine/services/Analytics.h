#pragma once
// The analytics service: named events with typed parameters, user
// properties and a user id. Calls return at once; delivery (a file, a
// network) is the implementation's business and never blocks the caller.
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::services {

// A parameter value as the service stores it: a 64-bit integer, a double or
// a text. (Callers convert their own types first.)
using AnalyticsValue = std::variant<std::int64_t, double, std::string>;

struct AnalyticsParam {
  std::string name;
  AnalyticsValue value;
  bool operator==(const AnalyticsParam&) const = default;
};

// "int", "double" or "string".
const char* AnalyticsTypeName(const AnalyticsValue& value);

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  // Parameters in the order given.
  virtual void LogEvent(std::string_view name, std::vector<AnalyticsParam> params = {}) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
  virtual void SetUserId(std::string_view id) = 0;
  // While off, events and properties are dropped. On until switched off.
  virtual void SetCollectionEnabled(bool enabled) = 0;

  // The standard event of a launch.
  static constexpr const char* kAppOpen = "app_open";
};

}  // namespace engine::services
