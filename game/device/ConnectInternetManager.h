#pragma once
// Decides whether the device is online and publishes it in `isOnline`: the
// opening ad of the loading screen and every app-open show read it. A check
// reads the Wi-Fi state and resolves the time servers' host names (up to ten
// look-ups, at most 5 s of real time); online means the Wi-Fi state is not
// "disabling" and a name resolved. An offline check schedules another one
// 15 s of game time later, until one succeeds; an online device is checked
// again only when the app regains focus outside the first scene.
//
// The look-ups run off the main thread (the device service) and the check
// finishes on it, in a frame task, so a network whose name servers never
// answer costs no frame time: the 5 s limit is kept by the task, whatever a
// single look-up does. `isOnline` changes only when a check finishes.
//
// Lifetime: the first one created publishes itself in `instance` and lives
// across scene changes; a later one destroys its own object at creation.
// Main thread only.
#include <functional>

#include "engine/core/Component.h"
#include "engine/services/Device.h"
#include "engine/ui/Signal.h"

namespace Qeru {

class ConnectInternetManager : public engine::Component {
 public:
  enum class WifiStatus {
    WIFI_STATE_DISABLING = 0,
    WIFI_STATE_DISABLED = 1,
    WIFI_STATE_ENABLING = 2,
    WIFI_STATE_ENABLED = 3,
    WIFI_STATE_UNKNOWN = 4,
  };
  static const char* WifiStatusName(WifiStatus status);

  static ConnectInternetManager* instance;
  static constexpr double kFirstCheckDelay = 0.18;  // real seconds after creation
  static constexpr double kRecheckSeconds = 15;     // game seconds between offline checks
  static constexpr double kTestTimeout = 5;         // real seconds for the host-name test
  static constexpr int kMaxLookups = 10;

  bool isOnline = false;
  bool isFirst = false;  // a check has run
  engine::ui::Signal<> onConnectInternet;
  engine::ui::Signal<> onDisconnectInternet;

  void Awake() override;
  void OnDestroy() override;
  // The app regaining focus (a resume) outside the first scene checks again.
  void OnApplicationPause(bool paused) override;

  // Runs a check now (one that is still running is replaced).
  void Check();
  // The host-name test alone; `done` gets its result on the main thread.
  engine::TaskHandle IsOnline(std::function<void(bool)> done);
  // The device's Wi-Fi state; a failed query logs and counts as disabled.
  WifiStatus DeviceWifiAndroidRequest();
  // The device reports an active, connected network (false without a device service).
  static bool NetworkConnectionAndroidRequest();
  // The platform's API level, 0 when unknown.
  static int getAPI_Level();

  // A check is under way (diagnostics, tests).
  bool Checking() const { return TaskRunning(checkTask_); }
  // Checks that have finished since creation.
  int ChecksDone() const { return checksDone_; }

 private:
  engine::Task FirstCheck();
  engine::Task RunCheck();
  engine::Task HostNameTest(bool* result);
  engine::Task HostNameTestFor(std::function<void(bool)> done);
  engine::Task Recheck();

  engine::TaskHandle checkTask_;
  engine::TaskHandle recheckTask_;
  int checksDone_ = 0;
  bool saidNoDevice_ = false;
};

}  // namespace Qeru
