// The run's score and the end panel in the real game scene: the best score
// stored at once, the count of each line with its format, the coins paid,
// the bonus video and the free-coin videos, the rate prompt counter, and the
// screens the game starts on and blocks the launch with.
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/UILabel.h"
#include "game/menus/LevelCTL.h"
#include "game/ragdoll/StickMan.h"
#include "game/util/Halvek.h"
#include "tests/game/menus/MenuFixture.h"
#include "tests/game/run/RunFixture.h"

namespace run_test {
namespace {

using menus_test::RecordingServices;

// Fixture on the real run scene, with the ad and menu services replaced by a recorder. Tests
// trigger a video, see what was requested, and decide through the recorder whether the reward is
// granted.
class EndPanel : public RunScene {
 protected:
  void SetUp() override {
    RunScene::SetUp();
    MenuServices::SetForTests(&ads);
  }
  void TearDown() override {
    // The recorder is a member of this fixture, so its pointer is withdrawn before the scene is
    // torn down and before the member itself goes away.
    MenuServices::SetForTests(nullptr);
    RunScene::TearDown();
  }
  // A missing label gives a readable text, so a comparison fails with a message where a
  // dereference would crash the test.
  std::string Label(const engine::Ref<engine::ui::UILabel>& l) { return l ? l->Text() : "<none>"; }
  // Asks for the whole chain of parents: an object that is itself active but sits in a hidden
  // panel does not count as shown.
  bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->ActiveInHierarchy(); }
  // Opens the end panel on a run with these totals and plays its count to the end.
  void EndWith(int score, bool best, std::map<ScoreEnum, int> kinds = {}) {
    // The totals are written straight into the run. Going through AddScore would also store a best
    // score and set isBestScore by itself, while the tests want to choose both.
    gp->Score = score;
    // Writes every kind, with 0 for those not given, so that no line keeps a total from the run
    // before.
    for (ScoreEnum k : kAllScoreKinds) gp->AllScores[k] = kinds.count(k) ? kinds[k] : 0;
    // With no kinds given, the whole score goes to the Regular line, so the lines still add up to
    // the total.
    if (kinds.empty()) gp->AllScores[ScoreEnum::Regular] = score;
    gp->isBestScore = best;
    gp->IsStartGame_ = true;
    gp->EndNow();
    Frame();
    // A failed ASSERT in this helper leaves only the helper; the calling test goes on with its
    // next line.
    ASSERT_TRUE(gp->IsComplete_);
    // Ends as soon as the count does, and gives up after 600 frames, ten seconds, so a count that
    // hangs fails the check below instead of blocking the test.
    for (int i = 0; i < 10 * 60 && gp->CountingText(); ++i) Frame();
    ASSERT_FALSE(gp->CountingText());
  }
  RecordingServices ads;
};

TEST_F(EndPanel, AddScoreStoresANewBestAtOnceAndAResetForgetsTheBonus) {
  OpenRun();
  Func::_instance->SetBestScore(1, 100);
  gp->AddScore(60, ScoreEnum::Regular);
  EXPECT_EQ(Func::_instance->GetBestScore(1), 100);
  EXPECT_FALSE(gp->isBestScore);
  // 60 + 50 = 110 passes the stored 100, whereas the 60 alone did not. The best is stored here in
  // the middle of the run, without waiting for the end panel.
  gp->AddScore(50, ScoreEnum::Air);
  EXPECT_EQ(Func::_instance->GetBestScore(1), 110) << "stored as soon as the total passes it";
  EXPECT_EQ(Label(gp->TxtBestScore_), "110");
  EXPECT_TRUE(gp->isBestScore);
  EXPECT_EQ(gp->AllScores[ScoreEnum::Air], 50);
  // The restart drops only the flag that earns the bonus; the stored best of 110 stays.
  gp->RestartGame();
  EXPECT_FALSE(gp->isBestScore) << "a run left before its end pays no best bonus later";
  EXPECT_EQ(Func::_instance->GetBestScore(1), 110);
}

TEST_F(EndPanel, TheEndPanelPaysTheCoinsOfTheRunAndOffersAtLeastDoubleForAVideo) {
  struct Case {
    int score;
    bool best;
    int coins;
  };
  OpenRun();
  int balance = 0;
  // The first two cases sit on either side of the first coin: 34 points pay nothing, 35 pay one.
  // Doubling the score from 10000 to 20000 does not double the pay: 550, not 770.
  for (Case c : {Case{34, false, 0}, Case{35, false, 1}, Case{10000, true, 385}, Case{20000, true, 550}}) {
    SCOPED_TRACE(std::to_string(c.score) + (c.best ? " best" : ""));
    gp->RestartGame();
    Frame();
    EndWith(c.score, c.best);
    // The coins of all runs add up in the stored balance: 0, 1, 386 and 936 after the four cases.
    balance += c.coins;
    EXPECT_EQ(gp->CoinsEarned_, c.coins);
    EXPECT_EQ(Label(gp->TxtCoinEarns_), std::to_string(c.coins));
    EXPECT_EQ(Label(gp->TxtTotalScore_), std::to_string(c.score));
    EXPECT_EQ(Func::_instance->Coin(), static_cast<float>(balance));
    EXPECT_FALSE(gp->isBestScore) << "cleared when the coins are counted";
    EXPECT_EQ(Shown(gp->BtnX2CoinEndGame_), c.coins != 0);
    EXPECT_TRUE(Shown(gp->BtnReplay));
    EXPECT_FALSE(Shown(gp->BtnBackToMenu_));
    // Skips the run that paid nothing, which would otherwise divide by zero here and has no bonus
    // button to check.
    if (c.coins != 0) {
      // The multiple is drawn at random, so only its range is fixed: for 385 coins the offer is a
      // whole multiple from 770 to 1925.
      const int multiple = gp->coinEarnEndgame_ / c.coins;
      EXPECT_EQ(gp->coinEarnEndgame_ % c.coins, 0);
      EXPECT_GE(multiple, 2);
      EXPECT_LE(multiple, 5);
      const auto& label = gp->BtnX2CoinEndGame_->Children().front()->GetComponent<engine::ui::UILabel>();
      EXPECT_EQ(label->Text(), "+ " + std::to_string(gp->coinEarnEndgame_));
    }
  }
}

TEST_F(EndPanel, ARunLeftDuringItsCountStillPaysItsOwnCoinsAndLeavesTheNextRunAlone) {
  OpenRun();
  gp->Score = 10000;
  gp->AllScores[ScoreEnum::Regular] = 10000;
  gp->isBestScore = true;
  gp->IsStartGame_ = true;
  gp->EndNow();
  // A third of a second is short enough for the count to be still running, which the next line
  // makes sure of.
  Frames(20);  // counting the damage line
  ASSERT_TRUE(gp->CountingText());
  gp->RestartGame();  // as leaving for the map selection and playing again does
  Frame();
  // Lowering the stored best to 0 lets 50 points set a new one, so the flag checked below belongs
  // to the new run and is no leftover of the old.
  Func::_instance->SetBestScore(1, 0);
  gp->AddScore(50, ScoreEnum::Regular);  // the new run sets a best of its own
  ASSERT_TRUE(gp->isBestScore);
  for (int i = 0; i < 6 * 60 && gp->CountingText(); ++i) Frame();
  // 385 is what 10000 points with the best bonus pay in the table above. The payment must
  // therefore use the values of the run that was left, not the 50 points now in gp->Score.
  EXPECT_EQ(Func::_instance->Coin(), 385.f) << "the left run's 10000 points and best bonus were paid";
  EXPECT_TRUE(gp->isBestScore) << "the new run keeps its best bonus";
  // The coins went to the balance only; the field that the end panel shows belongs to the new run,
  // which has earned nothing yet.
  EXPECT_EQ(gp->CoinsEarned_, 0);
  EXPECT_FALSE(gp->PnlEndGame_->ActiveSelf());
  EXPECT_FALSE(gp->BtnReplay->ActiveSelf()) << "the new run's end panel was not touched";
}

TEST_F(EndPanel, TheBonusMultiplierIsTwoToFiveAndMostlyTwo) {
  OpenRun();
  std::map<int, int> seen;
  for (int i = 0; i < 400; ++i) {
    // The draw returns an index from 0 to 3 into the table of chances, and the multiplier is that
    // index plus 2.
    const int bonus = Corvane::Halvek::CheckXacSuat(gp->sourceXacSuat, gp->XacSuatBonusEndGame);
    ++seen[2 + bonus];
  }
  for (auto& [multiple, n] : seen) {
    EXPECT_GE(multiple, 2);
    EXPECT_LE(multiple, 5);
  }
  // 400 draws at 0.925 give 370 twos on average, with a spread of about 5. The limit of 320 lies
  // so far below that chance alone will practically not fail the test.
  EXPECT_GT(seen[2], 320) << "2 comes with probability 0.925";
}

TEST_F(EndPanel, EachLineCountsUpInItsFormatAndSmallTotalsShowAtOnce) {
  OpenRun();
  StickMan* stick = Stick();
  ASSERT_NE(stick, nullptr);
  stick->AirTime_ = 0.9f;  // below a second: shown as 0 and not counted
  stick->TotalBoneBreak_ = 3;
  const float flipScore = stick->FlipScore_;
  ASSERT_GT(flipScore, 0);
  // Two flips: the first pays one base, the second two; the line counts flips, not bases.
  const int flips = static_cast<int>(std::lround(flipScore * 3));
  stick->FlipCount_ = 2;
  // The score is the sum of the lines set below, so the end panel gets totals that agree with each
  // other.
  gp->Score = 1000 + 40 + flips + 3;
  gp->AllScores = {{ScoreEnum::Regular, 1000}, {ScoreEnum::Air, 40},        {ScoreEnum::Flip, flips},
                   {ScoreEnum::BoneBreak, 3},  {ScoreEnum::Dismembered, 0}, {ScoreEnum::VehicleBreak, 0}};
  gp->IsStartGame_ = true;
  gp->EndNow();
  // The damage line counts 200, 400, ... 1000 in ticks of 0.05 s.
  std::vector<std::string> damage;
  std::string air;
  for (int i = 0; i < 60; ++i) {
    Frame();
    const std::string t = Label(gp->TxtDmgScore_);
    // Stores a text only when it differs from the last one, so each step of the count appears once
    // however many frames it stays on screen.
    if (damage.empty() || damage.back() != t) damage.push_back(t);
    // Keeps the first text that is not "0". If the air line counted up, this would catch a smaller
    // number than 40.
    if (air.empty() && Label(gp->TxtAirTimeScore_) != "0") air = Label(gp->TxtAirTimeScore_);
  }
  EXPECT_EQ(damage, (std::vector<std::string>{"0", "200", "400", "600", "800", "1000"}));
  EXPECT_EQ(air, "40 (~0 seconds)") << "an air time below 1 s shows its total at once";
  EXPECT_EQ(stick->AirTime_, 0.f);
  // The lines are counted one after another, so the flip and bone lines are read only once the
  // whole count has ended.
  for (int i = 0; i < 5 * 60 && gp->CountingText(); ++i) Frame();
  EXPECT_EQ(Label(gp->TxtFlipScore_), std::to_string(flips) + " (2 flips)");
  EXPECT_EQ(Label(gp->TxtBoneBreakingScore_), "3 (3 breaks)") << "a total below 5 shows at once";
  // No vehicle: its line's row is hidden.
  EXPECT_FALSE(gp->TxtVehicleBreakingScore_->gameObject().Parent()->ActiveSelf());
}

TEST_F(EndPanel, TheLinesUseTheLanguageOfThePlayer) {
  OpenRun();
  Func::_instance->SetLanguage("German");
  // Makes the game take its words for the language just stored. The call at the end does the same
  // for the tests that follow, since this state is not part of the scene.
  GameLanguage::Reset();
  Stick()->AirTime_ = 4.5f;
  EndWith(500, false, {{ScoreEnum::Air, 300}, {ScoreEnum::Regular, 200}});
  EXPECT_EQ(Label(gp->TxtAirTimeScore_), "300 (~4 Sekunden)");
  GameLanguage::Reset();
}

// A count of one takes the word for one, in every language.
TEST_F(EndPanel, ACountOfOneTakesTheSingularWord) {
  struct Case {
    const char* language;
    const char* air;
    const char* bones;
  };
  const Case cases[] = {{"English", "300 (~1 second)", "10 (1 break)"},
                        {"German", "300 (~1 Sekunde)", "10 (1 Bruch)"}};
  OpenRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    gp->RestartGame();
    Frame();
    Func::_instance->SetLanguage(c.language);
    GameLanguage::Reset();
    // 1.5 seconds has to read as 1, so the time is cut, not rounded, and the cut number selects
    // the singular word.
    Stick()->AirTime_ = 1.5f;
    Stick()->TotalBoneBreak_ = 1;
    EndWith(510, false, {{ScoreEnum::Air, 300}, {ScoreEnum::Regular, 200}, {ScoreEnum::BoneBreak, 10}});
    EXPECT_EQ(Label(gp->TxtAirTimeScore_), c.air);
    EXPECT_EQ(Label(gp->TxtBoneBreakingScore_), c.bones);
  }
  GameLanguage::Reset();
}

TEST_F(EndPanel, TheVideoBonusesPayOnlyWhenTheRewardIsGranted) {
  OpenRun();
  EndWith(10000, true);
  ASSERT_EQ(Func::_instance->Coin(), 385.f);
  // Read before the video, while the offer of this run still stands; the check after the grant
  // needs the amount.
  const int bonus = gp->coinEarnEndgame_;

  gp->X2Coin();
  EXPECT_EQ(ads.rewarded.back(), "x2coin_reward");
  EXPECT_TRUE(Shown(gp->BtnX2CoinEndGame_)) << "nothing granted yet";
  EXPECT_EQ(Func::_instance->Coin(), 385.f);
  ASSERT_TRUE(ads.Grant());
  // The bonus comes in addition to the 385. With a multiple of 2 it is 770, which makes 1155 in
  // total.
  EXPECT_EQ(Func::_instance->Coin(), static_cast<float>(385 + bonus)) << "on top of the coins already paid";
  EXPECT_FALSE(Shown(gp->BtnX2CoinEndGame_));
  EXPECT_TRUE(MainMenuCTL::_instance->PnlCoin_->ActiveSelf());

  // The free 1000: the button goes at once; the coins only with the reward.
  const float before = Func::_instance->Coin();
  gp->Get100Coin();
  EXPECT_EQ(ads.rewarded.back(), "coin_reward");
  EXPECT_FALSE(gp->BtnGet1000Coin_->ActiveSelf());
  EXPECT_EQ(Func::_instance->Coin(), before);
  ASSERT_TRUE(ads.Grant());
  EXPECT_EQ(Func::_instance->Coin(), before + 1000);

  // The main menu's video: 200 to 999 coins and "+n" for a second.
  const float start = Func::_instance->Coin();
  gp->WatchVideo();
  ASSERT_TRUE(ads.Grant());
  // The amount is drawn at random, so the test derives it from the change of the balance and then
  // expects the label to show that same number.
  const int n = static_cast<int>(Func::_instance->Coin() - start);
  EXPECT_GE(n, 200);
  EXPECT_LE(n, 999);
  ASSERT_TRUE(gp->TxtCoin_);
  EXPECT_TRUE(gp->TxtCoin_->gameObject().ActiveSelf());
  EXPECT_EQ(gp->TxtCoin_->Text(), "+" + std::to_string(n));
  // 65 frames are a little more than the second for which the label stays.
  Frames(65);
  EXPECT_FALSE(gp->TxtCoin_->gameObject().ActiveSelf());
}

TEST_F(EndPanel, TheRatePromptComesAfterTheFifthRunUntilRatedOrPutOff) {
  OpenRun();
  auto prompt = [] { return MainMenuCTL::_instance->Pnlrate_->ActiveSelf(); };
  for (int run = 1; run <= 7; ++run) {
    SCOPED_TRACE(run);
    gp->RestartGame();
    Frame();
    EndWith(100, false);
    // The prompt is still absent at the end of run 5 and appears with run 6. It is open after run
    // 7 too, as nobody has rated or put it off.
    EXPECT_EQ(prompt(), run > 5);
  }
  gp->LaterRate();
  EXPECT_FALSE(prompt());
  EXPECT_EQ(gp->CountRate_, 0);
  Func::_instance->SetIsRate(true);
  // LaterRate() set the counter to 0, so six more runs reach the point where the prompt came up
  // before. Its absence now is due to the stored rating.
  for (int run = 1; run <= 6; ++run) {
    gp->RestartGame();
    Frame();
    EndWith(100, false);
  }
  EXPECT_FALSE(prompt()) << "a player who rated is not asked again";
}

TEST_F(EndPanel, ATestMapEndsWithAWayBackToTheMapSelection) {
  OpenRun();
  gp->_isTestMap = true;
  EndWith(700, false);
  EXPECT_FALSE(Shown(gp->BtnReplay));
  ASSERT_TRUE(Shown(gp->BtnBackToMenu_));
  // Its button takes the player back, through the "backtomenu" interstitial.
  auto* rect = gp->BtnBackToMenu_->GetComponent<engine::ui::UIRect>();
  Frames(30);
  // Converts the middle of the button's own space to the canvas and then to the screen, so the tap
  // goes through the real input path and would miss a covered or misplaced button.
  Input().InjectTap(rect->GetCanvas()->CanvasToScreen(rect->ToCanvas().Apply({0, 0})));
  Frame();
  EXPECT_EQ(ads.interstitials.back(), "backtomenu");
  EXPECT_EQ(MainMenuCTL::_instance->State(), GAMESTATE::MAP);
  EXPECT_TRUE(MainMenuCTL::_instance->PnlSelectStage_->ActiveInHierarchy());
  EXPECT_FALSE(gp->PnlEndGame_->ActiveInHierarchy());
}

TEST_F(EndPanel, TheGameStartsOnTheMainMenuAndPanelsOverTheRunBlockTheLaunch) {
  OpenRun();  // the scene started on the main menu before the fixture opened the map
  MainMenuCTL* menu = MainMenuCTL::_instance;
  EXPECT_EQ(menu->State(), GAMESTATE::INGAME);
  EXPECT_FALSE(menu->PnlMainMenu_->ActiveSelf());
  struct Case {
    const char* name;
    std::function<void()> open, close;
  };
  // Pause and settings open and close with the same call, a toggle. The coin panel closes by
  // itself, so its close step only waits four seconds.
  const Case cases[] = {
      {"pause", [&] { menu->ActivePause(); }, [&] { menu->ActivePause(); }},
      {"settings", [&] { menu->ActiveSetting(); }, [&] { menu->ActiveSetting(); }},
      {"rate prompt", [&] { menu->ActivePnlRate(true); }, [&] { menu->ActivePnlRate(false); }},
      {"coin panel", [&] { menu->ShowPnlCoin(10); }, [&] { Frames(4 * 60); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    Frame();
    ASSERT_TRUE(gp->LaunchBlocked());
    // Space is held for ten frames and then released before the check, so a launch on the press,
    // during the hold or on the release would all be noticed.
    Input().InjectKeyDown(engine::Key::Space);
    Frames(10);
    Input().InjectKeyUp(engine::Key::Space);
    Frame();
    EXPECT_FALSE(gp->_isClick) << "Space launched under the " << c.name;
    c.close();
    Frame();
    // Each panel must lift its block again; otherwise the next case would pass its blocked check
    // because of the panel before it.
    EXPECT_FALSE(gp->LaunchBlocked());
  }
}

}  // namespace
}  // namespace run_test
