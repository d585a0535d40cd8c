// The bridge's rules over the scripted network: the launch count and the
// opening ad, the capping of interstitials, the idle interstitial, the
// developers' gesture, and the banner.
#include <algorithm>
#include <utility>
#include <vector>

#include "game/util/FPSDisplay.h"
#include "tests/game/ads/AdsFixture.h"

namespace ads_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

// Matches whole strings. The fixture's `ads` and its `showPlacements` outlive Quit, so a count
// taken after a relaunch includes the earlier launch unless the test clears the list or makes a
// new network.
int CountOf(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// Keeps the fixture's default platform, so these tests have the 1280 x 720 screen whose height the
// three-finger gesture is measured against.
class BridgeRules : public AdsTest {
 protected:
  // Frames of `dt` for `seconds` of game time at scale 1.
  void Play(double seconds, float dt = 0.1f) {
    // Runs whole frames: Play(39.5) is 395 frames of 0.1 s. The 1e-6 margin keeps a rounded sum
    // that ends just short of `seconds` from adding one more frame. `dt` is frame time, so at time
    // scale 0 the frames still run while game time stands still.
    for (double t = 0; t < seconds - 1e-6; t += dt) Frame(dt);
  }
};

TEST_F(BridgeRules, TheFirstLaunchCountsOneAndOffersNoOpeningAdTheSecondOffersOne) {
  // Captures from before Launch, so lines logged while the objects are being built are seen too.
  LogCapture log;
  Launch();
  bridge->sceneLoader = nullptr;  // no loading screen: the bridge ends the launch itself
  ASSERT_TRUE(AwaitConnectivity());
  ASSERT_TRUE(FramesUntil([&] { return log.Has(LogLevel::Info, "Active!"); }));
  EXPECT_EQ(Prefs().GetInt("Amount_Open", 0), 1);
  EXPECT_EQ(bridge->amountOpen, 1);
  EXPECT_EQ(Prefs().GetInt("IsFirstOpen", 0), 1);
  EXPECT_EQ(analytics->properties["level_reach"], "1");
  EXPECT_EQ(analytics->properties["app_version"], BridgeController::AppVersion());
  EXPECT_TRUE(log.Has(LogLevel::Info, "isOnline: True"));
  EXPECT_FALSE(log.Has(LogLevel::Error, "Amount_Open :")) << "1 is below CountShowAOA 2";
  EXPECT_EQ(bridge->openingAdChecks, 0);
  EXPECT_TRUE(bridge->canShowBanner) << "the launch ends by asking for the banner";
  Frames(10);
  EXPECT_EQ(CountOf(ads->showPlacements, "inter_splash"), 0);

  // Both launches write to the same recording analytics, so an unchanged length at the end proves
  // that the second launch set no property at all.
  const size_t properties = analytics->propertyLog.size();
  Quit();
  // Without this the first launch's "Active!" would still be in the log and the wait below would
  // end before the second launch had done anything.
  log.Clear();
  Launch();
  bridge->sceneLoader = nullptr;
  ASSERT_TRUE(AwaitConnectivity());
  ASSERT_TRUE(FramesUntil([&] { return log.Has(LogLevel::Info, "Active!"); }));
  EXPECT_EQ(bridge->amountOpen, 2);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Amount_Open : 2    2"));
  EXPECT_EQ(CountOf(ads->showPlacements, "inter_splash"), 1) << "the second launch qualifies";
  EXPECT_GE(bridge->openingAdChecks, 1) << "the interstitial loads a frame after the network starts";
  EXPECT_EQ(analytics->propertyLog.size(), properties) << "the first-open properties go once per install";
}

// Each case runs the opening-ad task by hand on a launch that is already up. The interstitial
// switch is looked at first: with both on and an ad ready, one check is enough; with only the
// app-open switch on, a ready interstitial is left alone and the checks run out; with both off,
// none is made.
TEST_F(BridgeRules, TheOpeningAdWaitsAtMost600ChecksThenTimesOut) {
  struct Case {
    const char* name;
    bool interSwitch, aoaSwitch, fills;
    int shown;  // "inter_splash" shows
    int checks;
    bool timeOut;
  } cases[] = {
      {"interstitial ready at once", true, true, true, 1, 1, false},
      {"no interstitial comes", true, true, false, 0, 600, true},
      {"app-open branch (no fill)", false, true, true, 0, 600, true},
      {"both switches off", false, false, true, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the stored launch count past the threshold of 2 in each case, whatever the case before
    // left there.
    Prefs().SetInt("Amount_Open", 4);
    ads = std::make_shared<services::ScriptedAds>(Queue());  // a new launch finds nothing loaded
    Install();
    // Set before Launch because the network starts loading during the launch; a later change would
    // find an interstitial already loaded.
    ads->defaultLoad[static_cast<int>(AdFormat::Interstitial)].filled = c.fills;
    Launch();
    ASSERT_TRUE(AwaitConnectivity());  // the app-open ad is asked for only online
    ASSERT_TRUE(FramesUntil([&] { return max->initialized && bridge->isCheckFirebase; }));
    Frames(3);
    bridge->SetCanShowAOAInter(c.interSwitch);
    bridge->SetCanShowAOA(c.aoaSwitch);
    // Drops whatever the launch itself showed, so only the task started below is counted.
    ads->showPlacements.clear();
    LogCapture log;
    bridge->StartTask(bridge->OpeningAdAtLaunch(true), "opening-ad");
    // 100 frames more than the limit, so a task that failed to stop at 600 would show a higher
    // count.
    Frames(700);
    EXPECT_EQ(CountOf(ads->showPlacements, "inter_splash"), c.shown);
    EXPECT_EQ(bridge->openingAdChecks, c.checks);
    EXPECT_EQ(log.Has(LogLevel::Info, "TIME OUT!"), c.timeOut);
    // Offline: nothing is tried.
    bridge->StartTask(bridge->OpeningAdAtLaunch(false), "opening-ad-offline");
    // No frame has run since StartTask, so the count, 600 after a timed-out case, has to be reset
    // within the call itself.
    EXPECT_EQ(bridge->openingAdChecks, 0);
    Quit();
  }
}

TEST_F(BridgeRules, AnInterstitialInsideTheCappingIntervalClosesAtOnceAndSkipOverridesIt) {
  // Launch and not LaunchReady, which would set the capping interval to 0. The wait below lasts at
  // most 600 frames of 1/60 s, or 10 s, so the first request still falls inside the 20 s.
  Launch();
  ASSERT_TRUE(FramesUntil([&] { return max->IsInterstitialAvailable(); }));
  int closed = 0;
  bridge->ShowInterstitial("replay", [&] { ++closed; });
  EXPECT_EQ(closed, 1) << "within the first TimeShowAds (20) seconds of the launch";
  EXPECT_TRUE(ads->showPlacements.empty());

  struct Case {
    double sinceClose;
    bool skip, shown;
  } cases[] = {
      {5, false, false}, {19.5, false, false}, {20.5, false, true}, {5, true, true}, {0, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sinceClose << " s after a close, skip " << c.skip);
    // The case before may have used up the loaded ad; the outcome here must depend on the interval
    // and `skip` alone.
    ASSERT_TRUE(FramesUntil([&] { return max->IsInterstitialAvailable(); }));
    // Moves the last close back in time instead of playing the seconds. No frame runs before the
    // request, so the age is exact: 19.5 s is still capped, 20.5 s is not.
    bridge->lastTimeShowAd = static_cast<float>(Now() - c.sinceClose);
    const size_t shows = ads->showPlacements.size();
    closed = 0;
    bridge->ShowInterstitial(
        "replay", [&] { ++closed; }, c.skip);
    if (!c.shown) {
      EXPECT_EQ(closed, 1) << "closed within the call";
      EXPECT_EQ(ads->showPlacements.size(), shows);
      continue;
    }
    EXPECT_EQ(closed, 0) << "an ad on screen closes later";
    EXPECT_TRUE(bridge->resumeFromAds);
    ASSERT_TRUE(FramesUntil([&] { return closed > 0; }, 20));
    const double closedAt = Now();
    // Leaves time for a wrong second close to arrive before the count is checked.
    Frames(5);
    EXPECT_EQ(closed, 1) << "exactly once";
    EXPECT_FALSE(bridge->resumeFromAds);
    EXPECT_EQ(ads->showPlacements.back(), "replay");
    EXPECT_NEAR(bridge->lastTimeShowAd, closedAt, 0.05) << "the interval runs from the close";
  }
}

// LaunchReady turns the capping interval off, so only the 40 s idle clock decides here. The counts
// add up over both launches, since the network object stays the same.
TEST_F(BridgeRules, TheIdleInterstitialComesAfter40QuietSecondsOnceTheMenuHasStartedAndATapRestartsIt) {
  LaunchReady();
  auto idleAds = [&] { return CountOf(ads->showPlacements, "ingame_ads"); };
  bridge->isLoadGameSuccess = true;
  Play(100);
  EXPECT_EQ(idleAds(), 0) << "CanShowAdsIngame is off by default";

  Quit();
  LaunchReady();
  bridge->SetCanShowAdsIngame(true);
  Play(60);
  EXPECT_EQ(idleAds(), 0) << "not before the main menu has started";
  bridge->isLoadGameSuccess = true;
  // The 60 s played before the flag was set do not count: 39.5 s after it there is still no ad,
  // and the next second crosses 40.
  Play(39.5);
  EXPECT_EQ(idleAds(), 0);
  Play(1);
  EXPECT_EQ(idleAds(), 1) << "40 s without a press or a release";
  const double shownBy = Now();
  Frames(5);  // it closes; the close restarts the idle clock and the capping
  // The ad came up at about 40 s and Play ran on to 40.5 s, so the close may lie up to half a
  // second before `shownBy`.
  EXPECT_GT(bridge->lastTimeShowAdIngame, shownBy - 0.5);
  EXPECT_FLOAT_EQ(bridge->lastTimeShowAd, bridge->lastTimeShowAdIngame);

  Play(30);
  Input().InjectPointerDown({640, 500});
  Frame();
  // Now 60 s after the close but only 30 s after the press; without the restart the ad would have
  // come 10 s into this stretch.
  Play(30);
  EXPECT_EQ(idleAds(), 1) << "the press restarted the 40 s";
  Input().InjectPointerUp({640, 500});
  Frame();
  // Had only the press counted, the ad would come 10 s into this stretch, 40 s after the press.
  Play(39.5);
  EXPECT_EQ(idleAds(), 1) << "so did the release";
  Play(1);
  EXPECT_EQ(idleAds(), 2);

  // Paused (time scale 0), the idle clock stands still.
  Frames(5);
  World().time().SetTimeScale(0);
  Play(100);
  EXPECT_EQ(idleAds(), 2);
}

TEST_F(BridgeRules, TheIdleInterstitialFallsBackToTheSecondNetworkWhichStillCloses) {
  ads->defaultLoad[static_cast<int>(AdFormat::Interstitial)].filled = false;
  Launch();
  ASSERT_TRUE(FramesUntil([&] { return max->initialized; }));
  LogCapture log;
  // Puts both intervals far in the past and doubles as a marker: a value still below 0 means that
  // no close has been recorded yet.
  bridge->lastTimeShowAd = bridge->lastTimeShowAdIngame = -100;
  bridge->ShowInterIdle();
  EXPECT_TRUE(log.Has(LogLevel::Info, "Interstitial ad is not ready yet."));
  EXPECT_LT(bridge->lastTimeShowAdIngame, 0) << "closed after the end of the frame, not within the call";
  Frames(2);
  EXPECT_NEAR(bridge->lastTimeShowAdIngame, Now(), 0.05);
  EXPECT_NEAR(bridge->lastTimeShowAd, Now(), 0.05);
}

TEST_F(BridgeRules, ThreeFingersInTheUpperHalfAtTheFirstTouchSwitchTheTestModeOn) {
  // Frame pixels, y down, on a 720-pixel screen: y < 360 is the upper half.
  const engine::Vec2 up{600, 100}, down{600, 600};
  struct Case {
    std::vector<engine::Vec2> touches;
    int upper;
  } cases[] = {
      {{up, up, up}, 3},
      {{up, up, up, down}, 3},
      {{up, up}, 2},
      {{up, up, down}, 2},
      {{{10, 359}, {10, 360}, {10, 361}}, 1},  // 361 px from the bottom is above 360; 360 is not
  };
  for (const Case& c : cases) EXPECT_EQ(BridgeController::CountUpperHalfTouches(c.touches, 720), c.upper);

  for (bool three : {true, false}) {
    Launch();
    ASSERT_TRUE(FramesUntil([&] { return bridge->isCheckFirebase; }));
    EXPECT_TRUE(bridge->isDeviceTest()) << "on until the first touch settles it";
    for (int id = 1; id <= (three ? 3 : 2); ++id) Input().InjectPointerDown({600.f + id * 50, 100}, id);
    // A finger in the lower half must neither count nor spoil the gesture. In the second round it
    // makes three fingers in all but only two in the upper half, so the mode goes off.
    Input().InjectPointerDown({600, 600}, 9);
    Frames(3);
    EXPECT_EQ(bridge->isDeviceTest(), three);
    auto* fps = bridge->gameObject().GetComponent<FPSDisplay>();
    EXPECT_EQ(fps != nullptr && fps->Enabled(), three) << "the overlay follows the mode";
    if (three) {
      bridge->ChangeTestMode();
      EXPECT_FALSE(bridge->isDeviceTest());
      EXPECT_FALSE(fps->Enabled());
      bridge->ChangeTestMode();
      EXPECT_TRUE(fps->Enabled());
      EXPECT_EQ(bridge->gameObject().GetComponents<FPSDisplay>().size(), 1u) << "reused, not added twice";
    }
    // The input belongs to the world and survives Quit, so fingers left down would carry over into
    // the next launch.
    for (int id = 1; id <= 3; ++id) Input().InjectPointerUp({600, 100}, id);
    Input().InjectPointerUp({600, 600}, 9);
    Frame();
    Quit();
  }
  // The gesture waits for the clock's start: touches before it settle nothing.
  Launch();
  // Set before the first frame, so the clock never takes the fixture's shortcut of settling on the
  // device's time.
  clock->isAllowGetTimeOnline = true;  // no time server answers in this test
  ASSERT_TRUE(FramesUntil([&] { return bridge->isCheckFirebase; }));
  // One finger is short of three, so if this touch were counted the test mode would be off by the
  // check below.
  Input().InjectPointerDown({600, 100}, 1);
  Frames(30);
  EXPECT_FALSE(clock->isDoneStart);
  EXPECT_TRUE(bridge->isDeviceTest()) << "not settled before the clock has started";
}

TEST_F(BridgeRules, ABannerLoadedWhileNotWantedStaysHiddenUntilTheBridgeAsks) {
  LaunchReady();
  std::vector<std::pair<bool, int>> states;
  ASSERT_TRUE(FramesUntil([&] { return max->isBannerAdsReady; }));
  // Connected once the banner has loaded but before it is asked for, so `states` would also catch
  // a banner that showed itself.
  bridge->onBannerState.Connect([&](bool shown, int h) { states.emplace_back(shown, h); });
  Play(30);
  EXPECT_FALSE(bridge->IsShowingBanner());
  EXPECT_FALSE(ads->BannerVisible());
  EXPECT_TRUE(states.empty());

  bridge->ShowBanner();
  EXPECT_TRUE(bridge->IsShowingBanner());
  EXPECT_TRUE(ads->BannerVisible());
  bridge->ShowBanner();  // already up: no second event
  LogCapture log;
  bridge->HideBanner();
  EXPECT_FALSE(bridge->IsShowingBanner());
  EXPECT_FALSE(ads->BannerVisible());
  EXPECT_TRUE(log.Has(LogLevel::Info, "=====Banner Hide success!====="));
  // Two shows and one hide give two events: 150 is the banner's height, and -1 comes with hiding.
  EXPECT_EQ(states, (std::vector<std::pair<bool, int>>{{true, 150}, {false, -1}}));
  Play(30);
  EXPECT_FALSE(bridge->IsShowingBanner()) << "hidden stays hidden";
}

TEST_F(BridgeRules, AWantedBannerThatFailedShowsOnceTheNetworkLoadsOne) {
  // Queued before the launch, because the first banner load happens during it and must be the one
  // that fails.
  ads->QueueLoad(AdFormat::Banner, {false, services::ad_error::kNoFill, 1});
  ads->bannerRefreshFrames = 300;  // the network tries again after 300 frames (30 s at 0.1 s)
  LaunchReady();
  LogCapture log;
  bridge->ShowBanner();
  // 250 frames, short of the network's 300, yet long enough for the controller's retries at about
  // 10 s and 20 s.
  Play(25);
  EXPECT_FALSE(bridge->IsShowingBanner());
  int retries = 0;
  for (const auto& line : log.Lines()) retries += line.text.rfind("lastTimeLoadbanner : ", 0) == 0;
  EXPECT_GE(retries, 2) << "the controller retries every 10 s while the banner is wanted";
  // Brings the total to 350 frames, past the network's own refresh at 300.
  Play(10);
  EXPECT_TRUE(bridge->IsShowingBanner()) << "shown as soon as one loads";
  EXPECT_TRUE(ads->BannerVisible());
}

TEST_F(BridgeRules, BackInTheForegroundTheAppOpenAdIsAskedForOnlyWhenTheAppDidNotLeaveForAnAd) {
  Launch();
  ASSERT_TRUE(AwaitConnectivity());
  ASSERT_TRUE(FramesUntil([&] { return bridge->isCheckFirebase && admob->initialized; }));
  struct Case {
    const char* name;
    bool menuStarted, resumeFromAds, asked;
  } cases[] = {
      {"back during the first launch, before the menu", false, false, false},
      {"back while an ad is up", true, true, false},
      {"back from elsewhere", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that a placement left by the launch or by the case before cannot pass for a new
    // request.
    admob->placementAOA.clear();
    bridge->isLoadGameSuccess = c.menuStarted;
    bridge->resumeFromAds = c.resumeFromAds;
    // The frame between the two calls lets the game run once as paused, so the return is a real
    // change of state.
    World().SetApplicationPaused(true);
    Frame();
    World().SetApplicationPaused(false);
    Frames(2);
    EXPECT_EQ(admob->placementAOA, c.asked ? "backtogame_aoa" : "");
  }
}

}  // namespace
}  // namespace ads_test
