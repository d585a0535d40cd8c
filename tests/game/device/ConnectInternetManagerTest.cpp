// The connectivity check: what counts as online, the order and limits of
// the host-name test, the first check, the 15 s re-checks while offline, the
// focus checks, and a resolver that hangs without holding up a frame.
#include <mutex>

#include "tests/game/timeservice/ClockFixture.h"

namespace clock_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using Qeru::ConnectInternetManager;
using services::HostLookup;
using services::WifiState;

// Checks by hand or by time on one checker, with the signals counted in connects and disconnects.
// Name look-ups are answered by a function the test sets on the recording device.
class ConnectTest : public ClockTest {
 protected:
  void SetUp() override {
    ClockTest::SetUp();
    // One address has a path and one a port, so the look-ups show that only the host name is asked
    // for.
    OverrideTimeServerAddresses({"https://a.example", "https://b.example/x", "https://c.example:8443"});
  }
  ConnectInternetManager* CreateChecker() {
    checker = World().CreateObject("Connect Internet Manager")->AddComponent<ConnectInternetManager>();
    // Connected right after creation, before a frame can run, so the first automatic check is
    // counted too.
    checker->onConnectInternet.Connect([this] { ++connects; });
    checker->onDisconnectInternet.Connect([this] { ++disconnects; });
    return checker;
  }
  void Online(bool resolves) {
    device->resolve = [resolves](const std::string&) {
      return resolves ? HostLookup{true, "", {"192.0.2.1"}}
                      : HostLookup{false, "Name or service not known", {}};
    };
  }
  // Counts lines whose whole text matches, at whatever level, so a longer line that merely
  // contains the text is not included.
  static int Lines(const LogCapture& log, const std::string& text) {
    int n = 0;
    for (auto& l : log.Lines()) n += l.text == text;
    return n;
  }

  ConnectInternetManager* checker = nullptr;
  int connects = 0, disconnects = 0;
};

// Online needs a name that resolves and a Wi-Fi state other than Disabling. Disabled still counts
// as online, since mobile data may carry the connection. When the query fails, its state is
// ignored: Enabled with an error is logged as DISABLED.
TEST_F(ConnectTest, OnlineUnlessWifiIsDisablingOrNoNameResolves) {
  const struct {
    const char* name;
    services::WifiStateQuery wifi;
    bool resolves;
    bool online;
    const char* line;
  } cases[] = {
      {"Wi-Fi on",
       {WifiState::Enabled, ""},
       true,
       true,
       "wifiStatus: WIFI_STATE_ENABLED   isConnecting: True"},
      {"Wi-Fi off, mobile data",
       {WifiState::Disabled, ""},
       true,
       true,
       "wifiStatus: WIFI_STATE_DISABLED   isConnecting: True"},
      {"Wi-Fi switching on",
       {WifiState::Enabling, ""},
       true,
       true,
       "wifiStatus: WIFI_STATE_ENABLING   isConnecting: True"},
      {"Wi-Fi switching off",
       {WifiState::Disabling, ""},
       true,
       false,
       "wifiStatus: WIFI_STATE_DISABLING   isConnecting: True"},
      {"the Wi-Fi query fails",
       {WifiState::Enabled, "permission denied"},
       true,
       true,
       "wifiStatus: WIFI_STATE_DISABLED   isConnecting: True"},
      {"nothing resolves",
       {WifiState::Enabled, ""},
       false,
       false,
       "wifiStatus: WIFI_STATE_ENABLED   isConnecting: False"},
  };
  // One checker serves all the cases. Six cases of one frame each take 0.1 s, short of the 0.18 s
  // before the automatic first check, so each case sees only the check it asks for.
  CreateChecker();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    device->wifi = c.wifi;
    Online(c.resolves);
    // Reset for each case, because the signals would otherwise add up over the shared checker.
    connects = disconnects = 0;
    LogCapture log;
    checker->Check();
    Frame();
    EXPECT_EQ(checker->isOnline, c.online);
    EXPECT_EQ(connects, c.online ? 1 : 0);
    EXPECT_EQ(disconnects, c.online ? 0 : 1);
    EXPECT_EQ(Lines(log, c.line), 1);
    EXPECT_TRUE(log.Has(LogLevel::Info, "API Level: 33"));
    EXPECT_EQ(log.Has(LogLevel::Warning, "Android request exception: permission denied"),
              !c.wifi.error.empty());
  }
}

TEST_F(ConnectTest, TheHostNameTestAsksTenNamesInTurnAndStopsAtTheFirstAnswer) {
  CreateChecker();
  Online(false);
  LogCapture log;
  // Emptied so that the list holds only this check's look-ups.
  device->lookups.clear();
  checker->Check();
  Frame();
  // Three names asked in rotation: three full rounds make nine, and the tenth is the first name
  // again.
  EXPECT_EQ(device->lookups,
            (std::vector<std::string>{"a.example", "b.example", "c.example", "a.example", "b.example",
                                      "c.example", "a.example", "b.example", "c.example", "a.example"}));
  EXPECT_EQ(Lines(log, "HAhahahahah: Name or service not known"), 10);
  EXPECT_FALSE(log.Has(LogLevel::Info, "Time Out!"));

  // The third name answers: the test ends there.
  device->lookups.clear();
  device->resolve = [](const std::string& host) {
    return host == "c.example" ? HostLookup{true, "", {"192.0.2.3"}} : HostLookup{false, "SERVFAIL", {}};
  };
  bool result = false;
  // Runs the host-name test alone, with its own callback. The callback writes to a local by
  // reference, so it has to have run before the test ends.
  checker->IsOnline([&](bool r) { result = r; });
  Frame();
  EXPECT_TRUE(result);
  EXPECT_EQ(device->lookups, (std::vector<std::string>{"a.example", "b.example", "c.example"}));
}

TEST_F(ConnectTest, CreationChecksOnceThenOfflineChecksEveryFifteenSeconds) {
  Online(false);
  CreateChecker();
  // Ten frames stay below the 0.18 s delay; two more make 0.2 s and pass it.
  Frames(10);  // 0.167 s
  EXPECT_EQ(checker->ChecksDone(), 0);
  EXPECT_FALSE(checker->isFirst);
  Frames(2);  // past 0.18 s
  EXPECT_EQ(checker->ChecksDone(), 1);
  EXPECT_FALSE(checker->isOnline);
  EXPECT_EQ(disconnects, 1);

  // The check ran about one frame before this point, so 14.9 s still falls short of the 15 s
  // interval, and the next 0.2 s crosses it.
  Seconds(14.9);
  EXPECT_EQ(checker->ChecksDone(), 1);
  Seconds(0.2);
  EXPECT_EQ(checker->ChecksDone(), 2) << "another check 15 s of game time later";
  // Game time drives the re-check: at time scale 0 it waits.
  World().time().SetTimeScale(0);
  Seconds(30);
  EXPECT_EQ(checker->ChecksDone(), 2);
  World().time().SetTimeScale(1);

  Online(true);
  Seconds(15.1);
  EXPECT_EQ(checker->ChecksDone(), 3);
  EXPECT_TRUE(checker->isOnline);
  EXPECT_EQ(connects, 1);
  Seconds(60);
  EXPECT_EQ(checker->ChecksDone(), 3) << "an online device is not checked again by itself";

  // A check by hand while a re-check is pending replaces it.
  Online(false);
  checker->Check();
  Seconds(7);
  checker->Check();
  Seconds(10);
  EXPECT_EQ(checker->ChecksDone(), 5) << "the first re-check was cancelled";
  Seconds(5.1);
  EXPECT_EQ(checker->ChecksDone(), 6);
}

TEST_F(ConnectTest, OneCheckerAndNoneWithoutADevice) {
  CreateChecker();
  ConnectInternetManager* first = checker;
  World().CreateObject("Connect Internet Manager (2)")->AddComponent<ConnectInternetManager>();
  Frame();
  EXPECT_EQ(ConnectInternetManager::instance, first);
  EXPECT_EQ(World().Find("Connect Internet Manager (2)"), nullptr);
  EXPECT_EQ(ConnectInternetManager::getAPI_Level(), 33);
  EXPECT_TRUE(ConnectInternetManager::NetworkConnectionAndroidRequest());
  device->connected = false;
  EXPECT_FALSE(ConnectInternetManager::NetworkConnectionAndroidRequest());

  // A run without a device service (a tool): no check at all, and no offline verdict.
  const int checks = first->ChecksDone();
  // Replaces the installed set with an empty one until the end of this scope.
  services::ScopedServices none({});
  LogCapture log;
  first->Check();
  // Long enough for both the delayed first check and a 15 s re-check, had either been counted.
  Seconds(20);
  EXPECT_EQ(first->ChecksDone(), checks);
  EXPECT_TRUE(log.Has(LogLevel::Info, "no device service in this run"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(ConnectTest, AResolverThatHangsCostsNoFrameAndTimesOutAfterFiveSeconds) {
  // The flag is set before Relaunch, and the addresses, the resolver and the checker follow it, so
  // that they belong to the new launch.
  threadedDevice = true;
  Relaunch();
  OverrideTimeServerAddresses({"https://a.example", "https://b.example"});
  // Look-ups that block their thread until the test lets them go.
  struct Gate {
    std::mutex mutex;
    bool open = false;
    std::atomic<int> entered{0};
  };
  // Shared with the resolver, because a look-up still blocked on its thread can outlive the test
  // body.
  auto gate = std::make_shared<Gate>();
  device->resolve = [gate](const std::string&) {
    ++gate->entered;
    // Bounded at 20000 waits of 1 ms, so the thread ends after some 20 s even if the test fails
    // before it opens the gate.
    for (int i = 0; i < 20000; ++i) {
      {
        std::lock_guard lock(gate->mutex);
        if (gate->open) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return HostLookup{false, "timed out", {}};
  };
  LogCapture log;
  CreateChecker();
  longestFrame = {};
  const double start = RealTime();
  ASSERT_TRUE(Until([&] { return checker->ChecksDone() == 1; }, 1.f / 60.f));
  // The 0.18 s delay plus 5 s, so about 5.18 s. The limit covers the whole host-name test: a limit
  // per look-up would let ten hanging ones take 50 s.
  EXPECT_NEAR(RealTime() - start,
              ConnectInternetManager::kFirstCheckDelay + ConnectInternetManager::kTestTimeout, 0.05);
  EXPECT_FALSE(checker->isOnline);
  EXPECT_EQ(Lines(log, "Time Out!"), 1);
  EXPECT_EQ(gate->entered, 1) << "one look-up was under way, and it still is";
  EXPECT_LT(longestFrame, std::chrono::milliseconds(15))
      << "longest frame " << std::chrono::duration<double, std::milli>(longestFrame).count() << " ms";
  {
    std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  // Its late answer changes nothing.
  Frames(30);
  EXPECT_EQ(checker->ChecksDone(), 1);
  EXPECT_EQ(Lines(log, "HAhahahahah: timed out"), 0);
}

TEST_F(ConnectTest, ThreadedLookupsAnswerInALaterFrame) {
  threadedDevice = true;
  Relaunch();
  OverrideTimeServerAddresses({"https://a.example"});
  Online(true);
  CreateChecker();
  checker->Check();
  // With threaded look-ups the answer cannot come within the call, so the check is still under way
  // here. Frames have to be played before the verdict is read.
  EXPECT_TRUE(checker->Checking());
  ASSERT_TRUE(StillUntil([&] { return checker->ChecksDone() == 1; }));
  EXPECT_TRUE(checker->isOnline);
}

}  // namespace
}  // namespace clock_test
