#pragma once
// The one place that wires the platform services of a launch: the local
// implementations (files in the data folder, HTTP through libcurl), with the
// remote-configuration source from `--remote-config` or else the setting
// "remoteConfig.url" (empty: no fetch, as a launch without network), and the
// ad network and consent service chosen by `AdsSetup`.
#include <memory>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/services/LocalAds.h"
#include "engine/services/Services.h"

struct CommandArgs;

// The source the remote configuration is fetched from this launch.
std::string RemoteConfigSource(const CommandArgs& args);

// Which ad network and consent service a launch uses. "local": the network
// and the consent dialog drawn in the window; "scripted": the scripted
// network (headless runs: ads end as the defaults of ScriptedAds say) and no
// consent service, so no answer is ever recorded without a screen; "none":
// no ad network (the game starts without ads) and no consent service.
struct AdsSetup {
  std::string network = "scripted";
  engine::services::LocalAdsSettings settings;
};

// The shipped "adNetwork" settings, overridden by `--ad-network` (a JSON
// object inline, or the path of a file holding one; a bad one is warned
// about and ignored). "auto" becomes "local" with a window, "scripted"
// headless.
AdsSetup AdNetworkSetup(const CommandArgs& args, bool headless);

// `--time-server URL[,URL...]`: the game clock asks these instead of the
// settings' addresses (plain http allowed, for a local server). False, with
// `error` filled, when an address is not http(s).
bool ApplyTimeServerFlag(const CommandArgs& args, std::string& error);

// The local services, posting their answers to `queue`, keeping their files
// in `dataDir`.
engine::services::ServiceSet MakeLocalServices(const std::shared_ptr<engine::MainThreadQueue>& queue,
                                               const std::string& dataDir,
                                               const std::string& remoteConfigSource,
                                               const AdsSetup& ads = {});
