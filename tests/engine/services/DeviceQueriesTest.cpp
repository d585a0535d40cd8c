// The device's network questions on this machine: host names resolved off
// the main thread (answers on it, never after a cancel, a bounded number of
// threads when the resolver hangs) and the Wi-Fi state read from the network
// interfaces' folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/services/LocalDevice.h"
#include "tests/engine/net/TestServer.h"

namespace engine::services {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using net_test::PumpUntil;

// Look-ups that block until released (or 20 s pass). The threads keep the
// gate alive: they may outlive the test.
struct Gate {
  // Set by the test and polled by the look-up threads, hence atomic.
  std::atomic<bool> open{false};
  // Counts the look-ups that have started, so a test can wait until the threads are really inside
  // the resolver.
  std::atomic<int> entered{0};
};
// The returned function holds its own reference to the gate, and so does each copy of it. The
// answer contains the host name, which shows which look-up it belongs to.
HostResolver::ResolveFunction Blocking(std::shared_ptr<Gate> gate) {
  return [gate](const std::string& host) {
    ++gate->entered;
    for (int i = 0; i < 4000 && !gate->open; ++i) std::this_thread::sleep_for(5ms);
    return HostLookup{true, "", {"answer-for-" + host}};
  };
}

TEST(HostResolverTest, ResolvesOffTheMainThreadAndAnswersOnIt) {
  auto queue = std::make_shared<MainThreadQueue>();
  HostResolver resolver(queue);
  std::thread::id answeredOn;
  HostLookup got;
  // The returned call has to be held until the answer arrives; letting go of it silences the
  // callback, as the next test shows.
  HostLookupCall call = resolver.Lookup("localhost", [&](const HostLookup& r) {
    answeredOn = std::this_thread::get_id();
    got = r;
  });
  EXPECT_TRUE(call.Active());
  // PumpUntil runs the queue on this thread, which is why the callback is expected to report this
  // thread's id.
  ASSERT_TRUE(PumpUntil(*queue, [&] { return call.Done(); }));
  EXPECT_EQ(answeredOn, std::this_thread::get_id());
  ASSERT_TRUE(got.ok) << got.error;
  EXPECT_FALSE(got.addresses.empty());
  EXPECT_EQ(call.Result().addresses, got.addresses);

  // Names that no resolver is asked about.
  for (const char* bad : {"", "bad host", "evil;rm -rf", "a/b"}) {
    HostLookup r = HostResolver::SystemResolve(bad);
    EXPECT_FALSE(r.ok) << bad;
    EXPECT_FALSE(r.error.empty()) << bad;
  }
  // A numeric address comes back as itself and exactly once.
  EXPECT_EQ(HostResolver::SystemResolve("127.0.0.1").addresses, std::vector<std::string>{"127.0.0.1"});
}

TEST(HostResolverTest, AHangingResolverNeitherBlocksNorCallsBackAfterACancel) {
  auto queue = std::make_shared<MainThreadQueue>();
  auto gate = std::make_shared<Gate>();
  HostResolver resolver(queue, Blocking(gate));
  int answers = 0;
  const auto start = std::chrono::steady_clock::now();
  // Each callback adds a different amount, so the sum names the callers: 1 is `kept` alone, 101
  // would include `cancelled` and 1001 `dropped`.
  HostLookupCall kept = resolver.Lookup("kept", [&](const HostLookup&) { ++answers; });
  HostLookupCall cancelled = resolver.Lookup("cancelled", [&](const HostLookup&) { answers += 100; });
  {
    // The call is destroyed at the end of this block, which must work like a cancel.
    HostLookupCall dropped = resolver.Lookup("dropped", [&](const HostLookup&) { answers += 1000; });
  }
  // The gate is still closed and would hold a blocking Lookup for up to 20 seconds, far beyond
  // this bound.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms) << "Lookup waited for the resolver";
  cancelled.Cancel();
  EXPECT_FALSE(cancelled.Active());
  ASSERT_TRUE(PumpUntil(*queue, [&] { return gate->entered == 3; }));
  queue->RunPending();
  EXPECT_EQ(answers, 0);
  // A cancel silences the callback but does not stop the thread, so all three look-ups still
  // count.
  EXPECT_EQ(resolver.InFlight(), 3u);

  gate->open = true;
  ASSERT_TRUE(PumpUntil(*queue, [&] { return resolver.InFlight() == 0; }));
  // Runs once more for answers posted after the last pump, so a forbidden callback would show in
  // the sum.
  queue->RunPending();
  EXPECT_EQ(answers, 1) << "only the call still held hears its answer";
  EXPECT_EQ(kept.Result().addresses, std::vector<std::string>{"answer-for-kept"});
  EXPECT_FALSE(cancelled.Done());
}

TEST(HostResolverTest, BeyondTheLimitALookupFailsAtOnceAsBusy) {
  auto queue = std::make_shared<MainThreadQueue>();
  auto gate = std::make_shared<Gate>();
  std::vector<HostLookupCall> calls;
  {
    HostResolver resolver(queue, Blocking(gate));
    // The calls are stored because a dropped call could not show, at the end, that it was never
    // answered.
    for (std::size_t i = 0; i < HostResolver::kMaxInFlight; ++i) calls.push_back(resolver.Lookup("slow"));
    HostLookupCall busy = resolver.Lookup("one too many");
    // The gate is closed, so this answer cannot come from the resolver function; it is the refusal
    // itself, and it too arrives through the queue.
    ASSERT_TRUE(PumpUntil(*queue, [&] { return busy.Done(); }));
    EXPECT_FALSE(busy.Result().ok);
    EXPECT_NE(busy.Result().error.find("busy"), std::string::npos);
    // The refused look-up takes no place among those in flight.
    EXPECT_EQ(resolver.InFlight(), HostResolver::kMaxInFlight);
  }
  // The resolver is gone and the queue closes: the threads end on their own.
  queue->Close();
  // Opened only after the resolver is destroyed and the queue closed, so the threads finish with
  // nobody left to answer.
  gate->open = true;
  for (auto& c : calls) EXPECT_FALSE(c.Done());
}

TEST(LocalDeviceTest, WifiStateComesFromTheWirelessInterfaces) {
  const fs::path root = fs::temp_directory_path() / ("tw-sysnet-" + std::to_string(getpid()));
  fs::remove_all(root);
  // Builds one interface as the device expects it: a folder with an operstate file, and a
  // "wireless" subfolder that marks it as Wi-Fi.
  auto iface = [&](const std::string& name, const std::string& state, bool wireless) {
    fs::create_directories(root / name);
    std::ofstream(root / name / "operstate") << state << "\n";
    if (wireless) fs::create_directories(root / name / "wireless");
  };
  // Lies inside the scanned root, so the scan also meets a folder that is no interface and must
  // not be misled by it.
  const fs::path data = root / "data";
  fs::create_directories(data);
  const struct {
    const char* name;
    std::function<void()> setUp;
    WifiState state;
    bool fails;
  } cases[] = {
      {"wired only", [&] { iface("eth0", "up", false); }, WifiState::Unknown, false},
      {"wireless down", [&] { iface("wlan0", "down", true); }, WifiState::Disabled, false},
      {"wireless up", [&] { iface("wlan1", "up", true); }, WifiState::Enabled, false},
  };
  // The interfaces add up from case to case, so the order matters. In the second case eth0 is up
  // and wlan0 down, which gives Disabled: a wired link does not count. In the third wlan0 is still
  // down but wlan1 is up, and one is enough for Enabled.
  for (auto& c : cases) {
    c.setUp();
    LogCapture log;
    LocalDevice device(data.string(), nullptr, root.string());
    const WifiStateQuery q = device.WifiStatus();
    EXPECT_EQ(q.state, c.state) << c.name;
    EXPECT_TRUE(q.error.empty()) << c.name;
    EXPECT_TRUE(log.Has(LogLevel::Info, "Device: a desktop")) << c.name;
    EXPECT_EQ(device.ApiLevel(), 0);
  }
  // Having no wireless interface is a valid Unknown without an error; only an unreadable root
  // fills in the error.
  LocalDevice missing(data.string(), nullptr, (root / "nowhere").string());
  EXPECT_FALSE(missing.WifiStatus().error.empty()) << "a folder that cannot be read is a failed query";
  // Without a queue a look-up fails at once, with a reason.
  HostLookupCall call = missing.ResolveHostName("localhost");
  EXPECT_TRUE(call.Done());
  EXPECT_FALSE(call.Result().ok);
  fs::remove_all(root);
}

}  // namespace
}  // namespace engine::services
