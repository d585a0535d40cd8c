// What the game reports to analytics and attribution, against the recording
// services: ad event parameters, typed values, the level and currency
// reports with their first-time flags, the first-launch user properties and
// the ad revenue of both networks.
#include <optional>
#include <variant>

#include "engine/core/Settings.h"
#include "engine/services/RecordingRemoteConfig.h"
#include "tests/game/analytics/ServiceFixture.h"

namespace analytics_test {
namespace {

using Corvane::Bridge::AdsEvent;
using engine::LogCapture;
using engine::LogLevel;
using services::AnalyticsParam;
using services::AnalyticsValue;

// Calls the reporting methods of the bridge and the attribution component directly and compares
// names, parameters and order with what the recording services kept. Set-up installs the services
// without remote config and then builds the objects that report through them; the last test
// installs a remote config service of its own. First-time flags live in the preferences and
// outlast a cleared analytics record, so within a test the order of calls decides whether an event
// counts as a first or a repeat.
class ReportsTest : public ServiceTest {
 protected:
  // The services go in before the objects are built, so the objects find them in place when they
  // start.
  void SetUp() override {
    ServiceTest::SetUp();
    InstallServices(nullptr);
    BuildServiceObjects();
  }
  // Reads the newest event of that name. A missing event gives one made-up parameter instead of an
  // empty list, so a check for "no parameters" can't pass because nothing was sent.
  std::vector<AnalyticsParam> ParamsOf(const std::string& name) {
    const auto* e = analytics->Last(name);
    return e ? e->params : std::vector<AnalyticsParam>{{"(missing event)", std::string()}};
  }
};

// An absent placement and an empty one differ. An empty one is left out while the error still
// goes, but an absent one drops the error as well, so "no fill" with no placement sends an event
// without parameters.
TEST_F(ReportsTest, AdEventsCarryPlacementAndErrorOnlyWhenGiven) {
  struct Case {
    const char* name;
    // Optional, so that a case can tell "no placement given" from an empty string.
    std::optional<std::string_view> placement;
    std::string_view error;
    std::vector<AnalyticsParam> expected;
  };
  const Case cases[] = {
      {"empty placement, an error", "", "no fill", {{"errormsg", std::string("no fill")}}},
      {"placement, no error", "resume", "", {{"placement", std::string("resume")}}},
      {"absent placement", std::nullopt, "no fill", {}},
      {"both",
       "x2coin_reward",
       "timeout",
       {{"placement", std::string("x2coin_reward")}, {"errormsg", std::string("timeout")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves exactly one event for the case, which is why events[0] can be read below.
    analytics->Clear();
    bridge->LogAdsEvent(AdsEvent::RewardFail, c.placement, c.error);
    ASSERT_EQ(analytics->EventNames(), std::vector<std::string>{"ads_reward_fail"});
    EXPECT_EQ(analytics->events[0].params, c.expected);
  }
  // The native kinds have no event: nothing is sent, a debug line says why.
  analytics->Clear();
  // Started just before the native kinds are sent, so the line checked below comes from them.
  LogCapture log;
  for (AdsEvent kind :
       {AdsEvent::NativeFail, AdsEvent::NativeLoad, AdsEvent::NativeShow, AdsEvent::NativeClick})
    bridge->LogAdsEvent(kind, "menu", "");
  EXPECT_TRUE(analytics->events.empty());
  EXPECT_TRUE(log.Has(LogLevel::Info, "gg No such event type NativeClick"));
  // Every other kind sends exactly one event.
  for (int k = 0; k < Corvane::Bridge::kAdsEventCount; ++k)
    bridge->LogAdsEvent(static_cast<AdsEvent>(k), "p", "");
  // The record was still empty after the native kinds, so the total is one event for each kind
  // less the four native ones.
  EXPECT_EQ(analytics->events.size(), static_cast<std::size_t>(Corvane::Bridge::kAdsEventCount - 4));
  EXPECT_EQ(analytics->events.back().name, "ad_aoa_show");
}

// Integers widen to 64-bit signed and floats to double, while a bool becomes the text "True". The
// unsigned value is 2^64 - 1, too large for a signed 64-bit integer, so it travels as text and
// keeps its digits.
TEST_F(ReportsTest, ParametersArriveWithTheirTypesInTheirOrder) {
  bridge->LogEvent("typed", AnalyticsParams{{"int", 5},
                                            {"negative", -7},
                                            {"float", 1.5f},
                                            {"double", 0.25},
                                            {"long", std::int64_t{1} << 40},
                                            {"text", std::string("coin")},
                                            {"literal", "level7"},
                                            {"flag", true},
                                            {"unsigned", std::uint64_t{18446744073709551615ull}}});
  // 1.5 and 0.25 are exact in binary, so the float and double entries can be compared for
  // equality.
  const std::vector<AnalyticsParam> expected = {
      {"int", std::int64_t{5}},
      {"negative", std::int64_t{-7}},
      {"float", 1.5},
      {"double", 0.25},
      {"long", std::int64_t{1} << 40},
      {"text", std::string("coin")},
      {"literal", std::string("level7")},
      {"flag", std::string("True")},
      {"unsigned", std::string("18446744073709551615")},
  };
  EXPECT_EQ(ParamsOf("typed"), expected);
  // The short forms: one name and value pair, then an event with no parameters at all.
  bridge->LogEvent("one", "source", "levelcomplete");
  EXPECT_EQ(ParamsOf("one"), (std::vector<AnalyticsParam>{{"source", std::string("levelcomplete")}}));
  bridge->LogEvent("bare");
  EXPECT_TRUE(ParamsOf("bare").empty());
}

// Each start sends a general event and a numbered one. The first start of a level sets its flag in
// the preferences, and later starts find it and report a retry.
TEST_F(ReportsTest, LevelStartsCountTheFirstStartOnceAndRetriesAfter) {
  bridge->LogLevelStartWithParameter(5);
  bridge->LogLevelStartWithParameter(5);
  EXPECT_EQ(analytics->EventNames(),
            (std::vector<std::string>{"start_level", "level_start_005", "start_level", "level_retry_005"}));
  EXPECT_EQ(analytics->events[0].params, (std::vector<AnalyticsParam>{{"level", std::int64_t{5}}}));
  // The stored flag, keyed by the plain number without padding, is what turned the second call
  // into a retry.
  EXPECT_EQ(engine::Prefs().GetInt("playlevel_5"), 1);

  // Numbers are padded to three digits and never cut: 7 gives 007, and 1234 keeps all four digits.
  // Each level is new here, so each one reports a start.
  const std::pair<int, const char*> names[] = {
      {7, "level_start_007"}, {42, "level_start_042"}, {100, "level_start_100"}, {1234, "level_start_1234"}};
  for (auto [level, name] : names) {
    analytics->Clear();
    bridge->LogLevelStartWithParameter(level);
    EXPECT_EQ(analytics->EventNames(), (std::vector<std::string>{"start_level", name}));
  }
  // The other numbering: four digits, under its own flag.
  const std::pair<int, const char*> maps[] = {
      {7, "map_start_0007"}, {42, "map_start_0042"}, {999, "map_start_0999"}, {1234, "map_start_1234"}};
  for (auto [level, name] : maps) {
    analytics->Clear();
    // Level 7 was already started under the other numbering, yet map 7 still reports a first
    // start, so the two sets of flags don't mix.
    bridge->LogLevelStartWithParameterGame2(level);
    EXPECT_EQ(analytics->EventNames(), (std::vector<std::string>{"start_map", name}));
    EXPECT_EQ(analytics->events[0].params, (std::vector<AnalyticsParam>{{"map", std::int64_t{level}}}));
  }
  analytics->Clear();
  // Map 7 was started in the loop above, and clearing the analytics record does not clear its
  // flag.
  bridge->LogLevelStartWithParameterGame2(7);
  EXPECT_EQ(analytics->EventNames(), (std::vector<std::string>{"start_map", "map_retry_0007"}));
}

// Each win sends win_level, but level_complete comes only with the first win of that level. Level
// 7 won twice and level 12 once therefore give three win_level events and two completions.
TEST_F(ReportsTest, OnlyTheFirstWinOfALevelIsACompletion) {
  bridge->LogLevelCompleteWithParameter(7);
  bridge->LogLevelCompleteWithParameter(7);
  bridge->LogLevelCompleteWithParameter(12);
  EXPECT_EQ(analytics->EventNames(), (std::vector<std::string>{"win_level", "level_complete_007", "win_level",
                                                               "win_level", "level_complete_012"}));
  bridge->LogLevelFailWithParameter(7);
  EXPECT_EQ(ParamsOf("lose_level"), (std::vector<AnalyticsParam>{{"level", std::int64_t{7}}}));
  // Winning is not starting: the start flag of the level is still clear.
  analytics->Clear();
  // If wins and starts shared a flag, this would report level_retry_007.
  bridge->LogLevelStartWithParameter(7);
  EXPECT_EQ(analytics->EventNames().back(), "level_start_007");
}

// The two reports differ in their third parameter: spending sends item_name, earning sends source.
// The lists are compared as a whole, so order counts too.
TEST_F(ReportsTest, CurrencyReportsNameCurrencyValueAndItemInOrder) {
  bridge->LogSpendCurrency("coin", 250, "level3");
  bridge->LogEarnCurrency("coin", 40, "levelcomplete");
  EXPECT_EQ(ParamsOf("spend_virtual_currency"),
            (std::vector<AnalyticsParam>{{"virtual_currency_name", std::string("coin")},
                                         {"value", std::int64_t{250}},
                                         {"item_name", std::string("level3")}}));
  EXPECT_EQ(ParamsOf("earn_virtual_currency"),
            (std::vector<AnalyticsParam>{{"virtual_currency_name", std::string("coin")},
                                         {"value", std::int64_t{40}},
                                         {"source", std::string("levelcomplete")}}));
}

// The keys sent don't follow the setters' names, so each pair is spelled out; at() throws when a
// property was never set, which fails the test.
TEST_F(ReportsTest, UserPropertiesGoUnderTheirNames) {
  bridge->SetPropertyRetendDay("0");
  bridge->SetPropertyDayPlayed("3");
  bridge->SetPropertyCoinSpend("10");
  bridge->SetPropertyCoinEarn("20");
  bridge->SetPropertyAppVersion();
  EXPECT_EQ(analytics->properties.at("retent_type"), "0");
  EXPECT_EQ(analytics->properties.at("days_playing"), "3");
  EXPECT_EQ(analytics->properties.at("total_spent"), "10");
  EXPECT_EQ(analytics->properties.at("total_earn"), "20");
  EXPECT_EQ(analytics->properties.at("app_version"), engine::settings::GetString("app.version"));
  // The comparison above would also hold for two empty strings, so a missing version setting is
  // caught here.
  EXPECT_FALSE(analytics->properties.at("app_version").empty());
}

// Revenue reported before InitSDK is dropped, not queued: of three reports only the two made after
// the start are recorded.
TEST_F(ReportsTest, SecondNetworkRevenueIsMicroUnitsInSinglePrecision) {
  adjust->AdjustTrackAdRevenueMAX({0.02, "Net", "unit", "inter", "INTER"});
  EXPECT_TRUE(attribution->revenues.empty()) << "revenue tracked before the start";
  adjust->InitSDK();
  ASSERT_TRUE(attribution->Started());
  EXPECT_EQ(attribution->config->appToken, AdjustManager::AppToken());
  EXPECT_FALSE(attribution->config->sandbox);
  EXPECT_EQ(attribution->config->logLevel, services::AttributionConfig::LogLevel::Info);
  EXPECT_TRUE(attribution->config->allowSuppressLogLevel);

  // The amount comes in millionths: 1500 / 1,000,000 = 0.0015 EUR.
  adjust->AdjustTrackAdRevenueAdmob({"AdSource"}, {1500, "EUR"}, "AOA", "aoa-unit");
  adjust->AdjustTrackAdRevenueMAX({0.0123456789, "Mediated", "inter-unit", "replay", "INTER"});
  ASSERT_EQ(attribution->revenues.size(), 2u);
  const auto& second = attribution->revenues[0];
  EXPECT_EQ(second.source, "admob_sdk");
  // 0.0015f widened to double is not the same number as 0.0015, so this exact comparison fails if
  // the conversion moves to double. The next check bounds the difference.
  EXPECT_EQ(second.revenue, static_cast<double>(0.0015f)) << "revenue kept in single precision";
  EXPECT_NEAR(second.revenue, 0.0015, 1e-9);
  EXPECT_EQ(second.currency, "EUR");
  EXPECT_EQ(second.network, "AdSource");
  EXPECT_EQ(second.unit, "aoa-unit");
  EXPECT_EQ(second.placement, "AOA");
  const auto& mediated = attribution->revenues[1];
  EXPECT_EQ(mediated.source, "applovin_max_sdk");
  // Compared exactly because a pass through float would lose the last digits of this value.
  EXPECT_EQ(mediated.revenue, 0.0123456789) << "mediation revenue stays a double";
  // The report carries no currency of its own; mediation revenue is always sent as USD.
  EXPECT_EQ(mediated.currency, "USD");
  EXPECT_EQ(mediated.network, "Mediated");
  EXPECT_EQ(mediated.unit, "inter-unit");
  EXPECT_EQ(mediated.placement, "replay");
}

// The debug switch changes three settings together: sandbox on, verbose logging, and no
// suppressing of the log level. It has to be set before InitSDK, which builds the configuration.
TEST_F(ReportsTest, AttributionStartFollowsTheDebugSwitchAndNeedsAToken) {
  adjust->isDebugger = true;
  adjust->InitSDK();
  ASSERT_TRUE(attribution->Started());
  EXPECT_TRUE(attribution->config->sandbox);
  EXPECT_EQ(attribution->config->logLevel, services::AttributionConfig::LogLevel::Verbose);
  EXPECT_FALSE(attribution->config->allowSuppressLogLevel);
  EXPECT_EQ(attribution->config->socialAppId, AdjustManager::SocialAppId());

  // A build without a token: one error line, nothing started.
  std::ofstream(dir_ / "settings.json") << R"({"attribution": {"appToken": ""}})";
  // The temporary stream closes at the end of its statement, so the file is complete before the
  // settings are read again.
  engine::settings::Reload();
  // The first recorder has already started, so only a new one can show that nothing starts without
  // a token.
  auto fresh = std::make_shared<services::RecordingAttribution>();
  attribution = fresh;
  InstallServices(nullptr);
  LogCapture log;
  adjust->InitSDK();
  // The override is removed and the settings reloaded before the checks, so the empty token
  // doesn't reach later tests.
  std::filesystem::remove(dir_ / "settings.json");
  engine::settings::Reload();
  EXPECT_FALSE(fresh->Started());
  EXPECT_TRUE(log.Has(LogLevel::Error, "AppToken khong duoc null"));
}

// The bridge's start-up: one more launch counted, and the first launch's
// user properties once the services are up.
TEST_F(ReportsTest, TheFirstLaunchSetsLevelAndVersionOnce) {
  // Replaces the set-up's null remote config, so the bridge's start-up check has a service to wait
  // for.
  auto remoteService = std::make_shared<services::RecordingRemoteConfig>(Queue());
  InstallServices(remoteService);
  for (int launch = 1; launch <= 2; ++launch) {
    SCOPED_TRACE(launch);
    // Also empties propertyLog; otherwise the first launch's two entries would still be there in
    // the second pass.
    analytics->Clear();
    if (launch == 2) {
      // Acts out a restart inside one process. The service objects are destroyed by name as well
      // as the scene's, and the flush finishes that before new ones are built. The preferences
      // stay, as they would on a device.
      World().DestroySceneObjects();
      World().Destroy(&bridge->gameObject());
      World().Destroy(&remote->gameObject());
      World().Destroy(&cross->gameObject());
      World().FlushDestroyed();
      BuildServiceObjects();
    }
    ASSERT_TRUE(FramesUntil([&] { return bridge->isCheckFirebase; }));
    // One more frame lets the work that waits for the services finish before the results are read.
    Frame();
    // The stored count and the bridge's own copy must agree: 1 on the first launch, 2 on the
    // second.
    EXPECT_EQ(engine::Prefs().GetInt("Amount_Open"), launch);
    EXPECT_EQ(bridge->amountOpen, launch);
    EXPECT_EQ(engine::Prefs().GetInt("IsFirstOpen"), 1);
    if (launch == 1) {
      // Checked before indexing; the level goes first and the version second.
      ASSERT_EQ(analytics->propertyLog.size(), 2u);
      EXPECT_EQ(analytics->propertyLog[0], (std::pair<std::string, std::string>{"level_reach", "1"}));
      EXPECT_EQ(analytics->propertyLog[1].first, "app_version");
    } else {
      EXPECT_TRUE(analytics->propertyLog.empty()) << "the first-launch properties came again";
    }
  }
}

}  // namespace
}  // namespace analytics_test
