// The launch's remote configuration end to end: the services come up, the
// document is fetched from a local server, and the ad settings in the
// preference store follow it — or, whatever goes wrong, stay as they were
// while the frames keep coming.
#include <atomic>

#include "engine/services/LocalRemoteConfig.h"
#include "engine/services/RecordingRemoteConfig.h"
#include "tests/engine/net/TestServer.h"
#include "tests/game/analytics/ServiceFixture.h"

namespace analytics_test {
namespace {

using namespace std::chrono_literals;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using net_test::TestServer;

// Every key the bridge writes, with the value the store holds for it.
struct Stored {
  // The fields are filled by position, both in ReadStored and in the expected values of the tests,
  // so a new or moved field has to change in all of those places together.
  int canShowAOA, countShowAOA, canShowAOAInter, openAdsOnAwake, showAdsPlay, canShowAdsIngame, canShowNative;
  float timeShowAds, timeShowAdsIngame, timeRefreshNative;
  bool operator==(const Stored&) const = default;
};
// Reads the store directly instead of through the bridge, whose getters would hide an absent key
// behind a default. Here an absent key shows as -9, a value none of these tests store.
Stored ReadStored() {
  auto& p = Prefs();
  return {p.GetInt("CanShowAOA", -9),          p.GetInt("aoa_show", -9),
          p.GetInt("CanShowAOAInter", -9),     p.GetInt("OpenAdsOnAwake", -9),
          p.GetInt("ShowAdsPlay", -9),         p.GetInt("CanShowAdsIngame", -9),
          p.GetInt("CanShowNativeAds  ", -9),  p.GetFloat("TimeShowAds", -9),
          p.GetFloat("TimeShowAdsIngame", -9), p.GetFloat("TimeRefreshNative", -9)};
}

// Runs launches against a local HTTP server: /config answers with whatever document_ holds at the
// time of the request, and /hang keeps the client waiting. The handlers run on the server's
// threads, so document_ is changed only between launches, while no request is under way.
class RemoteFlowTest : public ServiceTest {
 protected:
  // The routes are in place before the server starts, and the HTTP client is made last because its
  // queue belongs to the world that the base SetUp creates.
  void SetUp() override {
    ServiceTest::SetUp();
    server_.Http().Get("/config", [this](const httplib::Request&, httplib::Response& r) {
      ++hits_;
      r.set_content(document_, "application/json");
    });
    server_.Http().Get("/hang", [this](const httplib::Request&, httplib::Response& r) {
      // 30 s outlasts both the 400 ms client timeout of the test that uses this route and its 5.4
      // s wait, so no answer can arrive within that case.
      server_.SleepUnlessStopping(30s);
      r.set_content("{}", "application/json");
    });
    server_.Start();
    http_ = std::make_shared<engine::net::HttpClient>(Queue());
  }

  // One launch: services wired to `source`, objects built, frames played
  // until the fetch is over (and its values applied).
  void Launch(const std::string& source, std::chrono::milliseconds timeout = 3000ms) {
    // The services are installed before the objects are built. An ASSERT that fails in here leaves
    // only Launch, and the calling test goes on.
    InstallServices(std::make_shared<services::LocalRemoteConfig>(Queue(), http_, source, timeout), http_);
    BuildServiceObjects();
    // The wait is 5 s longer than the fetch's own timeout, so a fetch that times out still ends as
    // a completed one instead of failing the test here.
    ASSERT_TRUE(FramesUntil([&] { return remote->fetchesCompleted > 0; }, timeout + 5s));
    Frames(3);  // activation and hand-over
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Stores values unlike the defaults, as an earlier launch's fetch would.
  static void StoreEarlierValues() {
    // Writes through the live bridge, so it has to follow BuildServiceObjects, and the callers run
    // it before the first frame of the launch. It sets five keys only; after a DeleteAll the
    // others stay absent and read as -9.
    auto* b = BridgeController::instance;
    ASSERT_NE(b, nullptr);
    b->SetCanShowAOA(false);
    b->SetCountShowAOA(5);
    b->SetTimeShowAds(45);
    b->SetCanShowAdsIngame(true);
    b->SetTimeShowAdsIngame(90);
  }

  TestServer server_;
  // Atomic because the handler counts on a server thread while the test reads it.
  std::atomic<int> hits_{0};
  std::string document_;
  std::shared_ptr<engine::net::HttpClient> http_;
};

TEST_F(RemoteFlowTest, AFetchedDocumentBecomesTheStoredAdSettings) {
  // Each ad setting gets a value unlike its default, so a key that was skipped cannot pass as
  // applied. The unprefixed and the ios_ key contradict android_showAdsPlay, which shows which of
  // the three is used.
  document_ = R"({
    "android_showadsAOA": false, "android_countShowAOA": 1.9, "android_showadsAOAInter": false,
    "android_firstTime": false, "android_showAdsPlay": true, "android_timeIntersitialDefault": 30,
    "android_showadsingame": true, "android_timeshowadsingame": 55, "android_allowShowNative": false,
    "android_timeRefreshNative": 25,
    "android_enableCrossPromotion": true, "android_menuShowIcon": true, "android_endgameShowVideo": true,
    "showAdsPlay": false, "ios_showAdsPlay": false
  })";
  LogCapture log;
  Launch(server_.Url("/config"));
  EXPECT_EQ(hits_, 1);
  EXPECT_EQ(remote->dependencyStatus, services::DependencyStatus::Available);
  EXPECT_TRUE(bridge->isCheckFirebase);
  // In field order: android_firstTime false gives openAdsOnAwake 0, android_showAdsPlay true gives
  // showAdsPlay 1, and android_timeIntersitialDefault 30 gives timeShowAds 30.
  EXPECT_EQ(ReadStored(), (Stored{0, 1, 0, 0, 1, 1, 0, 30.f, 55.f, 25.f})) << "1.9 stores 1";
  EXPECT_TRUE(bridge->IsShowAdsPlay()) << "only the prefixed key counts";
  EXPECT_EQ(bridge->TimeShowAds(), 30.f);
  EXPECT_TRUE(log.Has(LogLevel::Info, "CanShowAdsIngame : True       showadsingame"));
  // The cross-promotion switches, in memory.
  EXPECT_EQ(cross->setUps, 1);
  EXPECT_TRUE(cross->EnableCrossPromotion);
  EXPECT_TRUE(cross->EnableIconOnMenu);
  EXPECT_TRUE(cross->EnableVideoOnEndgame);
  // The document holds three cross-promotion switches and none for the banner, so this one stays
  // off.
  EXPECT_FALSE(cross->EnableBannerOnSetting);
  // The analytics side of the start-up.
  EXPECT_EQ(analytics->EventNames().front(), "app_open");
  EXPECT_EQ(analytics->userId, device->UniqueIdentifier());
  EXPECT_TRUE(analytics->collectionEnabled);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Init Remote Config"));
  EXPECT_TRUE(log.Has(LogLevel::Info, "Fetch completed successfully!"));
}

TEST_F(RemoteFlowTest, KeysTheDocumentDoesNotHoldOrHoldWronglyKeepTheirStoredValues) {
  struct Case {
    const char* name;
    std::string document;
    Stored expected;
    int warnings;  // about the values themselves
  };
  // What StoreEarlierValues leaves behind: five stored values, and -9 for the keys it does not
  // touch. A fetch that wrote defaults for missing keys would replace those -9s and fail the
  // comparison.
  const Stored earlier{0, 5, -9, -9, -9, 1, -9, 45.f, 90.f, -9.f};
  Stored onlyCount = earlier;
  onlyCount.countShowAOA = 3;
  // A key that is merely missing causes no warning, while one of the wrong kind causes one each.
  // The last document has six: text for a boolean, 1e12 beyond the range of an int, text for a
  // number, 2 for a boolean, an array and a null.
  const Case cases[] = {
      {"only one key", R"({"android_countShowAOA": 3})", onlyCount, 0},
      {"empty document", "{}", earlier, 0},
      {"wrong types",
       R"({"android_showadsAOA": "maybe", "android_countShowAOA": 1e12, "android_timeIntersitialDefault": "soon",
           "android_showadsingame": 2, "android_timeshowadsingame": [40], "android_timeRefreshNative": null})",
       earlier, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one app and one store, so without this a key written in one case would still
    // be there in the next and no longer read as -9.
    engine::Prefs().DeleteAll();
    document_ = c.document;
    InstallServices(std::make_shared<services::LocalRemoteConfig>(Queue(), http_, server_.Url("/config")),
                    http_);
    BuildServiceObjects();
    StoreEarlierValues();
    LogCapture log;
    ASSERT_TRUE(FramesUntil([&] { return remote->fetchesCompleted > 0; }));
    Frames(3);
    EXPECT_EQ(ReadStored(), c.expected);
    // Only warnings with this phrase count, so a warning about something else does not disturb the
    // numbers in the table.
    int valueWarnings = 0;
    for (auto& line : log.Lines())
      valueWarnings +=
          line.level == LogLevel::Warning && line.text.find("stored setting stays") != std::string::npos;
    EXPECT_EQ(valueWarnings, c.warnings);
    // In the interstitial capping, an absent key is not a zero.
    EXPECT_EQ(bridge->TimeShowAds(), 45.f);
    // The service objects survive a scene change, and later copies give way to them. They have to
    // be gone, flush included, before the next case builds its own, or that case would run on the
    // old ones. Until then the fixture's pointers must not be used.
    World().Destroy(&bridge->gameObject());
    World().Destroy(&remote->gameObject());
    World().Destroy(&cross->gameObject());
    World().FlushDestroyed();
  }
}

TEST_F(RemoteFlowTest, AFailedFetchKeepsTheStoredSettingsAndNeverStallsAFrame) {
  struct Case {
    const char* name;
    std::string source;
    std::string document;
    std::chrono::milliseconds timeout;
  };
  const Case cases[] = {
      {"no address (no network)", "", "", 3000ms},
      {"no server", "http://127.0.0.1:1/config", "", 3000ms},
      {"not JSON", server_.Url("/config"), "<html>502 Bad Gateway</html>", 3000ms},
      {"a server that never answers", server_.Url("/hang"), "", 400ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Prefs().DeleteAll();
    document_ = c.document;
    // Measured afresh for each case. Only the frames played by FramesUntil are timed, not the
    // three that follow.
    longestFrame = {};
    InstallServices(std::make_shared<services::LocalRemoteConfig>(Queue(), http_, c.source, c.timeout),
                    http_);
    BuildServiceObjects();
    StoreEarlierValues();
    // Taken after the earlier values are stored, so it also holds -9 for the absent keys, and the
    // comparison below catches a key that a failed fetch created.
    const Stored before = ReadStored();
    LogCapture log;
    ASSERT_TRUE(FramesUntil([&] { return remote->fetchesCompleted > 0; }, c.timeout + 5s));
    Frames(3);
    EXPECT_EQ(ReadStored(), before);
    EXPECT_EQ(cross->setUps, 0);
    EXPECT_FALSE(cross->EnableCrossPromotion) << "cross promotion stays off";
    EXPECT_TRUE(log.Has(LogLevel::Info, "Fetch encountered an error."));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Fetch failed for unknown reason"));
    EXPECT_FALSE(log.Has(LogLevel::Error, "CanShowAdsIngame")) << "settings were applied";
    // A frame that waited out the server that never answers would take at least its 400 ms
    // timeout, well above this limit.
    EXPECT_LT(longestFrame, 100ms) << "a frame waited for the network";
    EXPECT_TRUE(bridge->isCheckFirebase) << "the services are up even without a fetch";
    World().Destroy(&bridge->gameObject());
    World().Destroy(&remote->gameObject());
    World().Destroy(&cross->gameObject());
    World().FlushDestroyed();
  }
}

TEST_F(RemoteFlowTest, EveryLaunchFetchesAgain) {
  document_ = R"({"android_countShowAOA": 3})";
  Launch(server_.Url("/config"));
  EXPECT_EQ(Prefs().GetInt("aoa_show"), 3);
  // Ends the first launch but keeps the store, so 4 has to overwrite the stored 3, and the second
  // hit shows that the new value came from a new request.
  World().Destroy(&bridge->gameObject());
  World().Destroy(&remote->gameObject());
  World().Destroy(&cross->gameObject());
  World().FlushDestroyed();
  document_ = R"({"android_countShowAOA": 4})";
  Launch(server_.Url("/config"));
  EXPECT_EQ(hits_, 2);
  EXPECT_EQ(Prefs().GetInt("aoa_show"), 4);
}

// The outcomes a local server cannot produce, through the recording service.
TEST_F(RemoteFlowTest, UnavailableServicesQuitAndOtherOutcomesApplyNothing) {
  {
    // No fetch is expected here, so a fixed number of frames is played instead of waiting for
    // fetchesCompleted, which would only run into the timeout.
    auto rc = std::make_shared<services::RecordingRemoteConfig>(Queue());
    rc->dependencyStatus = services::DependencyStatus::UnavailableMissing;
    InstallServices(rc);
    BuildServiceObjects();
    LogCapture log;
    Frames(3);
    EXPECT_TRUE(app_->QuitRequested());
    EXPECT_TRUE(log.Has(LogLevel::Error, "UnavailableMissing"));
    EXPECT_FALSE(bridge->isCheckFirebase);
    EXPECT_TRUE(rc->fetches.empty());
    EXPECT_TRUE(analytics->events.empty()) << "app_open without the services";
  }
  struct Case {
    const char* name;
    services::FetchResult result;
    const char* line;
  };
  services::FetchResult throttled;
  throttled.status = services::LastFetchStatus::Failure;
  throttled.reason = services::FetchFailureReason::Throttled;
  throttled.faulted = true;
  // Given as seconds since the epoch; the expected log line is the same moment written in UTC with
  // milliseconds.
  throttled.throttledEnd = std::chrono::system_clock::time_point(std::chrono::seconds(1772906709));
  services::FetchResult pending;
  pending.status = services::LastFetchStatus::Pending;
  // Carries a failure status and reason besides the flag, so the expected line has to come from
  // the flag and not from the failure.
  services::FetchResult cancelled;
  cancelled.cancelled = true;
  cancelled.status = services::LastFetchStatus::Failure;
  cancelled.reason = services::FetchFailureReason::Error;
  const Case cases[] = {
      {"throttled", throttled, "Fetch throttled until 2026-03-07T18:05:09.000Z"},
      {"pending", pending, "Latest Fetch call still pending."},
      {"cancelled", cancelled, "Fetch canceled."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears at the top of the loop because the block above leaves its objects in the world; those
    // of the last case go with the app in TearDown.
    World().Destroy(&bridge->gameObject());
    World().Destroy(&remote->gameObject());
    World().Destroy(&cross->gameObject());
    World().FlushDestroyed();
    auto rc = std::make_shared<services::RecordingRemoteConfig>(Queue());
    rc->fetchResult = c.result;
    // A marker value: 9 in the store would mean that values were applied although the fetch did
    // not succeed. With the key absent, the read below falls back to 2.
    rc->serverValues = {{"android_countShowAOA", 9}};
    InstallServices(rc);
    BuildServiceObjects();
    LogCapture log;
    ASSERT_TRUE(FramesUntil([&] { return remote->fetchesCompleted > 0; }));
    Frames(3);
    EXPECT_TRUE(log.Has(LogLevel::Info, c.line));
    EXPECT_EQ(rc->activations, 0);
    EXPECT_NE(Prefs().GetInt("aoa_show", 2), 9);
    ASSERT_EQ(rc->fetches.size(), 1u);
    EXPECT_EQ(rc->fetches[0], std::chrono::seconds(0)) << "cache expiration zero";
  }
}

TEST_F(RemoteFlowTest, TheFirstServiceObjectsOutliveASceneChangeAndLaterOnesStandDown) {
  InstallServices(std::make_shared<services::RecordingRemoteConfig>(Queue()));
  BuildServiceObjects();
  // Kept aside because BuildServiceObjects overwrites the fixture's pointers. After the second
  // build those point to the copies, which do not last, so the test goes on through these and the
  // static instances.
  BridgeController* first = bridge;
  RemoteConfig* firstRemote = remote;
  CrossPromotionManager* firstCross = cross;
  Frame();
  World().DestroySceneObjects();  // the change to the next scene
  EXPECT_EQ(BridgeController::instance, first);
  EXPECT_EQ(RemoteConfig::instance, firstRemote);
  EXPECT_EQ(CrossPromotionManager::instance, firstCross);
  BuildServiceObjects();  // the next scene's copies
  Frame();
  EXPECT_EQ(BridgeController::instance, first);
  EXPECT_EQ(RemoteConfig::instance, firstRemote);
  EXPECT_EQ(CrossPromotionManager::instance, firstCross);
  EXPECT_EQ(World().FindObjectsOfType<BridgeController>().size(), 1u);
  EXPECT_EQ(World().FindObjectsOfType<RemoteConfig>().size(), 1u);
  EXPECT_EQ(World().FindObjectsOfType<AnalyticsManager>().size(), 1u) << "the copy's children stay too";
  EXPECT_EQ(Prefs().GetInt("Amount_Open"), 1) << "the copy counted a launch";
}

}  // namespace
}  // namespace analytics_test
