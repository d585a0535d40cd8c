/*
 * Answers questions about the desktop it runs on: an install id, Wi-Fi state, network connection
 * and host name look-ups. The constructor settles the id once, from its file or freshly made, and
 * sets up a resolver only when given a queue. The Wi-Fi and connection queries read the system
 * anew on each call, so their answers may change between calls. A second implementation answers
 * from fields a test sets and records the names looked up. Both take the UTC offset from the
 * shared wall clock.
 */
#include "engine/services/LocalDevice.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cctype>
#include <filesystem>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/WallClock.h"

namespace engine::services {
namespace {

// Accepts only the form NewId produces, 32 lower-case hex digits; the same digits in upper case
// count as damaged and get replaced.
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
  // Eight draws give four digits each, so 32 digits or 128 bits. Only the low 16 bits of a draw
  // are used, lowest digit first: 0x12345678 adds "8765".
  for (int i = 0; i < 8; ++i) {
    unsigned v = device();
    for (int k = 0; k < 4; ++k, v >>= 4) id.push_back(kHex[v & 15]);
  }
  return id;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

}  // namespace

const char* WifiStateName(WifiState state) {
  switch (state) {
    case WifiState::Disabling:
      return "Disabling";
    case WifiState::Disabled:
      return "Disabled";
    case WifiState::Enabling:
      return "Enabling";
    case WifiState::Enabled:
      return "Enabled";
    case WifiState::Unknown:
      return "Unknown";
  }
  return "Unknown";
}

const char* ReachabilityName(Reachability reachability) {
  switch (reachability) {
    case Reachability::NotReachable:
      return "NotReachable";
    case Reachability::ViaCarrierDataNetwork:
      return "ViaCarrierDataNetwork";
    case Reachability::ViaLocalAreaNetwork:
      return "ViaLocalAreaNetwork";
  }
  return "NotReachable";
}

// ---------------------------------------------------------------- LocalDevice

LocalDevice::LocalDevice(std::string dataDir, std::shared_ptr<MainThreadQueue> queue, std::string sysNetDir)
    : sysNetDir_(std::move(sysNetDir)) {
  if (queue) resolver_ = std::make_unique<HostResolver>(std::move(queue));
  const std::string path = paths::Join(dataDir, kIdFileName);
  bool haveId = false;
  if (auto text = resources::ReadFile(path)) {
    std::string trimmed = Trimmed(*text);
    if (LooksLikeId(trimmed)) {
      id_ = trimmed;
      haveId = true;
    } else {
      Log::Warning(Cat("The device id in ", path, " is damaged; a new one is made"));
    }
  }
  // Covers a missing file as well as a damaged one; only the damaged one has been warned about by
  // now.
  if (!haveId) {
    id_ = NewId();
    if (!resources::WriteFileAtomic(path, id_ + "\n"))
      Log::Warning(Cat("Cannot keep the device id in ", path, "; it lasts for this launch only"));
  }
  const WifiStateQuery wifi = WifiStatus();
  Log::Info(Cat("Device: a desktop, so Wi-Fi is read from ", sysNetDir_, " (",
                wifi.error.empty() ? WifiStateName(wifi.state) : wifi.error.c_str(),
                "), reachability from the network interfaces (", ReachabilityName(InternetReachability()),
                "), and there is no API level (0)"));
}

std::chrono::seconds LocalDevice::UtcOffset() const { return Wall().UtcOffset(); }

WifiStateQuery LocalDevice::WifiStatus() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(sysNetDir_, ec);
  // Unknown with an error text means the folder could not be read; Unknown with an empty text, at
  // the end, means no wireless interface was found.
  if (ec) return {WifiState::Unknown, Cat("cannot read ", sysNetDir_, ": ", ec.message())};
  bool anyWireless = false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path dir = it->path();
    // Either entry marks an interface as wireless. Wired ones are skipped here, so a cable that is
    // "up" never reads as Wi-Fi enabled.
    if (!fs::exists(dir / "wireless", ec) && !fs::exists(dir / "phy80211", ec)) continue;
    anyWireless = true;
    auto state = resources::ReadFile((dir / "operstate").string());
    // The file's text ends in a newline, hence the trim. One interface that is up settles the
    // answer; an unreadable state counts as not up.
    if (state && Trimmed(*state) == "up") return {WifiState::Enabled, ""};
  }
  return {anyWireless ? WifiState::Disabled : WifiState::Unknown, ""};
}

bool LocalDevice::NetworkConnected() const {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool connected = false;
  for (ifaddrs* a = list; a && !connected; a = a->ifa_next) {
    // An entry may carry no address at all, so the pointer is tested before the family is read
    // below.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
    // An interface is listed once per address, and link-layer entries come up too; only an IPv4 or
    // IPv6 one counts.
    connected = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
  }
  // The loop stops through its condition rather than by returning, so the list is freed on every
  // path.
  freeifaddrs(list);
  return connected;
}

Reachability LocalDevice::InternetReachability() const {
  return NetworkConnected() ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
}

HostLookupCall LocalDevice::ResolveHostName(std::string host, HostResolver::Callback done) {
  if (!resolver_) return HostLookupCall::Answered({false, "no main-thread queue to answer on", {}});
  return resolver_->Lookup(std::move(host), std::move(done));
}

// ------------------------------------------------------------ RecordingDevice

RecordingDevice::RecordingDevice(std::shared_ptr<MainThreadQueue> queue) : queue_(std::move(queue)) {}

std::chrono::seconds RecordingDevice::UtcOffset() const { return Wall().UtcOffset(); }

HostLookupCall RecordingDevice::ResolveHostName(std::string host, HostResolver::Callback done) {
  lookups.push_back(host);
  // Without a queue, `done` runs inside this call, before the caller has the returned answer in
  // hand.
  if (!queue_) {
    HostLookup result = resolve ? resolve(host) : HostLookup{true, "", {"127.0.0.1"}};
    if (done) done(result);
    return HostLookupCall::Answered(std::move(result));
  }
  HostResolver::ResolveFunction fn = resolve ? resolve : [](const std::string&) {
    return HostLookup{true, "", {"127.0.0.1"}};
  };
  // A resolver per look-up: the test may change `resolve` between them.
  return HostResolver(queue_, std::move(fn)).Lookup(std::move(host), std::move(done));
}

}  // namespace engine::services
