/*
 * Finds out whether the device is online with tasks that wait across frames instead of blocking.
 * Check is the common entry: the delayed first check, a regained focus and the offline retry all
 * go through it, and it starts RunCheck. RunCheck combines the Wi-Fi state with HostNameTest,
 * stores the outcome in isOnline, emits one of the two signals and, when offline, schedules
 * Recheck. IsOnline runs the same host test on its own and leaves that state alone.
 */
#include "game/device/ConnectInternetManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "game/timeservice/MyTime.h"
#include "game/timeservice/TimeServers.h"

using engine::Cat;
using engine::Log;
namespace services = engine::services;

namespace Qeru {

ConnectInternetManager* ConnectInternetManager::instance = nullptr;

namespace {

// The host names the test resolves: the clock's addresses when it exists,
// else the same list from the settings.
std::vector<std::string> HostNames() {
  // May come back empty; HostNameTest handles that before it indexes the list.
  std::vector<std::string> hosts;
  if (MyTime* clock = MyTime::instance) {
    for (int i = 0; i < clock->HostCount(); ++i) hosts.push_back(clock->GetHostNameOrAddress(i));
  } else {
    for (auto& url : TimeServerAddresses()) hosts.push_back(HostOfAddress(url));
  }
  return hosts;
}

}  // namespace

const char* ConnectInternetManager::WifiStatusName(WifiStatus status) {
  switch (status) {
    case WifiStatus::WIFI_STATE_DISABLING:
      return "WIFI_STATE_DISABLING";
    case WifiStatus::WIFI_STATE_DISABLED:
      return "WIFI_STATE_DISABLED";
    case WifiStatus::WIFI_STATE_ENABLING:
      return "WIFI_STATE_ENABLING";
    case WifiStatus::WIFI_STATE_ENABLED:
      return "WIFI_STATE_ENABLED";
    case WifiStatus::WIFI_STATE_UNKNOWN:
      return "WIFI_STATE_UNKNOWN";
  }
  // Reached by a number outside the enum, which the cast in DeviceWifiAndroidRequest can produce.
  return "WIFI_STATE_UNKNOWN";
}

void ConnectInternetManager::Awake() {
  if (instance && instance != this) {
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  if (!gameObject().Parent()) world().DontDestroyOnLoad(&gameObject());
  StartTask(FirstCheck(), "connect-first-check");
}

void ConnectInternetManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void ConnectInternetManager::OnApplicationPause(bool paused) {
  // The instance test keeps a duplicate that is awaiting destruction from starting a check of its
  // own.
  if (paused || instance != this) return;
  auto* scenes = engine::SceneManager::Get();
  if (scenes && scenes->ActiveSceneIndex() == 0) return;
  Check();
}

engine::Task ConnectInternetManager::FirstCheck() {
  co_await engine::RealSeconds(kFirstCheckDelay);
  // Skipped when something else called Check during the delay, so that check is not stopped and
  // begun again.
  if (!isFirst) Check();
}

void ConnectInternetManager::Check() {
  if (!services::Device()) {
    // A tool or a test scene without services: nothing to ask.
    if (!saidNoDevice_) Log::Info("Connectivity: no device service in this run; no check");
    saidNoDevice_ = true;
    return;
  }
  // Drops a retry still pending from an earlier offline result, which would otherwise fire later
  // and replace the check started here.
  if (isFirst) StopTask(recheckTask_);
  isFirst = true;
  // A check stopped here emits no signal and is not counted in checksDone_.
  StopTask(checkTask_);
  checkTask_ = StartTask(RunCheck(), "connect-check");
}

engine::Task ConnectInternetManager::RunCheck() {
  const WifiStatus wifi = DeviceWifiAndroidRequest();
  // Lives in the coroutine's frame, so the pointer given to HostNameTest stays valid while this
  // task is suspended.
  bool connecting = false;
  co_await HostNameTest(&connecting);
  Log::Info(Cat("wifiStatus: ", WifiStatusName(wifi), "   isConnecting: ", connecting ? "True" : "False"));
  ++checksDone_;
  // A disabled or unknown Wi-Fi state does not rule out being online: if a name resolves, the
  // device has some other connection.
  if (wifi != WifiStatus::WIFI_STATE_DISABLING && connecting) {
    // Set before the signal, so listeners that read isOnline see the new value.
    isOnline = true;
    onConnectInternet.Emit();
    co_return;
  }
  isOnline = false;
  // Scheduled before the event, so a listener that checks at once replaces it.
  recheckTask_ = StartTask(Recheck(), "connect-recheck");
  onDisconnectInternet.Emit();
}

engine::Task ConnectInternetManager::Recheck() {
  // Counted in game time, so the wait stretches while game time stands still.
  co_await engine::GameSeconds(kRecheckSeconds);
  Check();
}

// Neither isOnline nor the signals are touched, and a later Check does not stop this task, since
// its handle goes to the caller.
engine::TaskHandle ConnectInternetManager::IsOnline(std::function<void(bool)> done) {
  return StartTask(HostNameTestFor(std::move(done)), "connect-host-test");
}

engine::Task ConnectInternetManager::HostNameTestFor(std::function<void(bool)> done) {
  bool result = false;
  co_await HostNameTest(&result);
  if (done) done(result);
}

engine::Task ConnectInternetManager::HostNameTest(bool* result) {
  *result = false;
  // Taken once for the whole test: if the first look-up fails after 2 s, the following ones share
  // the remaining 3 s.
  const double start = world().time().RealTime();
  const std::vector<std::string> hosts = HostNames();
  // Must come before the loop, where an empty list would mean a modulo by zero.
  if (hosts.empty()) {
    Log::Info("HAhahahahah: there is no time server host name to resolve");
    co_return;
  }
  for (int i = 0; i < kMaxLookups; ++i) {
    // Goes round the list: with 3 hosts, look-ups 0 to 4 ask hosts 0, 1, 2, 0, 1.
    const std::string& host = hosts[static_cast<std::size_t>(i) % hosts.size()];
    services::HostLookupCall call;
    // Check stops early without a device service but IsOnline does not, so the missing service is
    // turned into a failed answer here.
    if (auto* device = services::Device())
      call = device->ResolveHostName(host);
    else
      call = services::HostLookupCall::Answered({false, "no device service in this run", {}});
    // Wakes on an answer, on a call that is no longer active, or on the time limit. Without the
    // last, a silent name server would hold the task.
    co_await engine::Until([c = &call, this, start] {
      return c->Done() || !c->Active() || world().time().RealTime() - start > kTestTimeout;
    });
    if (!call.Done()) {
      // The look-up goes on off the main thread; its answer is dropped.
      Log::Info("Time Out!");
      co_return;
    }
    if (call.Result().ok) {
      *result = true;
      co_return;
    }
    Log::Info(Cat("HAhahahahah: ", call.Result().error));
    // A failure that arrives late ends the test here instead of starting another look-up.
    if (world().time().RealTime() - start > kTestTimeout) {
      Log::Info("Time Out!");
      co_return;
    }
  }
}

ConnectInternetManager::WifiStatus ConnectInternetManager::DeviceWifiAndroidRequest() {
  Log::Info(Cat("API Level: ", getAPI_Level()));
  auto* device = services::Device();
  const services::WifiStateQuery query =
      device ? device->WifiStatus()
             : services::WifiStateQuery{services::WifiState::Unknown, "no device service"};
  // A reported error outranks the state that came with it. Having no device service takes this
  // path too and yields disabled, not unknown.
  if (!query.error.empty()) {
    Log::Warning(Cat("Android request exception: ", query.error));
    return WifiStatus::WIFI_STATE_DISABLED;
  }
  // The number is carried over unchanged, so services::WifiState has to keep the numbering of
  // WifiStatus.
  return static_cast<WifiStatus>(static_cast<int>(query.state));
}

bool ConnectInternetManager::NetworkConnectionAndroidRequest() {
  auto* device = services::Device();
  return device && device->NetworkConnected();
}

int ConnectInternetManager::getAPI_Level() {
  auto* device = services::Device();
  return device ? device->ApiLevel() : 0;
}

}  // namespace Qeru

TW_REGISTER_COMPONENT_AS(Qeru::ConnectInternetManager, "ConnectInternetManager")
