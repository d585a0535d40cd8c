/*
 * Turns the command-line flags and settings of a launch into the local services it runs with.
 * RemoteConfigSource and AdNetworkSetup each settle one choice, and MakeLocalServices takes both
 * results as arguments and builds the objects. ApplyTimeServerFlag stands apart: it overrides the
 * time server addresses and reports a bad flag to its caller, whereas a bad --ad-network is logged
 * and the launch goes on.
 */
#include "game/core/Services.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/LocalAttribution.h"
#include "engine/services/LocalConsent.h"
#include "engine/services/LocalDevice.h"
#include "engine/services/LocalRemoteConfig.h"
#include "engine/services/ScriptedAds.h"
#include "game/core/CommandLine.h"
#include "game/localization/GameLanguage.h"
#include "game/timeservice/TimeServers.h"

namespace services = engine::services;
using engine::Cat;
using engine::Log;

// A flag that is present wins even when its value is empty; the setting is read only when the flag
// is absent.
std::string RemoteConfigSource(const CommandArgs& args) {
  auto it = args.values.find("remote-config");
  if (it != args.values.end()) return it->second;
  return engine::settings::GetString("remoteConfig.url");
}

AdsSetup AdNetworkSetup(const CommandArgs& args, bool headless) {
  AdsSetup setup;
  setup.settings = services::LocalAdsSettings::FromSettings();
  if (auto it = args.values.find("ad-network"); it != args.values.end()) {
    const std::string& value = it->second;
    // A value starting with '{' is taken as the JSON itself; anything else, an empty value
    // included, is read as a path.
    const bool inline_ = !value.empty() && value.front() == '{';
    std::optional<std::string> text =
        inline_ ? std::optional<std::string>(value) : engine::resources::ReadFile(value);
    if (!text) {
      Log::Warning(Cat("--ad-network: cannot read ", value, "; the shipped ad network settings apply"));
    } else {
      // With exceptions turned off, parse returns a discarded value for malformed text, so a bad
      // flag ends in a warning instead of a throw.
      engine::Json doc = engine::Json::parse(*text, nullptr, false);
      if (doc.is_discarded())
        Log::Warning(Cat("--ad-network: ", inline_ ? std::string("the value") : value,
                         " is not JSON; the shipped ad network settings apply"));
      else
        setup.settings.Apply(doc, "--ad-network");
    }
  }
  // Read after Apply, so that a network named in the override counts. Only this copy is resolved:
  // setup.settings.network still says "auto".
  setup.network = setup.settings.network;
  if (setup.network == "auto") setup.network = headless ? "scripted" : "local";
  return setup;
}

services::ServiceSet MakeLocalServices(const std::shared_ptr<engine::MainThreadQueue>& queue,
                                       const std::string& dataDir, const std::string& remoteConfigSource,
                                       const AdsSetup& ads) {
  services::ServiceSet set;
  // Created before the remote configuration, which is handed this same client.
  set.http = std::make_shared<engine::net::HttpClient>(queue);
  set.analytics = std::make_shared<services::LocalAnalytics>(
      engine::paths::Join(dataDir, services::LocalAnalytics::kFileName));
  set.attribution = std::make_shared<services::LocalAttribution>(
      engine::paths::Join(dataDir, services::LocalAttribution::kFileName));
  set.remoteConfig = std::make_shared<services::LocalRemoteConfig>(queue, set.http, remoteConfigSource);
  set.device = std::make_shared<services::LocalDevice>(dataDir, queue);
  if (ads.network == "local") {
    auto consent = std::make_shared<services::LocalConsent>(
        queue, engine::paths::Join(dataDir, services::LocalConsent::kFileName));
    consent->SetTextLookup([](std::string_view key) { return GameLanguage::getText(key); });
    // A weak pointer, so the ads do not keep the consent service alive. Once it is gone, or while
    // the answer is anything but Granted, the callback returns false.
    std::weak_ptr<services::LocalConsent> weak = consent;
    set.consent = consent;
    set.ads = std::make_shared<services::LocalAds>(queue, ads.settings, [weak] {
      auto c = weak.lock();
      return c && c->Answer() == services::ConsentAnswer::Granted;
    });
  } else if (ads.network == "scripted") {
    // No consent service: without a screen nobody can answer, and nothing
    // may be recorded in the player's name.
    auto scripted = std::make_shared<services::ScriptedAds>(queue);
    scripted->initInfo.geography = ads.settings.geography;
    set.ads = scripted;
  }
  // A name that matches neither branch, such as "none", leaves set.ads and set.consent as
  // ServiceSet initialises them.
  Log::Info(Cat("Ad network: ", ads.network));
  return set;
}

bool ApplyTimeServerFlag(const CommandArgs& args, std::string& error) {
  auto it = args.values.find("time-server");
  if (it == args.values.end()) return true;
  // A comma-separated list is asked in order, like the settings' five.
  std::vector<std::string> urls;
  std::string rest = it->second;
  // For "a,,b" start goes 0, 2, 3, 5: "a" is kept, the empty piece is skipped, "b" is kept. After
  // the last piece, min turns npos into the size, so start passes the end and the loop stops.
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t comma = std::min(rest.find(',', start), rest.size());
    std::string url = rest.substr(start, comma - start);
    if (!url.empty()) urls.push_back(std::move(url));
    start = comma + 1;
  }
  // A value of nothing but commas leaves no address and fails like a rejected one.
  if (urls.empty() || !OverrideTimeServerAddresses(urls)) {
    error = "--time-server needs http:// or https:// addresses (comma-separated), got '" + it->second + "'";
    return false;
  }
  return true;
}
