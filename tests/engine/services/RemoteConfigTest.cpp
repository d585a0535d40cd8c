// The local remote-configuration service against a local server and files:
// typed values, and every way a fetch can fail without touching the values
// already active.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/Log.h"
#include "engine/services/LocalRemoteConfig.h"
#include "tests/engine/net/TestServer.h"

namespace engine::services {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using net_test::PumpUntil;
using net_test::TestServer;

// Drives the remote-configuration service against a local server and checks how its typed values
// convert. The fixture's /config route serves whatever document_ holds, and the services it builds
// share one main-thread queue and one HTTP client. A test starts a fetch, pumps the queue until
// the callback has run, then activates, and only after that expects GetValue to show the new set.
// Callbacks arrive through the queue, so nothing is answered until the test pumps it. The
// conversion test stands apart and needs neither server nor queue.
TEST(RemoteValueTest, ReadsEachTypeAndRefusesTheWrongOnes) {
  const std::optional<bool> noBool;
  const std::optional<double> noDouble;
  const std::optional<std::int64_t> noLong;
  // An empty optional means the conversion must be refused, which differs from yielding false or
  // 0.
  struct Case {
    Json value;
    std::optional<bool> asBool;
    std::optional<double> asDouble;
    std::optional<std::int64_t> asLong;
    std::string asString;
  };
  // Strings convert like the number or boolean they spell: "2.5" gives 2.5 and 2. Among numbers
  // only 1 and 0 count as booleans, so 30 has none, and a JSON true never turns into 1.
  const Case cases[] = {
      {true, true, noDouble, noLong, "true"},
      {false, false, noDouble, noLong, "false"},
      {1, true, 1.0, 1, "1"},
      {0, false, 0.0, 0, "0"},
      {1.9, noBool, 1.9, 1, "1.9"},  // long truncates toward zero
      {-1.9, noBool, -1.9, -1, "-1.9"},
      {30, noBool, 30.0, 30, "30"},
      {"true", true, noDouble, noLong, "true"},
      {"0", false, 0.0, 0, "0"},
      {"2.5", noBool, 2.5, 2, "2.5"},
      {"yes please", noBool, noDouble, noLong, "yes please"},
      {1e300, noBool, 1e300, noLong, "1e+300"},  // outside the 64-bit range
      {Json::parse(R"({"a":[1]})"), noBool, noDouble, noLong, R"({"a":[1]})"},
      {nullptr, noBool, noDouble, noLong, "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    RemoteValue v(c.value);
    // Holds for the null row too: a key set to JSON null is present, and only its typed
    // conversions are empty.
    EXPECT_TRUE(v.Present());
    EXPECT_EQ(v.AsBool(), c.asBool);
    EXPECT_EQ(v.AsDouble(), c.asDouble);
    EXPECT_EQ(v.AsLong(), c.asLong);
    EXPECT_EQ(v.AsString(), c.asString);
  }
  // A default-constructed value stands for a key that is not there. Even its string is empty,
  // unlike JSON null, which reads as "null".
  RemoteValue absent;
  EXPECT_FALSE(absent.Present());
  // Each optional is tested for holding a value, not for the value itself, so a present false or 0
  // would also fail here.
  EXPECT_FALSE(absent.AsBool() || absent.AsDouble() || absent.AsLong() || absent.AsString());
}

class LocalRemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler reads document_ when a request comes in, so a test can change the answer between
    // fetches without a new server or service.
    server_.Http().Get("/config", [this](const httplib::Request&, httplib::Response& r) {
      ++hits_;
      r.set_content(document_, "application/json");
    });
    server_.Http().Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    server_.Http().Get("/hang", [this](const httplib::Request&, httplib::Response& r) {
      // Up to 30 s is far longer than any timeout or wait in the tests that use this route, so a
      // quick result there cannot come from the reply.
      server_.SleepUnlessStopping(30s);
      r.set_content("{}", "application/json");
    });
    server_.Http().Get("/huge", [](const httplib::Request&, httplib::Response& r) {
      // 100u << 20 is 104857600 bytes. The body is produced in pieces of at most 64 KB, so the
      // server never holds it whole.
      r.set_content_provider(100u << 20, "application/json",
                             [](size_t, size_t length, httplib::DataSink& sink) {
                               static const std::string piece(64 * 1024, ' ');
                               // The length still wanted can be smaller than a piece. Writing less
                               // than asked is fine, as httplib calls again until the announced
                               // size is reached.
                               sink.write(piece.data(), std::min(length, piece.size()));
                               return true;
                             });
    });
    server_.Start();
    // The process id separates test programs running side by side, and the counter separates the
    // tests within one program.
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("tw-remote " + std::to_string(getpid()) + "-" + std::to_string(counter++));  // a blank on purpose
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code the removal reports failure instead of throwing, so a leftover directory
    // does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::unique_ptr<LocalRemoteConfig> Make(const std::string& source) {
    return std::make_unique<LocalRemoteConfig>(queue_, http_, source);
  }
  // Fetches and activates; returns the fetch result.
  FetchResult FetchAndActivate(LocalRemoteConfig& rc, std::chrono::seconds expiration = 0s) {
    std::optional<FetchResult> result;
    rc.Fetch(expiration, [&](const FetchResult& r) { result = r; });
    EXPECT_TRUE(PumpUntil(
        *queue_, [&] { return result.has_value(); }, 15s));
    // The missing answer is already recorded as a failure. Returning here keeps the empty optional
    // from being read below.
    if (!result) return {};
    // Tracks only that the callback ran and ignores its argument, so the helper also works after a
    // failed fetch.
    bool activated = false;
    rc.Activate([&](bool) { activated = true; });
    EXPECT_TRUE(PumpUntil(*queue_, [&] { return activated; }));
    return *result;
  }

  TestServer server_;
  // Atomic because the server's threads count while the test thread reads.
  std::atomic<int> hits_{0};
  std::string document_ = R"({"android_countShowAOA": 3, "android_showadsAOA": false})";
  // Must stay above http_: members are initialised in declaration order, and the client is built
  // from this queue.
  std::shared_ptr<MainThreadQueue> queue_ = std::make_shared<MainThreadQueue>();
  std::shared_ptr<net::HttpClient> http_ = std::make_shared<net::HttpClient>(queue_);
  std::filesystem::path dir_;
};

TEST_F(LocalRemoteConfigTest, FetchedValuesTakeEffectAtActivationAndEveryFetchAsks) {
  auto rc = Make(server_.Url("/config"));
  std::optional<DependencyStatus> status;
  rc->CheckDependencies([&](DependencyStatus s) { status = s; });
  EXPECT_FALSE(status) << "answered inside the call";
  ASSERT_TRUE(PumpUntil(*queue_, [&] { return status.has_value(); }));
  EXPECT_EQ(*status, DependencyStatus::Available);

  std::optional<FetchResult> result;
  rc->Fetch(0s, [&](const FetchResult& r) { result = r; });
  ASSERT_TRUE(PumpUntil(*queue_, [&] { return result.has_value(); }));
  EXPECT_EQ(result->status, LastFetchStatus::Success);
  EXPECT_FALSE(result->faulted);
  EXPECT_FALSE(rc->GetValue("android_countShowAOA").Present()) << "values applied before activation";
  bool changed = false;
  rc->Activate([&](bool c) { changed = c; });
  // Waits for the flag itself, so activation must report true here and not merely answer.
  ASSERT_TRUE(PumpUntil(*queue_, [&] { return changed; }));
  EXPECT_EQ(rc->GetValue("android_countShowAOA").AsLong(), 3);
  // An absent value would not equal false, so this also proves that the key arrived.
  EXPECT_EQ(rc->GetValue("android_showadsAOA").AsBool(), false);
  EXPECT_FALSE(rc->GetValue("android_firstTime").Present());

  document_ = R"({"android_countShowAOA": 4})";
  FetchAndActivate(*rc);
  EXPECT_EQ(hits_, 2) << "cache expiration 0: each fetch asks the server";
  EXPECT_EQ(rc->GetValue("android_countShowAOA").AsLong(), 4);
  EXPECT_FALSE(rc->GetValue("android_showadsAOA").Present()) << "activation replaces the whole set";
  FetchAndActivate(*rc, 3600s);
  EXPECT_EQ(hits_, 2) << "within the cache expiration the last values serve";
}

TEST_F(LocalRemoteConfigTest, BadSourcesFailWithOneWarning) {
  struct Case {
    const char* name;
    std::string source;
    std::string document;  // served at /config
    const char* warning;   // a fragment of the one warning line; "" for none
  };
  // The first row fails like the others, with a message in its result, but must log nothing.
  const Case cases[] = {
      {"no address", "", "", ""},
      {"not JSON", server_.Url("/config"), "<html>oops</html>", "not a JSON document"},
      {"JSON but not an object", server_.Url("/config"), "[1, 2]", "must be a JSON object"},
      {"truncated JSON", server_.Url("/config"), R"({"android_countShowAOA": 3)", "not a JSON document"},
      {"404", server_.Url("/missing"), "", "HTTP 404"},
      {"100 MB", server_.Url("/huge"), "", "TooLarge"},
      {"no server", "http://127.0.0.1:1/config", "", "Connect"},
      {"missing file", (dir_ / "nothing.json").string(), "", "File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document_ = c.document;
    // Created anew for each row and before the service, so the count below covers this row alone.
    LogCapture log;
    auto rc = Make(c.source);
    FetchResult r = FetchAndActivate(*rc);
    EXPECT_TRUE(r.faulted);
    EXPECT_EQ(r.status, LastFetchStatus::Failure);
    EXPECT_EQ(r.reason, FetchFailureReason::Error);
    EXPECT_FALSE(r.message.empty());
    // The truncated document does contain this key, so applying the readable part of a bad
    // document would show up here.
    EXPECT_FALSE(rc->GetValue("android_countShowAOA").Present());
    // An exact count, so a repeated warning fails as well as a missing one.
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warning[0] ? 1 : 0);
    if (c.warning[0]) {
      EXPECT_TRUE(log.Has(LogLevel::Warning, c.warning)) << r.message;
    }
  }
}

TEST_F(LocalRemoteConfigTest, AFailedFetchLeavesTheActiveValuesAlone) {
  auto rc = Make(server_.Url("/config"));
  ASSERT_EQ(FetchAndActivate(*rc).status, LastFetchStatus::Success);
  document_ = "not json";
  LogCapture log;
  // The helper activates after the failed fetch too, so this also shows that such an activation
  // does not empty the active set.
  EXPECT_TRUE(FetchAndActivate(*rc).faulted);
  EXPECT_EQ(rc->GetValue("android_countShowAOA").AsLong(), 3);
  EXPECT_EQ(rc->GetValue("android_showadsAOA").AsBool(), false);
}

TEST_F(LocalRemoteConfigTest, AHangingServerNeverBlocksAndASecondFetchIsPending) {
  auto rc = Make(server_.Url("/hang"));
  std::optional<FetchResult> first, second;
  const auto start = std::chrono::steady_clock::now();
  rc->Fetch(0s, [&](const FetchResult& r) { first = r; });
  rc->Fetch(0s, [&](const FetchResult& r) { second = r; });
  EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms) << "Fetch blocked its caller";
  ASSERT_TRUE(PumpUntil(
      *queue_, [&] { return second.has_value(); }, 1s));
  EXPECT_EQ(second->status, LastFetchStatus::Pending);
  EXPECT_FALSE(first) << "the hanging fetch answered";
  // Destroying the service drops the fetch; its callback never runs.
  rc.reset();
  // The 2 s limit is far below the 30 s the server holds its reply, so the request has to be
  // dropped, not waited out.
  EXPECT_TRUE(PumpUntil(
      *queue_, [&] { return http_->InFlight() == 0; }, 2s));
  // Runs whatever is still queued, so a late callback for the first fetch would be caught by the
  // next check.
  queue_->RunPending();
  EXPECT_FALSE(first);
}

TEST_F(LocalRemoteConfigTest, AHangingServerTimesOut) {
  // Built directly because Make offers no way to set the 300 ms timeout.
  auto rc = std::make_unique<LocalRemoteConfig>(queue_, http_, server_.Url("/hang"), 300ms);
  LogCapture log;
  const auto start = std::chrono::steady_clock::now();
  FetchResult r = FetchAndActivate(*rc);
  EXPECT_TRUE(r.faulted);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Timeout"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(LocalRemoteConfigTest, ReadsAFileByPathOrAddress) {
  const auto file = dir_ / "remote config.json";  // a blank in the name, too
  // The temporary stream closes at the end of this statement, so the content is in the file before
  // the first fetch.
  std::ofstream(file) << R"({"android_timeIntersitialDefault": 30})";
  for (const std::string& source : {file.string(), LocalRemoteConfig::SourceUrl(file.string())}) {
    SCOPED_TRACE(source);
    auto rc = Make(source);
    EXPECT_EQ(FetchAndActivate(*rc).status, LastFetchStatus::Success);
    EXPECT_EQ(rc->GetValue("android_timeIntersitialDefault").AsLong(), 30);
  }
  // The percent sign must be escaped along with the blank, or a literal % in a file name would
  // read as the start of an escape.
  EXPECT_EQ(LocalRemoteConfig::SourceUrl("/a b/c%.json"), "file:///a%20b/c%25.json");
}

TEST_F(LocalRemoteConfigTest, TheAddressQueryStaysOutOfTheLog) {
  // The 404 route makes the fetch fail, which produces a warning that could carry the address.
  auto rc = Make(server_.Url("/missing") + "?key=secret123");
  LogCapture log;
  FetchAndActivate(*rc);
  // Without a captured line the loop below would pass having checked nothing.
  ASSERT_EQ(log.Count(LogLevel::Warning), 1);
  for (auto& line : log.Lines()) EXPECT_EQ(line.text.find("secret123"), std::string::npos) << line.text;
}

}  // namespace
}  // namespace engine::services
