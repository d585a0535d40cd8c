/*
 * Gives the kind held by an analytics value as fixed text, with "string" the fallthrough.
 */
#include "engine/services/Analytics.h"

namespace engine::services {

const char* AnalyticsTypeName(const AnalyticsValue& value) {
  if (std::holds_alternative<std::int64_t>(value)) return "int";
  if (std::holds_alternative<double>(value)) return "double";
  return "string";
}

}  // namespace engine::services
