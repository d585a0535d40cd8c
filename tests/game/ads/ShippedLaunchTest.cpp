// The shipped scenes wire the ad layer: a launch in the game scene (as this
// build starts) brings the network up, asks for consent, ends the launch
// with the banner; a launch through the loading scene keeps one bridge and
// one mediation controller across the scene change.
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/UISystem.h"
#include "game/core/GameTypes.h"
#include "game/menus/MainMenuCTL.h"
#include "tests/game/ads/AdsFixture.h"

namespace ads_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

class ShippedLaunch : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    // The rest of the game's systems (the platform is the fixture's).
    World().AddSystem(std::make_unique<engine::ui::UISystem>());
    World().AddSystem(std::make_unique<engine::PhysicsWorld>(World()));
    scenes_ = World().AddSystem(std::make_unique<engine::SceneManager>(World()));
  }
  engine::SceneManager* scenes_ = nullptr;
};

TEST_F(ShippedLaunch, TheGameSceneBringsTheAdLayerUpAndEndsTheLaunchWithTheBanner) {
  LogCapture log;
  ASSERT_TRUE(scenes_->LoadSceneNow(1));
  auto* b = BridgeController::instance;
  ASSERT_TRUE(b);
  ASSERT_TRUE(MaxController::instance);
  EXPECT_EQ(b->Max.Get(), MaxController::instance) << "the scene sets the bridge's references";
  EXPECT_EQ(b->Admob.Get(), AdmobController::instance);
  ASSERT_TRUE(FramesUntil(
      [&] { return log.Has(LogLevel::Info, "Active!") && Prefs().HasKey(CMP::kConsentKey); }, 300));
  EXPECT_TRUE(MaxController::instance->initialized);
  EXPECT_TRUE(b->sceneLoadRequested);
  EXPECT_EQ(Prefs().GetInt(CMP::kConsentKey, 0), 1) << "the scripted form was answered";
  EXPECT_EQ(consent->showCalls, 1);
  ASSERT_TRUE(FramesUntil([&] { return b->IsShowingBanner(); }, 300)) << "the launch asks for the banner";
  EXPECT_TRUE(ads->BannerVisible());
  EXPECT_TRUE(FramesUntil([&] { return b->IsInterReady() || b->IsRewardReady(); }, 300));
  // A healthy launch writes no error line: the reports of normal work
  // (attribution start, revenue, the stored ad settings) are information.
  for (const auto& line : log.Lines())
    EXPECT_NE(line.level, LogLevel::Error) << "unexpected error line: " << line.text;
}

TEST_F(ShippedLaunch, TheLoadingSceneKeepsOneBridgeAndOneControllerAcrossTheSceneChange) {
  ASSERT_TRUE(scenes_->LoadSceneNow(0));
  ASSERT_TRUE(
      FramesUntil([&] { return MaxController::instance && MaxController::instance->initialized; }, 300));
  MaxController* first = MaxController::instance;
  BridgeController* bridge0 = BridgeController::instance;
  ASSERT_TRUE(scenes_->LoadSceneNow(1));
  Frames(5);
  EXPECT_EQ(BridgeController::instance, bridge0);
  EXPECT_EQ(MaxController::instance, first);
  EXPECT_EQ(World().FindObjectsOfType<BridgeController>().size(), 1u) << "the game scene's copy went";
  EXPECT_EQ(World().FindObjectsOfType<MaxController>().size(), 1u);
  EXPECT_EQ(World().FindObjectsOfType<CMP>().size(), 1u);
  EXPECT_EQ(consent->updateCalls, 1) << "consent is asked once per launch";
  EXPECT_EQ(Prefs().GetInt("Amount_Open", 0), 1) << "one launch counted";
}

TEST_F(ShippedLaunch, AnAdOnScreenKeepsThePauseScreenShutAndTheWrappersPutTheGameBackAfterIt) {
  ASSERT_TRUE(scenes_->LoadSceneNow(1));
  ASSERT_TRUE(FramesUntil([&] {
    return MainMenuCTL::_instance && MaxController::instance &&
           MaxController::instance->IsInterstitialAvailable() &&
           MaxController::instance->IsRewardVideoAvailable();
  }));
  MainMenuCTL* menu = MainMenuCTL::_instance;
  BridgeController* b = BridgeController::instance;
  b->SetTimeShowAds(0);
  menu->SetState(GAMESTATE::INGAME);
  auto pauseShown = [&] { return menu->PnlPause_ && menu->PnlPause_->ActiveSelf(); };
  ASSERT_FALSE(pauseShown());

  // Each kind of ad, held on screen while the app goes to the background.
  for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
    SCOPED_TRACE(services::AdFormatName(format));
    ASSERT_TRUE(FramesUntil(
        [&] { return format == AdFormat::Interstitial ? b->IsInterReady() : b->IsRewardReady(); }));
    World().time().SetTimeScale(0.25f);  // slow motion when the ad was asked for
    int done = 0;
    ads->QueueShow(format, {Ending::Held});
    if (format == AdFormat::Interstitial)
      menu->InterAds("replay", [&] { ++done; });
    else
      menu->RewardAds("x2coin_reward", [&] { ++done; });
    Frames(2);
    ASSERT_TRUE(ads->ShowingFullScreen());
    EXPECT_TRUE(b->resumeFromAds);
    World().SetApplicationPaused(true);
    Frame();
    EXPECT_FALSE(pauseShown()) << "the pause comes from the ad: no pause screen";
    World().SetApplicationPaused(false);
    ASSERT_TRUE(ads->Finish(Ending::Watched));
    Frames(4);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(b->resumeFromAds);
    EXPECT_FLOAT_EQ(World().time().TimeScale(), 1) << "the wrapper sets the time scale back to 1";
    EXPECT_FALSE(pauseShown());
    EXPECT_FALSE(menu->IsAdShow);
  }
  // Without an ad the same pause opens the pause screen.
  World().SetApplicationPaused(true);
  Frame();
  EXPECT_TRUE(pauseShown());
  EXPECT_EQ(World().time().TimeScale(), 0);
}

}  // namespace
}  // namespace ads_test
