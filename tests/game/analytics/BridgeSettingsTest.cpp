// The bridge's ad settings over their preference keys (the stored names are
// what installs already hold), and the ad requests' behaviour until the ad
// controllers exist: no ad is ever ready.
#include "tests/game/analytics/ServiceFixture.h"

namespace analytics_test {
namespace {

using engine::Prefs;

// Gives each test the service objects with no remote configuration, so no fetched value can
// overwrite what a test stores. The base SetUp has to run first, since it creates the app and the
// private data folder that the later steps use.
class BridgeTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    InstallServices(nullptr);
    BuildServiceObjects();
  }
};

TEST_F(BridgeTest, SettingsReadTheirDefaultsAndWriteTheirOwnKeys) {
  BridgeController& b = *bridge;
  // A fresh store reads the defaults.
  EXPECT_TRUE(b.CanShowAOA());
  EXPECT_TRUE(b.CanShowAOAInter());
  EXPECT_EQ(b.CountShowAOA(), 2);
  EXPECT_EQ(b.TimeShowAds(), 20.f);
  EXPECT_FALSE(b.CanShowAdsIngame());
  EXPECT_EQ(b.TimeShowAdsIngame(), 40.f);
  EXPECT_FALSE(b.IsShowAdsPlay());
  EXPECT_TRUE(b.OpenAdsOnAwake());
  EXPECT_TRUE(b.CanShowNativeAds());
  EXPECT_EQ(b.TimeRefreshNative(), 15.f);
  EXPECT_FALSE(b.IsRewardRateGame());
  EXPECT_EQ(b.LevelShowAds(), 2);
  EXPECT_EQ(b.LevelCountShowAds(), 2);
  EXPECT_EQ(b.DataGamePlay(), "");

  // Each setter writes its key with its kind; booleans as 1 and 0.
  b.SetCanShowAOA(false);
  b.SetCanShowAOAInter(false);
  b.SetCountShowAOA(7);
  b.SetTimeShowAds(30);
  b.SetCanShowAdsIngame(true);
  b.SetTimeShowAdsIngame(50);
  b.SetIsShowAdsPlay(true);
  b.SetOpenAdsOnAwake(false);
  b.SetCanShowNativeAds(false);
  b.SetTimeRefreshNative(9);
  b.SetsimulateCountAll(3);
  b.SetIsShowInstallGame(true);
  b.SetIsCheckShowInstallGame(true);
  const std::pair<const char*, int> ints[] = {
      {"CanShowAOA", 0},      {"CanShowAOAInter", 0},     {"aoa_show", 7},           {"CanShowAdsIngame", 1},
      {"ShowAdsPlay", 1},     {"OpenAdsOnAwake", 0},      {"CanShowNativeAds  ", 0}, {"SimulateCountAll", 3},
      {"ShowInstallGame", 1}, {"CheckShowInstallGame", 1}};
  // The fallback -1 equals none of the expected values, so a setter that wrote under another key,
  // or not at all, fails here instead of matching by chance. The quotes in the message make
  // trailing blanks in a key visible.
  for (auto [key, value] : ints) EXPECT_EQ(Prefs().GetInt(key, -1), value) << "'" << key << "'";
  const std::pair<const char*, float> floats[] = {
      {"TimeShowAds", 30.f}, {"TimeShowAdsIngame", 50.f}, {"TimeRefreshNative", 9.f}};
  for (auto [key, value] : floats) EXPECT_EQ(Prefs().GetFloat(key, -1), value) << key;
  EXPECT_FALSE(Prefs().HasKey("CanShowNativeAds")) << "the key without its two blanks";

  // Only exactly 1 reads true.
  Prefs().SetInt("CanShowAOA", 2);
  Prefs().SetInt("ShowAdsPlay", -1);
  EXPECT_FALSE(b.CanShowAOA());
  EXPECT_FALSE(b.IsShowAdsPlay());
}

TEST_F(BridgeTest, WithNoAdReadyAnInterstitialClosesAtOnceAndARewardNeverComes) {
  int closed = 0, rewarded = 0, failed = 0;
  bridge->ShowInterstitial("replay", [&] { ++closed; });
  EXPECT_EQ(closed, 1) << "the close callback runs within the call";
  // Two more closes, one through each entry point with its last argument true, bring the count
  // from 1 to 3 before a frame is played.
  bridge->ShowInterstitial(
      "replay", [&] { ++closed; }, true);
  bridge->ShowInterstitialAOA(
      "inter_splash", [&] { ++closed; }, true);
  EXPECT_EQ(closed, 3);
  bridge->ShowInterstitial("replay", nullptr);  // an absent callback is skipped
  bridge->ShowRewarded(
      "x2coin_reward", [&] { ++rewarded; }, [&] { ++failed; });
  // One frame gives a deferred callback the chance to run, so the zeros below cover more than the
  // calls themselves.
  Frame();
  EXPECT_EQ(rewarded, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(bridge->resumeFromAds);
  EXPECT_FALSE(bridge->IsInterReady());
  EXPECT_FALSE(bridge->IsRewardReady());

  std::vector<std::pair<bool, int>> states;
  // The list is compared after both banner calls, so exactly one signal in all is accepted: not
  // shown, with height -1.
  bridge->onBannerState.Connect([&](bool shown, int height) { states.emplace_back(shown, height); });
  bridge->ShowBanner();
  EXPECT_TRUE(bridge->canShowBanner);
  EXPECT_FALSE(bridge->IsShowingBanner()) << "no banner is loaded, so none shows";
  bridge->HideBanner();
  EXPECT_FALSE(bridge->canShowBanner);
  EXPECT_EQ(states, (std::vector<std::pair<bool, int>>{{false, -1}}));
  EXPECT_EQ(bridge->GetBannerHeightInPixels(), 150);
}

TEST_F(BridgeTest, TheCappingIntervalRunsFromStartUp) {
  Frame();  // the start-up task stamps the launch time
  EXPECT_FALSE(bridge->CheckTimeShowInter()) << "inside the first TimeShowAds seconds";
  // 20 * 60 frames of 1/60 s make 20 s, the default TimeShowAds, counted on from the frame that
  // stamped the launch.
  for (int i = 0; i < 20 * 60; ++i) Frame();
  EXPECT_TRUE(bridge->CheckTimeShowInter());
  // The stamp is in seconds of game time, so it is set relative to the current game time.
  bridge->lastTimeShowAd = static_cast<float>(World().time().GameTime()) - 5;
  EXPECT_FALSE(bridge->CheckTimeShowInter()) << "5 s after a close with TimeShowAds 20";
}

}  // namespace
}  // namespace analytics_test
