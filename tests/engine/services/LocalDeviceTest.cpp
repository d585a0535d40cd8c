// The device's identifier survives launches and a damaged file; its UTC
// offset is the wall clock's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/services/LocalDevice.h"

namespace engine::services {
namespace {

namespace fs = std::filesystem;

// Treats each new LocalDevice on a folder as one launch and compares the identifiers it reports,
// then checks the UTC offset against a fake clock. Nothing but the folder links two launches, so
// an equal id must have come from the file.
TEST(LocalDeviceTest, TheIdentifierIsKeptAcrossLaunchesAndRemadeWhenDamaged) {
  const fs::path dir = fs::temp_directory_path() / ("tw-device-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string first = LocalDevice(dir.string()).UniqueIdentifier();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(LocalDevice(dir.string()).UniqueIdentifier(), first);
  const fs::path other = dir / "other";
  fs::create_directories(other);
  EXPECT_NE(LocalDevice(other.string()).UniqueIdentifier(), first) << "two installs share an id";

  // The temporary stream closes at the end of this statement, so the damage is on disk before the
  // next launch reads it.
  std::ofstream(dir / LocalDevice::kIdFileName) << "garbage\n";
  LogCapture log;
  const std::string remade = LocalDevice(dir.string()).UniqueIdentifier();
  EXPECT_EQ(remade.size(), 32u);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "damaged"));
  // The replacement must have been saved as well, not just returned.
  EXPECT_EQ(LocalDevice(dir.string()).UniqueIdentifier(), remade);

  // A folder that does not exist: an id for this launch, with a warning.
  LogCapture log2;
  EXPECT_EQ(LocalDevice((dir / "missing" / "deeper").string()).UniqueIdentifier().size(), 32u);
  EXPECT_EQ(log2.Count(LogLevel::Warning), 1);
  fs::remove_all(dir);
}

TEST(LocalDeviceTest, TheOffsetFollowsTheWallClock) {
  auto clock = std::make_unique<FakeWallClock>();
  // The install takes over ownership, so this pointer is valid only until the clock is replaced at
  // the end.
  FakeWallClock* fake = clock.get();
  InstallWallClock(std::move(clock));
  LocalDevice device(fs::temp_directory_path().string());
  fake->SetUtcOffset(std::chrono::hours(7));
  EXPECT_EQ(device.UtcOffset(), std::chrono::hours(7));
  // Minus 3 hours 30 minutes covers a negative offset with a part hour. The device was built
  // before either offset was set, so it has to ask the clock on each call.
  fake->SetUtcOffset(std::chrono::minutes(-210));
  EXPECT_EQ(device.UtcOffset(), std::chrono::minutes(-210));
  InstallWallClock(nullptr);
}

}  // namespace
}  // namespace engine::services
