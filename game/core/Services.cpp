#include "game/core/Services.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/LocalAttribution.h"
#include "engine/services/LocalDevice.h"
#include "engine/services/LocalRemoteConfig.h"
#include "game/core/CommandLine.h"
#include "game/timeservice/TimeServers.h"

namespace services = engine::services;

std::string RemoteConfigSource(const CommandArgs& args) {
  auto it = args.values.find("remote-config");
  if (it != args.values.end()) return it->second;
  return engine::settings::GetString("remoteConfig.url");
}

services::ServiceSet MakeLocalServices(const std::shared_ptr<engine::MainThreadQueue>& queue,
                                       const std::string& dataDir, const std::string& remoteConfigSource) {
  services::ServiceSet set;
  set.http = std::make_shared<engine::net::HttpClient>(queue);
  set.analytics = std::make_shared<services::LocalAnalytics>(
      engine::paths::Join(dataDir, services::LocalAnalytics::kFileName));
  set.attribution = std::make_shared<services::LocalAttribution>(
      engine::paths::Join(dataDir, services::LocalAttribution::kFileName));
  set.remoteConfig = std::make_shared<services::LocalRemoteConfig>(queue, set.http, remoteConfigSource);
  set.device = std::make_shared<services::LocalDevice>(dataDir, queue);
  return set;
}

bool ApplyTimeServerFlag(const CommandArgs& args, std::string& error) {
  auto it = args.values.find("time-server");
  if (it == args.values.end()) return true;
  // A comma-separated list is asked in order, like the settings' five.
  std::vector<std::string> urls;
  std::string rest = it->second;
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t comma = std::min(rest.find(',', start), rest.size());
    std::string url = rest.substr(start, comma - start);
    if (!url.empty()) urls.push_back(std::move(url));
    start = comma + 1;
  }
  if (urls.empty() || !OverrideTimeServerAddresses(urls)) {
    error = "--time-server needs http:// or https:// addresses (comma-separated), got '" + it->second + "'";
    return false;
  }
  return true;
}
