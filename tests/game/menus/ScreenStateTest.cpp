// The screen controller over the shipped panel files: start, the
// transitions of its table with the interstitials they ask for, the pause
// when the app goes to the background, the settings toggles, the rating
// prompt and the ad wrappers.
#include <string>
#include <vector>

#include "engine/ui/TweenTypes.h"
#include "engine/ui/UIPanel.h"
#include "game/ads/BridgeController.h"
#include "game/run/GamePlayCTL.h"
#include "tests/game/menus/MenuFixture.h"

namespace menus_test {
namespace {

using Screens = MenuScene;

// The data folder is new for each test, so the coin count, the caption and the firstLogin flag all
// show what a first launch produces.
TEST_F(Screens, TheGameStartsOnTheMainMenu) {
  OpenMenus();
  EXPECT_EQ(menu->State(), GAMESTATE::MENU);
  EXPECT_TRUE(Shown("UI Root/_PnlMainMenu"));
  EXPECT_FALSE(Shown("UI Root/_PnlSelectStage"));
  // The fallback is 0, so reading 1 proves that starting the scene stored the flag.
  EXPECT_EQ(engine::Prefs().GetInt("firstLogin", 0), 1);
  EXPECT_TRUE(Corvane::Bridge::BridgeController::instance->isLoadGameSuccess);
  EXPECT_EQ(World().time().TimeScale(), 1.f);
  EXPECT_EQ(Text("UI Root/CoinBar/Plate/TxtCoin"), "0");
  EXPECT_EQ(Text("UI Root/_PnlMainMenu/BtnPlay/Label"), "Play");
}

TEST_F(Screens, PlayOpensTheMapSelectionAndBackReturnsThroughTheBacktohomeInterstitial) {
  // With ads closing at once, the state between pressing back and the end of the ad could not be
  // observed.
  ads.holdInterstitials = true;
  OpenMenus();
  // The second round shows that closing the ad left both panels and the state ready for the same
  // trip again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Tap("UI Root/_PnlMainMenu/BtnPlay");
    EXPECT_EQ(menu->State(), GAMESTATE::MAP);
    EXPECT_TRUE(Shown("UI Root/_PnlSelectStage"));
    EXPECT_TRUE(Shown("UI Root/_PnlSelectStage/BGTron"));
    EXPECT_FALSE(Shown("UI Root/_PnlMainMenu"));

    Tap("UI Root/_PnlSelectStage/BtnBack");
    ASSERT_FALSE(ads.interstitials.empty());
    EXPECT_EQ(ads.interstitials.back(), "backtohome");
    // The main menu toggles back at once; the map selection waits for the ad.
    EXPECT_TRUE(Shown("UI Root/_PnlMainMenu"));
    EXPECT_TRUE(Shown("UI Root/_PnlSelectStage"));
    EXPECT_EQ(menu->State(), GAMESTATE::MAP);
    // Runs the stored close callback, and only that hides the map selection and changes the state.
    // The list of placements is kept, which is why the checks read its last entry.
    ads.CloseAll();
    EXPECT_FALSE(Shown("UI Root/_PnlSelectStage"));
    EXPECT_EQ(menu->State(), GAMESTATE::MENU);
  }
}

// A run is entered by calling ShowGamePlay directly. The pause is then closed with a held ad, to
// show that game time stays stopped until the ad's callback has run.
TEST_F(Screens, PauseStopsTimeAndResumeClosesThroughTheResumeInterstitial) {
  OpenMenus();
  menu->ActivePause();  // not in a run: nothing
  EXPECT_FALSE(Shown("UI Root/_PnlPause"));
  Tap("UI Root/_PnlMainMenu/BtnPlay");
  menu->ShowGamePlay();
  EXPECT_EQ(menu->State(), GAMESTATE::INGAME);
  EXPECT_FALSE(Shown("UI Root/_PnlSelectStage"));
  EXPECT_FALSE(Shown("UI Root/_PnlMainMenu"));
  EXPECT_TRUE(Shown("UI Root/_PnlUiGamePlay"));

  menu->ActivePause();
  EXPECT_EQ(menu->State(), GAMESTATE::PAUSE);
  EXPECT_TRUE(Shown("UI Root/_PnlPause"));
  EXPECT_EQ(World().time().TimeScale(), 0.f);
  Frames(20);  // the window's opening tween runs on real time
  // Checked again after the frames, so a tween or update that restarts time while the window opens
  // would be caught.
  EXPECT_EQ(World().time().TimeScale(), 0.f);

  ads.holdInterstitials = true;
  // The tap has to work at time scale 0, otherwise a paused player could not get back into the
  // run.
  Tap("UI Root/_PnlPause/Window/BtnResume");
  EXPECT_EQ(ads.interstitials.back(), "resume");
  EXPECT_EQ(menu->State(), GAMESTATE::PAUSE);
  ads.CloseAll();
  EXPECT_EQ(menu->State(), GAMESTATE::INGAME);
  EXPECT_FALSE(Shown("UI Root/_PnlPause"));
  EXPECT_EQ(World().time().TimeScale(), 1.f);
}

// Each case enters a run, moves to the state under test, and sends the application to the
// background and back. The pause has to be still there after the return, since all checks come
// after both calls.
TEST_F(Screens, GoingToTheBackgroundPausesOnlyARunAndNotForAnAd) {
  struct Case {
    const char* name;
    GAMESTATE state;
    bool fromAd;
    bool pauses;
  };
  const Case cases[] = {
      {"run", GAMESTATE::INGAME, false, true},
      {"run, during an ad", GAMESTATE::INGAME, true, false},
      {"main menu", GAMESTATE::MENU, false, false},
      {"map selection", GAMESTATE::MAP, false, false},
  };
  OpenMenus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menu->ShowGamePlay();
    // ShowGamePlay has just set INGAME, so only the two menu states need an explicit change.
    if (c.state == GAMESTATE::MENU || c.state == GAMESTATE::MAP) menu->SetState(c.state);
    ads.resumeFromAds = c.fromAd;
    // A new capture for each case keeps the log line of an earlier pause from satisfying a later
    // one.
    engine::LogCapture log;
    World().SetApplicationPaused(true);
    World().SetApplicationPaused(false);
    EXPECT_EQ(Shown("UI Root/_PnlPause"), c.pauses);
    EXPECT_EQ(menu->State(), c.pauses ? GAMESTATE::PAUSE : c.state);
    EXPECT_EQ(World().time().TimeScale(), c.pauses ? 0.f : 1.f);
    // The line must appear in the case that pauses and must be absent in the other three.
    EXPECT_EQ(log.Has(engine::LogLevel::Info, "Test : True"), c.pauses);
    // Back to a plain run for the next case.
    if (c.pauses) menu->ActivePause();
    ads.resumeFromAds = false;
  }
}

// Returns are counted in countSuggestBackMenu. The fifth does not store 5 but goes back to 0, and
// the sixth starts again at 1.
TEST_F(Screens, TheFifthReturnToTheMapSelectionOffersASuggestionAndRestartsTheCount) {
  OpenMenus();
  GamePlayCTL* gp = GamePlayCTL::_instance;
  ASSERT_NE(gp, nullptr);
  // Any value other than zero would do: it makes the reset on the fifth return visible in the
  // second counter as well.
  gp->countSuggestEndGame = 3;
  const int expected[] = {1, 2, 3, 4, 0, 1};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    menu->ShowGamePlay();
    // Interstitials are not held in this test, so the close callback has already run when
    // BackToMenu returns and the map state can be checked at once.
    menu->BackToMenu();
    EXPECT_EQ(ads.interstitials.back(), "backtomenu");
    EXPECT_EQ(menu->State(), GAMESTATE::MAP);
    EXPECT_TRUE(Shown("UI Root/_PnlSelectStage"));
    EXPECT_FALSE(Shown("UI Root/_PnlUiGamePlay"));
    EXPECT_FALSE(Shown("PlayRoot"));
    EXPECT_EQ(gp->countSuggestBackMenu, expected[i]);
    if (i == 4) {
      EXPECT_EQ(gp->countSuggestEndGame, 0) << "the suggestion resets both counts";
    }
  }
}

// Both switches go through the same steps: on, off, on, then a press with a damaged value. The
// flag is 1 for on and -1 for off, and the knob rests at its tween's start for on and at its end
// for off.
TEST_F(Screens, TheSoundAndSlowSwitchesStoreTheNegatedFlagAndMoveTheirKnobs) {
  struct Case {
    const char* toggle;
    const char* key;
  };
  OpenMenus();
  // Any key other than "Sound" reads the slow flag, so a third switch would need its own branch.
  auto Flag = [](const std::string& key) {
    return key == "Sound" ? Func::_instance->Sound() : Func::_instance->Slow();
  };
  menu->ActiveSetting();
  ASSERT_TRUE(Shown("UI Root/_PnlSetting"));
  // Tap aims at where the object stands at that moment, so the window gets half a second to open
  // first.
  Frames(30);
  for (Case c : {Case{"ToggleSound", "Sound"}, Case{"ToggleSlow", "Slow"}}) {
    SCOPED_TRACE(c.key);
    const std::string base = std::string("UI Root/_PnlSetting/Window/") + c.toggle;
    auto* knob = Find(base + "/Knob")->GetComponent<engine::ui::TweenPosition>();
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(Flag(c.key), 1.f);
    EXPECT_TRUE(Shown(base + "/TxtOn"));
    EXPECT_FALSE(Shown(base + "/TxtOff"));

    Tap(base);
    EXPECT_EQ(Flag(c.key), -1.f);
    EXPECT_FALSE(Shown(base + "/TxtOn"));
    EXPECT_TRUE(Shown(base + "/TxtOff"));
    // Twenty frames are a third of a second; the flag and the captions change with the press, but
    // the knob needs this time to slide.
    Frames(20);
    EXPECT_NEAR(knob->transform().LocalPosition().x, knob->to.x, 0.01);

    Tap(base);
    EXPECT_EQ(Flag(c.key), 1.f);
    EXPECT_TRUE(Shown(base + "/TxtOn"));
    Frames(20);
    EXPECT_NEAR(knob->transform().LocalPosition().x, knob->from.x, 0.01);

    // A damaged flag does not stick the switch: the press stores "on".
    engine::Prefs().SetFloat(c.key, 0.5f);
    // Plain negation would turn 0.5 into -0.5, which is neither on nor off, and every later press
    // would only flip that sign.
    Tap(base);
    EXPECT_EQ(Flag(c.key), 1.f);
  }
  ads.holdInterstitials = true;
  Tap("UI Root/_PnlSetting/Window/BtnClose");
  EXPECT_EQ(ads.interstitials.back(), "settingclose");
  EXPECT_TRUE(Shown("UI Root/_PnlSetting"));
  ads.CloseAll();
  EXPECT_FALSE(Shown("UI Root/_PnlSetting"));
}

// The preferences are written before OpenMenus because the scene reads them while it starts.
// Storing the opposite value for each switch shows that neither copies the other.
TEST_F(Screens, TheSettingsShowTheStoredFlagsAtStart) {
  engine::Prefs().SetString("New", "set");  // not a first launch: the flags stay
  engine::Prefs().SetFloat("Sound", -1);
  engine::Prefs().SetFloat("Slow", 1);
  OpenMenus();
  const std::string sound = "UI Root/_PnlSetting/Window/ToggleSound";
  const std::string slow = "UI Root/_PnlSetting/Window/ToggleSlow";
  engine::GameObject* knob = Find(sound + "/Knob");
  ASSERT_NE(knob, nullptr);
  // Compared exactly, with only the opening frame played and the settings not yet shown: the knob
  // must be put in its off place at start and not slide there later.
  EXPECT_EQ(knob->transform().LocalPosition().x, knob->GetComponent<engine::ui::TweenPosition>()->to.x);
  menu->ActiveSetting();
  EXPECT_TRUE(Shown(sound + "/TxtOff"));
  EXPECT_FALSE(Shown(sound + "/TxtOn"));
  EXPECT_TRUE(Shown(slow + "/TxtOn"));
}

// The reward is tied to the stored rating flag. The first press opens the rating, pays and shows
// the coin panel, while a later one just hides the prompt.
TEST_F(Screens, TheRatingPromptPaysOnceAndThenOnlyCloses) {
  ads.rewardRate = true;
  OpenMenus();
  menu->ActivePnlRate(true);
  EXPECT_TRUE(Shown("UI Root/_Pnlrate/Window/_TxtRate"));
  EXPECT_FALSE(Shown("UI Root/_Pnlrate/Window/_TxtLikeus"));
  // The recording services call the rated callback inside RateGame, so the flag, the coins and the
  // panels can be checked straight after the tap.
  Tap("UI Root/_Pnlrate/Window/BtnRate");
  EXPECT_EQ(ads.rateRequests, 1);
  EXPECT_TRUE(Func::_instance->IsRate());
  // A new data folder starts with no coins, so the whole balance is the reward.
  EXPECT_EQ(Func::_instance->Coin(), 555.f);
  EXPECT_TRUE(Shown("UI Root/_PnlCoin"));
  EXPECT_FALSE(Shown("UI Root/_Pnlrate"));

  menu->ActivePnlRate(true);
  menu->RateEndGame();
  EXPECT_EQ(ads.rateRequests, 1) << "a second press does not open the rating again";
  EXPECT_FALSE(Shown("UI Root/_Pnlrate"));
  EXPECT_EQ(Func::_instance->Coin(), 555.f);

  // The caption is chosen each time the prompt opens, so changing the answer between two openings
  // is enough to switch it, even after the rating was paid.
  ads.rewardRate = false;
  menu->ActivePnlRate(true);
  EXPECT_FALSE(Shown("UI Root/_Pnlrate/Window/_TxtRate"));
  EXPECT_TRUE(Shown("UI Root/_Pnlrate/Window/_TxtLikeus"));
}

// Covers both outcomes of a rewarded ad from a paused run: with the recording services the reward
// waits for Grant, and with the default services it never comes. The paused start lets the
// callback see what the wrapper has restored before calling it.
TEST_F(Screens, AdWrappersRestoreTheScreenBeforeTheCallerAndRewardsCallNothingUnlessGranted) {
  OpenMenus();
  menu->ShowGamePlay();
  menu->ActivePause();
  ASSERT_EQ(World().time().TimeScale(), 0.f);
  int rewarded = 0;
  // The expectations inside run only when Grant calls them, so the count of 1 further down also
  // proves that they ran.
  menu->RewardAds("x2coin_reward", [&] {
    rewarded++;
    EXPECT_FALSE(Shown("UI Root/_PnlPause")) << "the wrapper hides the pause screen first";
    EXPECT_EQ(World().time().TimeScale(), 1.f);
  });
  EXPECT_TRUE(menu->IsAdShow);
  EXPECT_EQ(ads.rewarded.back(), "x2coin_reward");
  // Waiting alone must not pay: the request stays pending until Grant, however many frames pass.
  Frames(10);
  EXPECT_EQ(rewarded, 0);
  ASSERT_TRUE(ads.Grant());
  EXPECT_EQ(rewarded, 1);
  EXPECT_FALSE(menu->IsAdShow);

  // The default answers of this build: no ad ready.
  MenuServices::SetForTests(nullptr);
  int closed = 0;
  menu->InterAds("mainmenu", [&] { closed++; });
  EXPECT_EQ(closed, 1) << "an interstitial that is not shown closes at once";
  menu->RewardAds("coin_reward", [&] { rewarded++; });
  Frames(5);
  // The count is still 1 from the grant above, so the second request added nothing.
  EXPECT_EQ(rewarded, 1) << "a rewarded video that is not shown grants nothing";
}

TEST_F(Screens, TweenGroupsStartFromTheirBeginningAndUnknownShopsDoNothing) {
  OpenMenus();
  engine::GameObject* window = Find("UI Root/_PnlMainMenu/Title");
  ASSERT_NE(window, nullptr);
  auto* pop = window->GetComponent<engine::ui::TweenScale>();
  ASSERT_NE(pop, nullptr);
  // A scale that the tween does not start from, so a restart shows up as a jump to its first value
  // without playing a frame.
  window->transform().SetLocalScale({3, 3, 1});
  menu->PlayTween({engine::Ref<engine::GameObject>(window)});
  EXPECT_FLOAT_EQ(window->transform().LocalScale().x, pop->from.x);
  EXPECT_TRUE(pop->IsPlaying());
  Seconds(1);
  EXPECT_FLOAT_EQ(window->transform().LocalScale().x, 1);

  // The same title object serves as the first shop's only tween, which lets one scale value tell
  // whether a shop number played anything.
  menu->AllTweenVehicleShop_ = {engine::Ref<engine::GameObject>(window)};
  window->transform().SetLocalScale({3, 3, 1});
  menu->PlayTweenShop(4);
  EXPECT_FLOAT_EQ(window->transform().LocalScale().x, 3) << "shop 4 does not exist";
  menu->PlayTweenShop(1);
  EXPECT_FLOAT_EQ(window->transform().LocalScale().x, pop->from.x);
}

// The target is process times max, minus 536, and never above 0. So 0.5 of 1000 ends at -36, 2
// times 1000 would give 1464 and stops at 0, and 0 stays at -536.
TEST_F(Screens, SmoothProcessSlidesTheClipWindowOverOneSecondUpToItsWidth) {
  struct Case {
    float process;
    int max;
    float end;  // clip offset at the end
  };
  OpenMenus();
  engine::GameObject* bar = World().CreateObject("Bar", Find("UI Root"));
  auto* panel = bar->AddComponent<engine::ui::UIPanel>();
  for (Case c : {Case{0.5f, 1000, 500 - 536.f}, Case{2, 1000, 0}, Case{0, 10, -536}}) {
    SCOPED_TRACE(c.process);
    // Every case starts from the empty position, or the half-way value would depend on where the
    // previous case ended.
    panel->clipOffset = {-536, 0};
    menu->SmoothProcess(panel, c.process, c.max);
    Seconds(0.5);
    // Half way through the second, half way along.
    EXPECT_NEAR(panel->clipOffset.x, -536 + (c.end + 536) * 0.5f, 40);
    // Together with the first half this makes 1.2 seconds, past the end of the slide, so the final
    // offset can be compared exactly.
    Seconds(0.7);
    EXPECT_FLOAT_EQ(panel->clipOffset.x, c.end);
  }
}

// Three calls cover the three situations: no new day, a new day, and the same day asked again.
// Only the second may send the property.
TEST_F(Screens, TheDayPlayedIsReportedOnceOnTheFirstLoginOfADay) {
  OpenMenus();
  menu->CheckingDayPlaying();
  EXPECT_TRUE(ads.properties.empty()) << "not a new day";
  ads.firstLoginNewDay = true;
  menu->CheckingDayPlaying();
  // The service still answers that it is a new day, so the controller itself has to remember that
  // it has reported.
  menu->CheckingDayPlaying();
  ASSERT_EQ(ads.properties.size(), 1u);
  EXPECT_EQ(ads.properties[0].first, "days_playing");
  // With a new data folder this is the first day counted, so the value sent is 1.
  EXPECT_EQ(ads.properties[0].second, "1");
}

}  // namespace
}  // namespace menus_test
