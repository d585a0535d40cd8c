#pragma once
// The game clock under test control, for its own tests and for the features
// that wait for it (missions, spin, daily bonus, deals, online rewards):
//  - a FakeWallClock for the device's clock and time zone;
//  - a local time server whose Date header says whatever the test sets;
//  - the service bridge with its analytics manager (the clock's start waits
//    for isCheckFirebase, set here), recording analytics and device;
//  - launches and relaunches that keep the data folder, so prefs.sqlite
//    carries over as it does between two starts of the game.
//
//   StartClock(At(2026, 3, 7, 18, 5, 9), "+07:00");   // anchored, isDoneStart
//   clock->GetCurrentTimeStr()                        // "07/03/2026 18:05:09"
//
// While a request is in flight the frames are played with no time passing
// (Step(0)), so the game clock reads exactly what the server said; Frames()
// and Seconds() move the real-time counter and game time on.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/PrefStore.h"
#include "engine/core/WallClock.h"
#include "engine/net/Http.h"
#include "engine/services/LocalDevice.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/Services.h"
#include "game/ads/BridgeController.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/device/ConnectInternetManager.h"
#include "game/timeservice/MyTime.h"
#include "game/timeservice/TimeServers.h"
#include "game/timeservice/TimeText.h"
#include "tests/engine/net/TestServer.h"

namespace clock_test {

namespace services = engine::services;
using Corvane::Bridge::BridgeController;
using std::chrono::sys_seconds;

// A UTC instant from its calendar reading.
inline sys_seconds Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  using namespace std::chrono;
  return sys_days{year{y} / month{static_cast<unsigned>(mo)} / day{static_cast<unsigned>(d)}} + hours(h) +
         minutes(mi) + seconds(s);
}

// The UTC instant at which a clock in `offset` ("+07:00") reads that local time.
inline sys_seconds LocalAt(const std::string& offset, int y, int mo, int d, int h = 0, int mi = 0,
                           int s = 0) {
  return Utc(y, mo, d, h, mi, s) - std::chrono::minutes(*timetext::ParseUtcOffsetMinutes(offset));
}

// Answers every GET with the Date header of the test's choosing.
class TimeServer {
 public:
  enum class Mode { Answer, NoDate, BadDate };

  TimeServer() {
    server_.Http().Get(".*", [this](const httplib::Request&, httplib::Response& r) {
      ++requests;
      switch (mode.load()) {
        case Mode::Answer: {
          const auto t = sys_seconds(std::chrono::seconds(utc.load()));
          r.set_header("Date", timetext::Format(timetext::FromUtc(t, std::chrono::seconds(0)), "R"));
          break;
        }
        case Mode::NoDate:
          r.status = 503;
          break;
        case Mode::BadDate:
          r.set_header("Date", "soon");
          break;
      }
      r.set_content("time", "text/plain");
    });
    server_.Start();
  }
  std::string Url() const { return server_.Url("/"); }
  void Set(sys_seconds t) { utc = t.time_since_epoch().count(); }

  std::atomic<long long> utc{Utc(2026, 3, 7, 11, 5, 9).time_since_epoch().count()};
  std::atomic<Mode> mode{Mode::Answer};
  std::atomic<int> requests{0};

 private:
  net_test::TestServer server_;
};

// A port on 127.0.0.1 where nothing listens (connections are refused).
inline std::string ClosedPortUrl() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
}

// A server that accepts connections (the kernel's backlog does) and never
// says a word.
class SilentServer {
 public:
  SilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 16);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~SilentServer() { close(fd_); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    savedRoots_ = engine::paths::ContentRoots();
    savedData_ = engine::paths::DataDir();
    dir_ = std::filesystem::temp_directory_path() /
           ("tw-clock-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    auto clock = std::make_unique<engine::FakeWallClock>();
    wall = clock.get();
    engine::InstallWallClock(std::move(clock));
    OverrideTimeServerAddresses({server.Url()});
    Open();
  }
  void TearDown() override {
    Close();
    engine::InstallWallClock(nullptr);
    ClearTimeServerOverride();
    engine::InstallPrefs(nullptr);
    engine::Log::CloseFile();
    engine::paths::SetContentRoots(savedRoots_);
    engine::paths::SetDataDir(savedData_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A fresh process on the same data folder: app, services, bridge.
  void Open() {
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = dir_.string();
    app_ = std::make_unique<engine::App>(o);
    analytics = std::make_shared<services::RecordingAnalytics>();
    device = threadedDevice ? std::make_shared<services::RecordingDevice>(World().MainQueue())
                            : std::make_shared<services::RecordingDevice>();
    services::ServiceSet set;
    set.http = std::make_shared<engine::net::HttpClient>(World().MainQueue());
    set.analytics = analytics;
    set.device = device;
    installed_ = std::make_unique<services::ScopedServices>(std::move(set));
    engine::GameObject* root = World().CreateObject("BridgeController");
    auto* manager = World().CreateObject("AnalyticsManager", root)->AddComponent<AnalyticsManager>();
    bridge = root->AddComponent<BridgeController>();
    bridge->analytics = manager;
    bridge->isCheckFirebase = analyticsReady;
    clock = nullptr;
  }
  void Close() {
    clock = nullptr;
    bridge = nullptr;
    app_.reset();
    installed_.reset();
  }
  // The next start of the game (the preference store carries over).
  void Relaunch() {
    Close();
    Open();
  }

  // Sets the device's zone and the server's time, then creates the clock
  // object (as the scene does) and plays frames until its start is over.
  void StartClock(sys_seconds serverUtc, const std::string& deviceZone, bool fetch = true) {
    SetZone(deviceZone);
    server.Set(serverUtc);
    wall->SetUtcNow(std::chrono::system_clock::time_point(serverUtc));
    CreateClock(fetch);
    ASSERT_TRUE(StillUntil([&] { return clock->isDoneStart; })) << "the clock's start did not finish";
  }
  MyTime* CreateClock(bool fetch = true) {
    engine::GameObject* holder = World().CreateObject("MyTime");
    clock = holder->AddComponent<MyTime>();
    clock->isAllowGetTimeOnline = fetch;
    return clock;
  }
  void SetZone(const std::string& zone) {
    wall->SetUtcOffset(std::chrono::minutes(*timetext::ParseUtcOffsetMinutes(zone)));
  }

  // Frames with no time passing, until `done` holds (or 8 s of wall time).
  bool StillUntil(const std::function<bool()>& done) { return Until(done, 0.f); }
  // Frames of `dt` seconds until `done` holds; the longest one is kept.
  bool Until(const std::function<bool()>& done, float dt,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(8000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame(dt);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
  }
  void Frame(float dt = 1.f / 60.f) {
    const auto start = std::chrono::steady_clock::now();
    app_->Step(dt);
    longestFrame = std::max(longestFrame, std::chrono::steady_clock::now() - start);
  }
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // `seconds` of real (and game) time in 1/60 s frames.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

  engine::World& World() { return app_->world(); }
  engine::App& App() { return *app_; }
  double RealTime() { return World().time().RealTime(); }
  static std::string Stored(const char* key) { return engine::Prefs().GetString(key, "(none)"); }
  std::string Property(const char* name) const {
    auto it = analytics->properties.find(name);
    return it == analytics->properties.end() ? "(none)" : it->second;
  }

  TimeServer server;
  engine::FakeWallClock* wall = nullptr;
  std::shared_ptr<services::RecordingAnalytics> analytics;
  std::shared_ptr<services::RecordingDevice> device;
  BridgeController* bridge = nullptr;
  MyTime* clock = nullptr;
  bool analyticsReady = true;  // isCheckFirebase of the bridges Open() makes
  // Host names resolve on look-up threads (answers in a later frame) rather
  // than within the call; takes effect at the next Open().
  bool threadedDevice = false;
  std::chrono::steady_clock::duration longestFrame{};
  std::filesystem::path dir_;

 private:
  std::unique_ptr<engine::App> app_;
  std::unique_ptr<services::ScopedServices> installed_;
  std::vector<std::string> savedRoots_;
  std::string savedData_;
};

}  // namespace clock_test
