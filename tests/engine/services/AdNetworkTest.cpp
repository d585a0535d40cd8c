// The ad networks: the event contract every network keeps (checked on the
// scripted one), the settings of the local one, and the local one drawn in a
// small headless window: the interstitial's countdown and close, a rewarded
// video closed early or watched to its end, the banner strip, and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/services/LocalAdView.h"
#include "engine/services/LocalAds.h"
#include "engine/services/ScriptedAds.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UISystem.h"

namespace engine::services {
namespace {

// Every event, as one line: "displayed REWARDED rewarded-placement".
struct Recorder : AdsListener {
  // One line per event in order of arrival. Tests compare the whole list, so a missing, repeated
  // or reordered event fails as surely as a wrong one.
  std::vector<std::string> log;
  void OnAdsInitialized(const AdsInitInfo& i) override {
    log.push_back(std::string("init ") + ConsentGeographyName(i.geography));
  }
  void OnAdLoaded(AdFormat f, const ImpressionInfo&) override {
    log.push_back(Cat("loaded ", AdFormatName(f)));
  }
  // Only the error's name is logged. The unit is left out, so expected lines need not repeat it.
  void OnAdLoadFailed(AdFormat f, const std::string&, const AdError& e) override {
    log.push_back(Cat("load failed ", AdFormatName(f), " ", e.name));
  }
  void OnAdDisplayed(AdFormat f, const ImpressionInfo& ad) override {
    log.push_back(Cat("displayed ", AdFormatName(f), " ", ad.placement));
  }
  void OnAdDisplayFailed(AdFormat f, const ImpressionInfo&, const AdError& e) override {
    log.push_back(Cat("display failed ", AdFormatName(f), " ", e.name));
  }
  void OnAdClicked(AdFormat f, const ImpressionInfo&) override {
    log.push_back(Cat("clicked ", AdFormatName(f)));
  }
  void OnAdHidden(AdFormat f, const ImpressionInfo&) override {
    log.push_back(Cat("hidden ", AdFormatName(f)));
  }
  void OnAdRewardReceived(const ImpressionInfo&) override { log.push_back("reward"); }
  void OnAdRevenuePaid(AdFormat f, const ImpressionInfo& ad) override {
    log.push_back(Cat("paid ", AdFormatName(f), " ", ad.revenue));
    revenue.push_back(ad);
  }
  std::vector<ImpressionInfo> revenue;
};

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------- the contract

TEST(AdNetworkContract, EveryShowEndsOnceAndARewardComesOnlyForAVideoWatchedToItsEnd) {
  using E = ScriptedAds::Ending;
  // One show from load to end: the ending to script and the exact lines the listener must then
  // see. The revenue line follows the display even for a video closed early, while a failed
  // display gives one line and no "hidden".
  struct Case {
    AdFormat format;
    E ending;
    Lines events;  // after the load
  } cases[] = {
      {AdFormat::Interstitial, E::Watched, {"displayed INTER p", "paid INTER 0.01", "hidden INTER"}},
      {AdFormat::Interstitial, E::DisplayFailed, {"display failed INTER AD_DISPLAY_FAILED"}},
      {AdFormat::Rewarded,
       E::Watched,
       {"displayed REWARDED p", "paid REWARDED 0.02", "reward", "hidden REWARDED"}},
      {AdFormat::Rewarded, E::ClosedEarly, {"displayed REWARDED p", "paid REWARDED 0.02", "hidden REWARDED"}},
      {AdFormat::Rewarded, E::DisplayFailed, {"display failed REWARDED AD_DISPLAY_FAILED"}},
  };
  for (const Case& c : cases) {
    // A fresh world, network and recorder per case, so no queued ending or leftover ad carries
    // over.
    World world;
    ScriptedAds ads(world.MainQueue());
    Recorder rec;
    ads.SetListener(&rec);
    ads.Load(c.format, "unit");
    EXPECT_TRUE(rec.log.empty()) << "no answer inside the call";
    // Answers travel through the world's main queue, so the listener hears nothing until frames
    // run.
    for (int i = 0; i < 3; ++i) world.Frame(1.f / 60);
    ASSERT_EQ(rec.log, Lines{Cat("loaded ", AdFormatName(c.format))});
    ASSERT_TRUE(ads.IsReady(c.format, "unit"));
    rec.log.clear();
    // The ending has to be queued before Show is called, since it decides how that show goes.
    ads.QueueShow(c.format, {c.ending, 3});
    ads.Show(c.format, "unit", "p");
    EXPECT_FALSE(ads.IsReady(c.format, "unit")) << "a shown ad is used up";
    EXPECT_TRUE(rec.log.empty());
    // More frames than the show needs, so that a second "hidden" or a stray reward would also land
    // in the log before the exact comparison.
    for (int i = 0; i < 10; ++i) world.Frame(1.f / 60);
    EXPECT_EQ(rec.log, c.events) << AdFormatName(c.format) << " ending " << static_cast<int>(c.ending);
    // The slot is free again: a new load is possible.
    ads.Load(c.format, "unit");
    for (int i = 0; i < 3; ++i) world.Frame(1.f / 60);
    EXPECT_TRUE(ads.IsReady(c.format, "unit"));
  }
}

// Show with nothing loaded must answer with an event, while a superfluous Load must stay silent.
// Both rules let a caller ask again without tracking the network's state.
TEST(AdNetworkContract, ShowWithoutAnAdFailsAndALoadWhileOneIsUnderwayIsIgnored) {
  World world;
  ScriptedAds ads(world.MainQueue());
  Recorder rec;
  ads.SetListener(&rec);
  ads.Show(AdFormat::Interstitial, "unit", "p");
  ads.Load(AdFormat::Rewarded, "unit");
  ads.Load(AdFormat::Rewarded, "unit");  // loading already
  for (int i = 0; i < 3; ++i) world.Frame(1.f / 60);
  EXPECT_EQ(rec.log, (Lines{"display failed INTER AD_NOT_READY", "loaded REWARDED"}));
  // A no-fill answer is lined up as a trap: if Load started again although an ad is ready, it
  // would take this answer and add a third line, and the size check below would fail.
  ads.QueueLoad(AdFormat::Rewarded, {false, ad_error::kNoFill, 1});
  ads.Load(AdFormat::Rewarded, "unit");  // ready already: nothing
  for (int i = 0; i < 3; ++i) world.Frame(1.f / 60);
  EXPECT_EQ(rec.log.size(), 2u);
}

TEST(AdNetworkContract, NothingReachesAListenerThatLeftOrANetworkThatIsGone) {
  World world;
  Recorder rec;
  {
    // The inner block makes the network die before the world and the recorder. The world's queue
    // then outlives the network that put answers on it.
    ScriptedAds ads(world.MainQueue());
    ads.SetListener(&rec);
    ads.Initialize();
    ads.Load(AdFormat::Interstitial, "unit");
    ads.SetListener(nullptr);  // before the answers arrive
    for (int i = 0; i < 3; ++i) world.Frame(1.f / 60);
    EXPECT_TRUE(rec.log.empty());
    ads.SetListener(&rec);
    ads.Load(AdFormat::Rewarded, "unit");
  }  // the network goes with its answers still queued
  // These frames run the queue after the network's end. An answer that still reached for the
  // network would touch a destroyed object here, and one that still reached the recorder would
  // leave a line.
  for (int i = 0; i < 3; ++i) world.Frame(1.f / 60);
  EXPECT_TRUE(rec.log.empty());
}

// ---------------------------------------------------------------- settings

TEST(LocalAdsSettings, GoodValuesApplyBadOnesKeepWhatWasThereWithAWarning) {
  LogCapture log;
  LocalAdsSettings s;
  // Apply returns the number of warnings it gave, which is how the cases below tell a refused
  // value from an accepted one.
  int warnings = s.Apply(Json::parse(R"({"fillRate": 0.25, "loadLatencyMin": 0, "loadLatencyMax": 3,
      "revenueRewarded": 0.5, "geography": "gdpr", "network": "local", "seed": 7, "rewardedLength": 4})"),
                         "test");
  EXPECT_EQ(warnings, 0);
  EXPECT_FLOAT_EQ(s.fillRate, 0.25f);
  EXPECT_FLOAT_EQ(s.loadLatencyMax, 3);
  EXPECT_DOUBLE_EQ(s.revenueRewarded, 0.5);
  EXPECT_EQ(s.geography, ConsentGeography::Gdpr);
  EXPECT_EQ(s.network, "local");
  EXPECT_EQ(s.seed, 7u);

  // Taken after the good values went in, so "kept" means the last accepted ones: a refused
  // fillRate must leave 0.25, not fall back to a default.
  const LocalAdsSettings before = s;
  // Each entry has exactly one fault, and `warned` is a piece of the text its warning must
  // contain. Keys are case-sensitive: "fillrate" counts as unknown, not as fillRate.
  struct Bad {
    const char* json;
    const char* warned;
  } bad[] = {
      {R"({"fillRate": 1.5})", "'fillRate' is 1.5"},
      {R"({"displayFailureRate": -0.1})", "'displayFailureRate'"},
      {R"({"fillRate": "most"})", "'fillRate' is not a number"},
      {R"({"rewardedLength": 0})", "'rewardedLength'"},
      {R"({"geography": "moon"})", "'geography'"},
      {R"({"network": 3})", "'network'"},
      {R"({"seed": -2})", "'seed'"},
      {R"({"fillrate": 0.5})", "unknown key 'fillrate'"},
      {R"([1, 2])", "not a JSON object"},
  };
  for (const Bad& b : bad) {
    // Cleared each time so that a warning from an earlier case cannot satisfy this one; several
    // cases name the same field.
    log.Clear();
    EXPECT_EQ(s.Apply(Json::parse(b.json), "test"), 1) << b.json;
    EXPECT_TRUE(log.Has(LogLevel::Warning, b.warned)) << b.json;
  }
  EXPECT_FLOAT_EQ(s.fillRate, before.fillRate);
  EXPECT_FLOAT_EQ(s.displayFailureRate, before.displayFailureRate);
  EXPECT_FLOAT_EQ(s.rewardedLength, before.rewardedLength);
  EXPECT_EQ(s.geography, before.geography);
  EXPECT_EQ(s.network, before.network);

  // Latencies that cross are made equal.
  EXPECT_EQ(s.Apply(Json::parse(R"({"loadLatencyMin": 5, "loadLatencyMax": 2})"), "test"), 1);
  // The minimum comes down to the maximum: 5 and 2 become 2 and 2, with a single warning for the
  // pair.
  EXPECT_FLOAT_EQ(s.loadLatencyMin, 2);
  EXPECT_FLOAT_EQ(s.loadLatencyMax, 2);
}

// ---------------------------------------------------------------- the local network in a window

// A world with a small headless screen (480 x 270: a canvas unit is a
// quarter pixel), input and the interface, and the shipped panels.
class LocalAdsTest : public ::testing::Test {
 protected:
  // The renderer is made before the world because RenderSystem is given a reference to it. The
  // world owns the systems; input_ is only a borrowed pointer for injecting taps.
  void SetUp() override {
    saved_ = paths::ContentRoots();
    paths::SetContentRoots({TW_CONTENT_DIR, TW_GENERATED_DIR});
    RendererOptions o;
    o.width = 480;
    o.height = 270;
    o.headless = true;
    renderer_ = Renderer::Create(o);
    world_ = std::make_unique<World>();
    input_ = world_->AddSystem(std::make_unique<Input>());
    world_->AddSystem(std::make_unique<RenderSystem>(*renderer_));
    world_->AddSystem(std::make_unique<ui::UISystem>());
    // Equal bounds make each load take 0.5 s, or 30 frames, and rates of exactly 0 or 1 leave
    // nothing to chance. Tests rely on this when they wait 0.4 s for "not yet" and 0.6 s for
    // "loaded".
    settings.loadLatencyMin = settings.loadLatencyMax = 0.5f;
    settings.initDelay = 0.1f;
    settings.fillRate = 1;
    settings.loadFailureRate = settings.displayFailureRate = 0;
    settings.seed = 42;
  }
  // Reverse order of creation: the network uses the world's queue, and the world's render system
  // uses the renderer, so each goes before what it depends on.
  void TearDown() override {
    ads_.reset();
    world_.reset();
    renderer_.reset();
    paths::SetContentRoots(saved_);
  }
  // Built on first use, so a test must change `settings` before its first call to Ads(), or reset
  // ads_ to have the network built anew. The listener is attached at once, before any load can
  // answer.
  LocalAds& Ads() {
    if (!ads_) {
      ads_ = std::make_unique<LocalAds>(world_->MainQueue(), settings);
      ads_->SetListener(&rec);
    }
    return *ads_;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_->Frame(1.f / 60);
  }
  // Rounds to the nearest frame. Without the 0.5, a product that falls just under a whole number,
  // as 0.6 * 60 may, would lose a frame.
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  // Taps the middle of the button as a player would: the centre goes from the rectangle's own
  // space to the canvas, then to the screen. The frame afterwards lets the input and the interface
  // handle the tap.
  void Click(const Ref<ui::UIButton>& button) {
    ASSERT_TRUE(button) << "no such button";
    auto* rect = button->gameObject().GetComponent<ui::UIRect>();
    ui::Canvas* canvas = rect->GetCanvas();
    input_->InjectTap(canvas->CanvasToScreen(rect->ToCanvas().Apply(rect->LocalRect().Center())));
    Frames(1);
  }
  // Empties the log as it returns it, so each check sees only the events since the previous Take.
  Lines Take() { return std::exchange(rec.log, {}); }

  LocalAdsSettings settings;
  Recorder rec;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<World> world_;
  Input* input_ = nullptr;
  std::unique_ptr<LocalAds> ads_;
  std::vector<std::string> saved_;
};

TEST_F(LocalAdsTest, InterstitialCardClosesOnlyAfterItsCountdownAndHoldsTheGameMeanwhile) {
  Ads().Load(AdFormat::Interstitial, "u");
  Seconds(0.4);
  EXPECT_FALSE(Ads().IsReady(AdFormat::Interstitial, "u")) << "the load takes its latency";
  Seconds(0.2);
  ASSERT_TRUE(Ads().IsReady(AdFormat::Interstitial, "u"));
  // A scale other than 1, so the last check can tell restoring the found value from simply setting
  // 1.
  world_->time().SetTimeScale(0.5f);
  Take();
  Ads().Show(AdFormat::Interstitial, "u", "replay");
  Frames(1);
  LocalAdView* view = Ads().FullScreenView();
  ASSERT_TRUE(view);
  EXPECT_EQ(Take(), (Lines{"displayed INTER replay", "paid INTER 0.012"}));
  EXPECT_EQ(world_->time().TimeScale(), 0) << "the game stands still behind the ad";
  EXPECT_FALSE(view->CloseShown());
  EXPECT_EQ(view->countdown->Text(), "Close in 5");
  // With the first frame this is 271 frames, about 4.52 s of 5. The 0.48 s left reads "Close in
  // 1", so the countdown rounds up. It also runs on although the time scale is 0.
  Seconds(4.5);
  EXPECT_FALSE(view->CloseShown());
  EXPECT_EQ(view->countdown->Text(), "Close in 1");
  Click(view->actionButton);  // the product's button: a click, no close
  Frames(1);
  EXPECT_EQ(Take(), Lines{"clicked INTER"});
  // Two more frames for the click and 36 here make 309, about 5.15 s, just past the countdown.
  Seconds(0.6);
  ASSERT_TRUE(view->CloseShown());
  Click(view->closeButton);
  Frames(1);
  EXPECT_EQ(Take(), Lines{"hidden INTER"});
  EXPECT_EQ(Ads().FullScreenView(), nullptr);
  EXPECT_FLOAT_EQ(world_->time().TimeScale(), 0.5f) << "the scale found at the start comes back";
  EXPECT_FALSE(Ads().ShowingFullScreen());
}

TEST_F(LocalAdsTest, RewardedVideoPaysOnlyWhenWatchedToItsEnd) {
  settings.rewardedLength = 3;
  // Closed early: no reward.
  Ads().Load(AdFormat::Rewarded, "u");
  Seconds(0.6);
  Ads().Show(AdFormat::Rewarded, "u", "x2coin_reward");
  Frames(1);
  LocalAdView* view = Ads().FullScreenView();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->CloseShown()) << "a video can be closed at any time";
  // About 2.5 s of the 3 s video, so closing now is early.
  Seconds(2.5);
  Click(view->closeButton);
  Frames(2);
  EXPECT_EQ(Take(), (Lines{"loaded REWARDED", "displayed REWARDED x2coin_reward", "paid REWARDED 0.025",
                           "hidden REWARDED"}));

  // Watched to the end: the reward comes once, at the end, before the close.
  Ads().Load(AdFormat::Rewarded, "u");
  Seconds(0.6);
  Ads().Show(AdFormat::Rewarded, "u", "x2coin_reward");
  Frames(1);
  // Fetched again because the earlier pointer belonged to the show that was closed.
  view = Ads().FullScreenView();
  ASSERT_TRUE(view);
  Take();
  // Together with the next wait this brackets the end of the video: about 2.92 s gives nothing,
  // about 3.12 s gives the reward.
  Seconds(2.9);
  EXPECT_TRUE(Take().empty());
  Seconds(0.2);
  EXPECT_EQ(Take(), Lines{"reward"});
  EXPECT_EQ(view->countdown->Text(), "Reward earned!");
  Seconds(2);  // the end card stays until the player closes it; no second reward
  EXPECT_TRUE(Take().empty());
  Click(view->closeButton);
  Frames(1);
  EXPECT_EQ(Take(), Lines{"hidden REWARDED"});
}

TEST_F(LocalAdsTest, BannerIsAStripAcrossTheTopAndPaysWhenSeen) {
  settings.bannerRefresh = 2;
  Ads().CreateBanner("b");
  Seconds(0.6);
  EXPECT_EQ(Take(), Lines{"loaded BANNER"});
  EXPECT_FALSE(Ads().BannerVisible()) << "loaded, not wanted: hidden";
  EXPECT_EQ(Ads().BannerView(), nullptr);
  Ads().ShowBanner("b");
  Frames(2);
  EXPECT_EQ(Take(), Lines{"paid BANNER 0.0008"});
  ASSERT_TRUE(Ads().BannerView());
  // The expected colour is read from the panel itself, so restyling the banner does not break the
  // pixel checks.
  const Color card = Ads().BannerView()->gameObject().GetComponent<ui::UISprite>()->color;
  auto byte = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
  const int want[3] = {byte(card.r), byte(card.g), byte(card.b)};
  // Adds up the differences of the three channels and allows a little for rounding in drawing.
  auto near = [](Color32 a, const int* b) {
    return std::abs(a.r - b[0]) + std::abs(a.g - b[1]) + std::abs(a.b - b[2]) < 12;
  };
  // 150 canvas units of the 1080 a screen is high: on this 270-pixel one
  // rows 0..37 show the strip, row 39 the game.
  EXPECT_TRUE(near(renderer_->ReadPixel(2, 2), want));
  // 150 * 270 / 1080 = 37.5 pixels, so row 36 lies wholly inside the strip and row 39 is clear of
  // the half-covered row. Column 478 shows that it reaches the right edge.
  EXPECT_TRUE(near(renderer_->ReadPixel(2, 36), want));
  EXPECT_TRUE(near(renderer_->ReadPixel(478, 36), want));
  EXPECT_FALSE(near(renderer_->ReadPixel(2, 39), want));
  // While seen, a new banner loads every bannerRefresh seconds, and pays again.
  Seconds(2.6);
  EXPECT_EQ(Take(), (Lines{"loaded BANNER", "paid BANNER 0.0008"}));
  Ads().HideBanner("b");
  Frames(1);
  EXPECT_EQ(Ads().BannerView(), nullptr);
  EXPECT_FALSE(near(renderer_->ReadPixel(2, 2), want));
}

TEST_F(LocalAdsTest, FailuresComeAsTheSettingsSay) {
  // Rates of 0 and 1 turn each chance into a certainty, so every case has one possible outcome
  // whatever the seed.
  struct Case {
    float fill, loadFail, displayFail;
    Lines events;
  } cases[] = {
      {0, 0, 0, {"load failed INTER NO_FILL"}},
      {1, 1, 0, {"load failed INTER NO_NETWORK"}},
      {1, 0, 1, {"loaded INTER", "display failed INTER AD_DISPLAY_FAILED"}},
  };
  for (const Case& c : cases) {
    // The network is dropped so that Ads() builds a new one from the settings changed below.
    ads_.reset();
    rec.log.clear();
    settings.fillRate = c.fill;
    settings.loadFailureRate = c.loadFail;
    settings.displayFailureRate = c.displayFail;
    Ads().Load(AdFormat::Interstitial, "u");
    Seconds(0.6);
    // Only the last case has an ad to show; the first two must end with the failed load as their
    // single line.
    if (Ads().IsReady(AdFormat::Interstitial, "u")) Ads().Show(AdFormat::Interstitial, "u", "p");
    Frames(2);
    EXPECT_EQ(rec.log, c.events);
    EXPECT_EQ(world_->time().TimeScale(), 1) << "a failed show holds nothing";
  }
}

TEST_F(LocalAdsTest, AMissingPanelFailsTheShowWithAnErrorLine) {
  const auto empty = std::filesystem::temp_directory_path() / "tw-ads-no-content";
  std::filesystem::create_directories(empty);
  // An empty folder as the only content root means no panel can be found. TearDown puts the real
  // roots back.
  paths::SetContentRoots({empty.string()});
  LogCapture log;
  Ads().Load(AdFormat::Rewarded, "u");
  Seconds(0.6);
  Ads().Show(AdFormat::Rewarded, "u", "p");
  Frames(2);
  // The load succeeds because the panel is needed only at the show. The display failure rate is 0
  // here, so the failure comes from the missing panel alone.
  EXPECT_EQ(rec.log, (Lines{"loaded REWARDED", "display failed REWARDED AD_DISPLAY_FAILED"}));
  EXPECT_TRUE(log.Has(LogLevel::Error, "cannot build the panel UI/AdRewarded"));
  // The banner: nothing drawn, nothing broken.
  Ads().CreateBanner("b");
  // Asked for while the banner is still loading, so the wait below covers both the load and the
  // attempt to build its panel.
  Ads().ShowBanner("b");
  Seconds(0.6);
  EXPECT_TRUE(log.Has(LogLevel::Error, "banner panel"));
  std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace engine::services
