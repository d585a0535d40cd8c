#include "engine/services/LocalDevice.h"

#include <cctype>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/WallClock.h"

namespace engine::services {
namespace {

bool LooksLikeId(const std::string& text) {
  if (text.size() != 32) return false;
  for (unsigned char c : text)
    if (!std::isxdigit(c) || std::isupper(c)) return false;
  return true;
}

std::string NewId() {
  // Not the game's seeded generator: ids must differ between installs.
  std::random_device device;
  static const char* kHex = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 8; ++i) {
    unsigned v = device();
    for (int k = 0; k < 4; ++k, v >>= 4) id.push_back(kHex[v & 15]);
  }
  return id;
}

}  // namespace

LocalDevice::LocalDevice(std::string dataDir) {
  const std::string path = paths::Join(dataDir, kIdFileName);
  if (auto text = resources::ReadFile(path)) {
    std::string trimmed = *text;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
    if (LooksLikeId(trimmed)) {
      id_ = trimmed;
      return;
    }
    Log::Warning(Cat("The device id in ", path, " is damaged; a new one is made"));
  }
  id_ = NewId();
  if (!resources::WriteFileAtomic(path, id_ + "\n"))
    Log::Warning(Cat("Cannot keep the device id in ", path, "; it lasts for this launch only"));
}

std::chrono::seconds LocalDevice::UtcOffset() const { return Wall().UtcOffset(); }

std::chrono::seconds RecordingDevice::UtcOffset() const { return Wall().UtcOffset(); }

}  // namespace engine::services
