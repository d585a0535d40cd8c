#pragma once
// Questions the game asks the device. This holds what the services need so
// far; the clock and connectivity work adds Wi-Fi state, reachability, the
// API level and host-name resolution here. Main thread only.
#include <chrono>
#include <string>

namespace engine::services {

class DeviceService {
 public:
  virtual ~DeviceService() = default;
  // The device's current offset from UTC (local = UTC + offset).
  virtual std::chrono::seconds UtcOffset() const = 0;
  // An identifier of this install that stays the same from launch to launch.
  virtual std::string UniqueIdentifier() const = 0;
};

}  // namespace engine::services
