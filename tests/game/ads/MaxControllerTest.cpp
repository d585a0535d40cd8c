// The mediation controller over the scripted network: load retries, the
// interstitial's close path, the rewarded callbacks, where the scene load
// starts, and what reaches analytics and attribution.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/game/ads/AdsFixture.h"

namespace ads_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// Drives the mediation controller through a scripted ad network, frame by frame, and checks load
// times, callbacks, the bridge's resumeFromAds flag, analytics events and attributed revenue. A
// test queues the outcome of a load or show before the call that uses it, then advances frames
// until the result has travelled back. Tests that need a different network object replace ads and
// call Install before Launch, and the looped ones end each launch with Quit. Requests enter
// through the controller or through the bridge, and both end at the same scripted network.
class MaxTest : public AdsTest {};

// Measures the back-off as the gaps in game time between successive load calls of one format. The
// wait doubles from 2 s after each failure and stays at 64 s, so failures 6 and 7 are both
// followed by a 64 s gap.
TEST_F(MaxTest, FailedLoadsRetryAfter2To64SecondsAndASuccessResetsTheSeries) {
  for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
    SCOPED_TRACE(services::AdFormatName(format));
    // Each format gets its own network, so loadCalls and the queued outcomes start empty and the
    // second pass can't read the first one's times.
    ads = std::make_shared<services::ScriptedAds>(Queue());
    Install();
    const int f = static_cast<int>(format);
    for (int i = 0; i < 7; ++i) ads->QueueLoad(format, {false, services::ad_error::kNoFill, 1});
    ads->QueueLoad(format, {true});                                    // the 8th load succeeds
    ads->QueueLoad(format, {false, services::ad_error::kNetwork, 1});  // the next one fails again
    // Once the queued outcomes are used up, further loads of this format go unfilled, so the run
    // can't recover by itself.
    ads->defaultLoad[f].filled = false;
    Launch();
    // 2+4+8+16+32+64+64 = 190 s to the 8th load, then the show, the
    // reload after it and one more failure.
    for (int i = 0; i < 2200; ++i) Frame(0.1f);
    std::vector<double> times;
    for (const auto& call : ads->loadCalls)
      if (call.format == format) times.push_back(call.gameTime);
    // The loop below reads up to times[7], so a short list has to stop the test here.
    ASSERT_GE(times.size(), 8u);
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (int i = 0; i < 7; ++i)
      EXPECT_NEAR(times[i + 1] - times[i], expected[i], 0.25) << "after failure " << i + 1;
    // The counter has to be back at 0 on success, since the next delay is worked out from it.
    EXPECT_EQ(format == AdFormat::Interstitial ? max->retryAttemptInter : max->retryAttemptReward, 0)
        << "the 8th load succeeded";
    // After the success, the next failure starts the series again at 2 s.
    if (format == AdFormat::Interstitial)
      max->ShowInterstitial("replay", nullptr);
    else
      max->ShowRewarded("x2coin_reward", nullptr, nullptr);
    // These 10 s hold the show, the reload that fails, and the retry 2 s later.
    for (int i = 0; i < 100; ++i) Frame(0.1f);
    // loadCalls keeps growing over the whole run, so the list is rebuilt from the start: times[8]
    // is the reload after the show and times[9] its retry. Without the reset that gap would be 64
    // s, not 2.
    times.clear();
    for (const auto& call : ads->loadCalls)
      if (call.format == format) times.push_back(call.gameTime);
    ASSERT_GE(times.size(), 10u);
    EXPECT_NEAR(times[9] - times[8], 2, 0.25);
    Quit();
  }
}

// Pins the order after a display failure: the failure event arrives in frame N, onClosed runs at
// the end of N, and the reload and the clearing of resumeFromAds follow in N+1.
TEST_F(MaxTest, AnInterstitialThatFailsToDisplayClosesOnceAtTheEndOfThatFrame) {
  LaunchReady();
  // A component that looks, in every frame's Update (before the frame's
  // tasks run), at the failure (logged to analytics as it arrives) and at
  // resumeFromAds.
  struct Probe : engine::Component {
    // Assigned as soon as the component is added, before any Update, because calling an empty
    // std::function throws.
    std::function<void()> each;
    void Update() override { each(); }
  };
  // -1 stands for "not seen yet"; if neither the failure nor the close came, the two would still
  // match, which is why closed is checked separately.
  std::int64_t failSeenInFrame = -1, closedInFrame = -1;
  std::map<std::int64_t, bool> resumeInFrame;
  double closedAt = -1;
  int closed = 0;
  // The probe samples in Update, so it sees the state left by the previous frame's tasks. It
  // refers to this test's locals and is valid only for frames run inside this body.
  World().CreateObject("Probe")->AddComponent<Probe>()->each = [&] {
    const std::int64_t frame = World().time().FrameCount();
    resumeInFrame[frame] = bridge->resumeFromAds;
    if (failSeenInFrame < 0 && analytics->Count("ad_inter_fail") > 0) {
      failSeenInFrame = frame;
      EXPECT_EQ(closed, 0) << "not inside the network's event, not before the frame's Update hooks";
    }
  };
  const float lastClose = bridge->lastTimeShowAd;
  const size_t loadsBefore = ads->loadCalls.size();
  ads->QueueShow(AdFormat::Interstitial, {Ending::DisplayFailed});
  bridge->ShowInterstitial("resume", [&] {
    ++closed;
    closedInFrame = World().time().FrameCount();
    closedAt = Now();
  });
  // The flag is already set when the call returns, before any frame has run.
  EXPECT_TRUE(bridge->resumeFromAds);
  Frames(10);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(closedInFrame, failSeenInFrame) << "the close runs at the end of the failure's frame";
  // The next frame reloads and clears resumeFromAds.
  ASSERT_EQ(ads->loadCalls.size(), loadsBefore + 1);
  // The reload comes exactly one 60 Hz frame after the close, neither in the same frame nor later.
  EXPECT_NEAR(ads->loadCalls.back().gameTime - closedAt, 1 / 60.0, 1e-6);
  // The flag is cleared in frame N+1 after that frame's Update, so the probe still reads true in
  // N+1 and first reads false in N+2. Reading the map for a frame that never ran would also give
  // false, so enough frames must run before this.
  EXPECT_TRUE(resumeInFrame[closedInFrame + 1]) << "still set during the frame after the close";
  EXPECT_FALSE(resumeInFrame[closedInFrame + 2]);
  EXPECT_EQ(bridge->lastTimeShowAd, lastClose) << "a failed ad does not restart the capping interval";
  const auto* fail = analytics->Last("ad_inter_fail");
  ASSERT_TRUE(fail);
  EXPECT_EQ(std::get<std::string>(*fail->Param("placement")), "resume");
  EXPECT_EQ(std::get<std::string>(*fail->Param("errormsg")), "error_code_AD_DISPLAY_FAILED");
}

// With no ad to wait for, onClosed runs synchronously, so a caller that continues from the
// callback is not left hanging.
TEST_F(MaxTest, AnInterstitialWithNothingLoadedClosesWithinTheCallAndAsksForALoad) {
  ads->defaultLoad[static_cast<int>(AdFormat::Interstitial)].filled = false;
  Launch();
  ASSERT_TRUE(FramesUntil([&] { return max->initialized; }));
  Frames(3);
  const size_t loads = ads->loadCalls.size();
  int closed = 0;
  max->ShowInterstitial("replay", [&] { ++closed; });
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(bridge->resumeFromAds);
  // No frame has run since the call, so the new load was asked for inside it.
  EXPECT_GT(ads->loadCalls.size(), loads);
  // An attempt counts even when there is nothing to show.
  EXPECT_EQ(analytics->Count("inter_attempt"), 1);
}

// All cases share one launch, so each depends on the reload made after the previous one.
TEST_F(MaxTest, ARewardedVideoRewardsOnceOnlyWhenEarned) {
  struct Case {
    const char* name;
    Ending ending;
    int rewarded;
    // The last rewarded event other than a load; a video closed early ends at the show event, with
    // no completion.
    const char* lastEvent;
  } cases[] = {
      {"watched to the end", Ending::Watched, 1, "ads_reward_complete"},
      {"closed early", Ending::ClosedEarly, 0, "ads_reward_show"},
      {"failed to display", Ending::DisplayFailed, 0, "ads_reward_fail"},
  };
  LaunchReady();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Waiting before the Clear below also keeps the previous reload's events out of this case's
    // record.
    ASSERT_TRUE(FramesUntil([&] { return max->IsRewardVideoAvailable(); }));
    analytics->Clear();
    int rewarded = 0, failed = 0;
    bool resumeWhenRewarded = false;
    ads->QueueShow(AdFormat::Rewarded, {c.ending, 4});
    const size_t loads = ads->loadCalls.size();
    bridge->ShowRewarded(
        "x2coin_reward",
        [&] {
          ++rewarded;
          resumeWhenRewarded = bridge->resumeFromAds;
        },
        [&] { ++failed; });
    EXPECT_TRUE(bridge->resumeFromAds);
    Frames(12);
    EXPECT_EQ(rewarded, c.rewarded);
    EXPECT_EQ(failed, 0) << "onFailed is never called";
    // Without a reward the sampled flag keeps its initial false, so it means something only when
    // the callback ran.
    if (rewarded) {
      EXPECT_TRUE(resumeWhenRewarded) << "the reward comes while the video is still up";
    }
    EXPECT_FALSE(bridge->resumeFromAds);
    EXPECT_GT(ads->loadCalls.size(), loads) << "a new video is asked for";
    auto names = analytics->EventNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "reward_attempt");
    // Finds the last event of the show itself. Load events are skipped because the reload can
    // report after the video has ended.
    int last = -1;
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
      if (names[i].rfind("ads_reward_", 0) == 0 && names[i] != "ads_reward_load") last = i;
    ASSERT_GE(last, 0);
    EXPECT_EQ(names[last], c.lastEvent);
  }
}

// A request made while nothing is loaded is dropped, not kept for later: neither callback runs,
// and only a new request can pay out.
TEST_F(MaxTest, ARewardedRequestWithNothingReadyCallsNothingAndALaterOneCanSucceed) {
  ads->QueueLoad(AdFormat::Rewarded, {false, services::ad_error::kNoFill, 1});
  Launch();
  ASSERT_TRUE(FramesUntil([&] { return max->initialized; }));
  Frames(2);
  ASSERT_FALSE(bridge->IsRewardReady());
  LogCapture log;
  int rewarded = 0;
  // Cleared by hand so that the check after the call shows the refused request left it alone.
  bridge->resumeFromAds = false;
  bridge->ShowRewarded(
      "coin_reward", [&] { ++rewarded; }, nullptr);
  EXPECT_FALSE(bridge->resumeFromAds);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Ad Reward not ready"));
  Frames(10);
  EXPECT_EQ(rewarded, 0);
  ASSERT_TRUE(FramesUntil([&] { return bridge->IsRewardReady(); }, 200))
      << "the request asked for a new load";
  bridge->ShowRewarded(
      "coin_reward", [&] { ++rewarded; }, nullptr);
  Frames(10);
  // Both requests add to the same counter, so 1 means the second paid and the first did not pay
  // late.
  EXPECT_EQ(rewarded, 1);
}

// Only the GDPR region without consent holds the scene load back; an unknown region is treated
// like any other one.
TEST_F(MaxTest, TheSceneLoadStartsWhenTheNetworkIsUpUnlessConsentIsMissingInTheGdprRegion) {
  struct Case {
    services::ConsentGeography geography;
    bool granted;
    int loads;
  } cases[] = {{services::ConsentGeography::Other, false, 1},
               {services::ConsentGeography::Unknown, false, 1},
               {services::ConsentGeography::Gdpr, true, 1},
               {services::ConsentGeography::Gdpr, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(services::ConsentGeographyName(c.geography));
    ads = std::make_shared<services::ScriptedAds>(Queue());
    ads->initInfo = {c.geography, c.granted, "scripted, for the test"};
    Install();
    // A new capture for each case, so a consent line from an earlier launch can't satisfy this
    // one.
    LogCapture log;
    sceneLoads = 0;
    Launch();
    ASSERT_TRUE(FramesUntil([&] { return max->initialized; }));
    Frames(5);
    EXPECT_EQ(sceneLoads, c.loads);
    EXPECT_EQ(log.Has(LogLevel::Info, "Consent Flow : scripted, for the test"),
              c.geography == services::ConsentGeography::Gdpr);
    EXPECT_TRUE(max->IsInterstitialAvailable()) << "ads load whatever the consent";
    Quit();
  }
  // Without any ad network the game still starts.
  Install(false);
  // The counter is kept across launches and has to start from 0 here too.
  sceneLoads = 0;
  Launch();
  Frames(3);
  EXPECT_EQ(sceneLoads, 1);
  EXPECT_FALSE(bridge->IsInterReady());
}

TEST_F(MaxTest, EveryAdEventReachesAnalyticsAndEveryPaidImpressionAttribution) {
  ads->QueueLoad(AdFormat::Interstitial, {false, services::ad_error::kNoFill, 1});
  Launch();
  ASSERT_TRUE(FramesUntil([&] { return max->IsInterstitialAvailable() && max->IsRewardVideoAvailable(); }));
  // With no interval between ads, the bridge's capping can't refuse the interstitial shown below.
  bridge->SetTimeShowAds(0);
  const auto* fail = analytics->Last("ad_inter_fail");
  ASSERT_TRUE(fail) << "the failed first load";
  EXPECT_EQ(fail->Param("placement"), nullptr) << "no placement before any show: an empty one is left out";
  EXPECT_EQ(std::get<std::string>(*fail->Param("errormsg")), "error_code_NO_FILL");
  EXPECT_EQ(analytics->Count("ad_inter_load"), 1);
  EXPECT_EQ(analytics->Count("ads_reward_load"), 1);
  EXPECT_TRUE(analytics->Last("ad_inter_load")->params.empty());

  // Both recorders are emptied so that event order and revenue indexes count only the two shows
  // below.
  analytics->Clear();
  attribution->revenues.clear();
  ads->QueueShow(AdFormat::Interstitial, {Ending::Watched, 2, true});
  bridge->ShowInterstitial("backtomenu", nullptr);
  Frames(6);
  ads->QueueShow(AdFormat::Rewarded, {Ending::Watched, 2, true});
  bridge->ShowRewarded("vehicle_reward", nullptr, nullptr);
  Frames(6);
  const std::vector<std::string> interEvents = {"inter_attempt", "ad_inter_show", "ad_impression",
                                                "ad_impression_mediation", "ad_inter_click"};
  const std::vector<std::string> rewardEvents = {"reward_attempt",   "ads_reward_show",
                                                 "ad_impression",    "ad_impression_mediation",
                                                 "ads_reward_click", "ads_reward_complete"};
  // Load events are left out because the reload after the first show may land anywhere among the
  // others; the rest must match in exact order across both shows.
  std::vector<std::string> names;
  for (const auto& name : analytics->EventNames())
    if (name != "ad_inter_load" && name != "ads_reward_load") names.push_back(name);
  std::vector<std::string> expected = interEvents;
  expected.insert(expected.end(), rewardEvents.begin(), rewardEvents.end());
  EXPECT_EQ(names, expected);
  for (const char* placed : {"ad_inter_show", "ad_inter_click"})
    EXPECT_EQ(std::get<std::string>(*analytics->Last(placed)->Param("placement")), "backtomenu") << placed;
  for (const char* placed : {"ads_reward_show", "ads_reward_click", "ads_reward_complete"})
    EXPECT_EQ(std::get<std::string>(*analytics->Last(placed)->Param("placement")), "vehicle_reward")
        << placed;

  // The revenue report: six parameters in order, then attribution.
  const auto* impression = analytics->Last("ad_impression_mediation");
  ASSERT_TRUE(impression);
  std::vector<std::string> order;
  for (const auto& p : impression->params) order.push_back(p.name);
  EXPECT_EQ(order, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value",
                                             "currency"}));
  EXPECT_EQ(std::get<std::string>(*impression->Param("ad_platform")), "AppLovin");
  EXPECT_EQ(std::get<std::string>(*impression->Param("ad_source")), "Scripted");
  // Last returns the newest impression, which is the rewarded one because it was shown second.
  EXPECT_EQ(std::get<std::string>(*impression->Param("ad_unit_name")), max->RewardedAdUnitId);
  EXPECT_EQ(std::get<std::string>(*impression->Param("ad_format")), "REWARDED");
  EXPECT_DOUBLE_EQ(std::get<double>(*impression->Param("value")), 0.02);
  EXPECT_EQ(std::get<std::string>(*impression->Param("currency")), "USD");
  // One revenue per paid impression, in show order: index 0 is the interstitial, index 1 the
  // rewarded video.
  ASSERT_EQ(attribution->revenues.size(), 2u);
  EXPECT_EQ(attribution->revenues[0].source, "applovin_max_sdk");
  EXPECT_EQ(attribution->revenues[0].placement, "backtomenu");
  EXPECT_EQ(attribution->revenues[0].unit, max->InterstitialAdUnitId);
  EXPECT_DOUBLE_EQ(attribution->revenues[1].revenue, 0.02);
  EXPECT_EQ(attribution->revenues[1].currency, "USD");
  EXPECT_EQ(attribution->revenues[1].network, "Scripted");
}

}  // namespace
}  // namespace ads_test
