#pragma once
// The one place that wires the platform services of a launch: the local
// implementations (files in the data folder, HTTP through libcurl), with the
// remote-configuration source from `--remote-config` or else the setting
// "remoteConfig.url" (empty: no fetch, as a launch without network).
#include <memory>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/services/Services.h"

struct CommandArgs;

// The source the remote configuration is fetched from this launch.
std::string RemoteConfigSource(const CommandArgs& args);

// `--time-server URL[,URL...]`: the game clock asks these instead of the
// settings' addresses (plain http allowed, for a local server). False, with
// `error` filled, when an address is not http(s).
bool ApplyTimeServerFlag(const CommandArgs& args, std::string& error);

// The local services, posting their answers to `queue`, keeping their files
// in `dataDir`.
engine::services::ServiceSet MakeLocalServices(const std::shared_ptr<engine::MainThreadQueue>& queue,
                                               const std::string& dataDir,
                                               const std::string& remoteConfigSource);
