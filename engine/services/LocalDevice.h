#pragma once
// Device queries on this machine, and a settable stand-in for tests.
//
// The UTC offset is the installed wall clock's (engine/core/WallClock.h), so a
// test that moves the fake clock's zone moves the device's with it. The
// unique identifier is a random 128-bit number made at the first launch and
// kept in the file "device-id" of the data folder; when the file cannot be
// written, the identifier lives for this launch only (with one warning).
//
// A desktop has no phone radio and no API level, so LocalDevice answers what
// the machine shows (one info line at start says so):
//  - Wi-Fi: Enabled when a wireless interface of /sys/class/net is up,
//    Disabled when there are wireless interfaces and none is up, Unknown on a
//    machine without any (a wired desktop);
//  - connected and reachable (as a local-area network): some interface other
//    than the loopback is up and running with an address;
//  - API level: 0;
//  - host names: the system resolver, off the main thread.
#include <memory>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/services/Device.h"

namespace engine::services {

class LocalDevice final : public DeviceService {
 public:
  static constexpr const char* kIdFileName = "device-id";
  static constexpr const char* kSysNetDir = "/sys/class/net";

  // `dataDir`: where the identifier is kept; `queue`: where look-ups answer
  // (without one they fail at once); `sysNetDir`: the network interfaces'
  // folder (tests point it at a fixture).
  explicit LocalDevice(std::string dataDir, std::shared_ptr<MainThreadQueue> queue = nullptr,
                       std::string sysNetDir = kSysNetDir);

  std::chrono::seconds UtcOffset() const override;
  std::string UniqueIdentifier() const override { return id_; }
  WifiStateQuery WifiStatus() const override;
  bool NetworkConnected() const override;
  Reachability InternetReachability() const override;
  int ApiLevel() const override { return 0; }
  HostLookupCall ResolveHostName(std::string host, HostResolver::Callback done = {}) override;

 private:
  std::string id_;
  std::string sysNetDir_;
  std::unique_ptr<HostResolver> resolver_;
};

// Answers what the test sets. Host names resolve through `resolve` on a
// look-up thread when a queue is given, at once otherwise (the answer is then
// already there when the call returns); with no `resolve` every name is found.
class RecordingDevice final : public DeviceService {
 public:
  RecordingDevice() = default;
  explicit RecordingDevice(std::shared_ptr<MainThreadQueue> queue);

  std::chrono::seconds UtcOffset() const override;
  std::string UniqueIdentifier() const override { return uniqueIdentifier; }
  WifiStateQuery WifiStatus() const override { return wifi; }
  bool NetworkConnected() const override { return connected; }
  Reachability InternetReachability() const override { return reachability; }
  int ApiLevel() const override { return apiLevel; }
  HostLookupCall ResolveHostName(std::string host, HostResolver::Callback done = {}) override;

  std::string uniqueIdentifier = "test-device";
  WifiStateQuery wifi{WifiState::Enabled, ""};
  bool connected = true;
  Reachability reachability = Reachability::ViaLocalAreaNetwork;
  int apiLevel = 33;
  HostResolver::ResolveFunction resolve;
  // Every name asked for, in order (main thread).
  std::vector<std::string> lookups;

 private:
  std::shared_ptr<MainThreadQueue> queue_;
  std::unique_ptr<HostResolver> resolver_;
};

}  // namespace engine::services
