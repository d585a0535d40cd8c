/*
 * Writes the start of attribution and later ad revenue as JSON records through a line writer.
 * Start has to come first, since it sets the flag that lets revenue through.
 */
#include "engine/services/LocalAttribution.h"

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"

namespace engine::services {

// Only the first call counts; a later one writes nothing, even with another configuration.
void LocalAttribution::Start(const AttributionConfig& config) {
  if (started_) return;
  started_ = true;
  writer_.Append({{"time", FormatUtcIso8601(Wall().UtcNow())},
                  {"type", "start"},
                  {"app_token_set", !config.appToken.empty()},
                  {"environment", config.sandbox ? "sandbox" : "production"},
                  {"log_level", config.logLevel == AttributionConfig::LogLevel::Verbose ? "verbose" : "info"},
                  {"allow_suppress_log_level", config.allowSuppressLogLevel},
                  {"send_in_background", config.sendInBackground},
                  {"cost_data_in_attribution", config.costDataInAttribution},
                  {"social_app_id", config.socialAppId}});
}

void LocalAttribution::TrackAdRevenue(const AdRevenue& revenue) {
  if (!started_) {
    // The flag limits the warning to one, but revenue is dropped on each early call, and Start
    // does not replay it.
    if (!warnedEarly_) {
      warnedEarly_ = true;
      Log::Warning("Attribution: ad revenue reported before the start; dropped");
    }
    return;
  }
  writer_.Append({{"time", FormatUtcIso8601(Wall().UtcNow())},
                  {"type", "ad_revenue"},
                  {"source", revenue.source},
                  {"revenue", revenue.revenue},
                  {"currency", revenue.currency},
                  {"network", revenue.network},
                  {"unit", revenue.unit},
                  {"placement", revenue.placement}});
}

}  // namespace engine::services
