#include "game/core/Services.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/LocalAttribution.h"
#include "engine/services/LocalDevice.h"
#include "engine/services/LocalRemoteConfig.h"
#include "game/core/CommandLine.h"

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
  set.device = std::make_shared<services::LocalDevice>(dataDir);
  return set;
}
