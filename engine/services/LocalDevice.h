#pragma once
// Device queries on this machine, and a settable stand-in for tests.
//
// The UTC offset is the installed wall clock's (engine/core/WallClock.h), so a
// test that moves the fake clock's zone moves the device's with it. The
// unique identifier is a random 128-bit number made at the first launch and
// kept in the file "device-id" of the data folder; when the file cannot be
// written, the identifier lives for this launch only (with one warning).
#include <string>

#include "engine/services/Device.h"

namespace engine::services {

class LocalDevice final : public DeviceService {
 public:
  static constexpr const char* kIdFileName = "device-id";

  // `dataDir`: where the identifier is kept.
  explicit LocalDevice(std::string dataDir);

  std::chrono::seconds UtcOffset() const override;
  std::string UniqueIdentifier() const override { return id_; }

 private:
  std::string id_;
};

class RecordingDevice final : public DeviceService {
 public:
  std::chrono::seconds UtcOffset() const override;
  std::string UniqueIdentifier() const override { return uniqueIdentifier; }

  std::string uniqueIdentifier = "test-device";
};

}  // namespace engine::services
