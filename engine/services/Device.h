#pragma once
// Questions the game asks the device: its time zone, its identifier, the
// state of its network (Wi-Fi, reachability), its platform API level, and
// host-name look-ups. Main thread only; a look-up runs off it and answers on
// it (HostResolver.h).
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/services/HostResolver.h"

namespace engine::services {

// The phone's Wi-Fi states, with the platform's numbers.
enum class WifiState : std::uint8_t { Disabling = 0, Disabled = 1, Enabling = 2, Enabled = 3, Unknown = 4 };
const char* WifiStateName(WifiState state);  // "Disabling", ...

// A Wi-Fi query that can fail: `error` is non-empty when it did (`state` is
// then meaningless).
struct WifiStateQuery {
  WifiState state = WifiState::Unknown;
  std::string error;
};

// Whether any network can be reached, and how.
enum class Reachability : std::uint8_t { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };
const char* ReachabilityName(Reachability reachability);

class DeviceService {
 public:
  virtual ~DeviceService() = default;
  // The device's current offset from UTC (local = UTC + offset).
  virtual std::chrono::seconds UtcOffset() const = 0;
  // An identifier of this install that stays the same from launch to launch.
  virtual std::string UniqueIdentifier() const = 0;

  // The Wi-Fi radio's state.
  virtual WifiStateQuery WifiStatus() const = 0;
  // A network is active and connected (says nothing of the internet beyond it).
  virtual bool NetworkConnected() const = 0;
  virtual Reachability InternetReachability() const = 0;
  // The platform's API level; 0 when there is none or the query failed.
  virtual int ApiLevel() const = 0;
  // Resolves a host name off the main thread; the answer arrives on it.
  [[nodiscard]] virtual HostLookupCall ResolveHostName(std::string host,
                                                       HostResolver::Callback done = {}) = 0;
};

}  // namespace engine::services
