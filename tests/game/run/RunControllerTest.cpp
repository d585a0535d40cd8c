// The run controller in the real game scene: the launch by pointer and key,
// the reset on a second release, the count-down and pose cycling.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILabel.h"
#include "game/ragdoll/PosePlayer.h"
#include "game/ragdoll/StickManPart.h"
#include "game/run/ForceBar.h"
#include "tests/game/run/RunFixture.h"

namespace run_test {
namespace {

using RunController = RunScene;

// Screen pixel of the centre of an interface object.
engine::Vec2 ScreenPoint(engine::GameObject& o) {
  auto* rect = o.GetComponent<engine::ui::UIRect>();
  engine::ui::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
  if (!canvas) return {};
  return canvas->CanvasToScreen(rect->ToCanvas().Apply({0, 0}));
}

bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->ActiveInHierarchy(); }

std::string CountDownText(GamePlayCTL& gp) {
  auto* label = gp.TxtCountDown_.Get();
  return label && label->gameObject().ActiveInHierarchy() ? label->Text() : "";
}

TEST_F(RunController, PointerHoldAndReleaseLaunchesAndASecondReleaseResetsTheRun) {
  OpenRun();
  StickMan* first = Stick();
  ASSERT_NE(first, nullptr);
  engine::Ref<StickMan> firstRef(first);
  ASSERT_TRUE(gp->ButtonStart_);
  const engine::Vec2 start = ScreenPoint(*gp->ButtonStart_);

  // Hold: the bar swings, the choice buttons go away; release: the launch.
  Input().InjectPointerDown(start);
  Frames(20);
  ASSERT_TRUE(gp->_forceBar);
  EXPECT_TRUE(gp->_forceBar->Swinging());
  EXPECT_FALSE(Shown(gp->ButtonLeft_));
  EXPECT_FALSE(gp->_isClick);
  const float held = gp->_forceBar->Value();
  EXPECT_GT(held, 0.f);
  Input().InjectPointerUp(start);
  Frame();
  EXPECT_TRUE(gp->_isClick);
  EXPECT_TRUE(gp->IsStartGame_);
  EXPECT_TRUE(first->IsStart_);
  EXPECT_FALSE(gp->_forceBar->Swinging());
  Frames(30);

  // A second press and release in the same run (the space key this time):
  // the press is ignored, the release resets through the "resetgame" interstitial.
  const int adsBefore = MainMenuCTL::_instance->interstitialRequests;
  Input().InjectKeyDown(engine::Key::Space);
  Frame();
  EXPECT_FALSE(gp->_forceBar->Swinging());
  Input().InjectKeyUp(engine::Key::Space);
  Frame();
  EXPECT_EQ(MainMenuCTL::_instance->interstitialRequests, adsBefore + 1);
  EXPECT_EQ(MainMenuCTL::_instance->lastPlacement, "resetgame");
  EXPECT_FALSE(gp->_isClick);
  EXPECT_FALSE(gp->IsStartGame_);
  EXPECT_EQ(gp->Score, 0);
  for (auto& [kind, value] : gp->AllScores) EXPECT_EQ(value, 0) << ScoreEnumName(kind);
  EXPECT_TRUE(Shown(gp->ButtonLeft_));
  EXPECT_TRUE(Shown(gp->ButtonStart_));
  EXPECT_EQ(gp->_forceBar->Value(), 0.f);
  StickMan* second = Stick();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(firstRef) << "the launched figure was not destroyed";
  EXPECT_FALSE(second->IsStart_);

  // The next press and release launches the new figure.
  Input().InjectKeyDown(engine::Key::Space);
  Frame();
  Input().InjectKeyUp(engine::Key::Space);
  Frame();
  EXPECT_TRUE(gp->_isClick);
  EXPECT_TRUE(second->IsStart_);
}

// The count-down as the controller runs it: rest reported, numbers 3, 2, 1
// every 0.75 s, the end panel 3 s of game time after the rest; motion cancels.
TEST_F(RunController, CountDownEndsTheRunThreeGameSecondsAfterRestAndMotionCancelsIt) {
  OpenRun();
  Frame();
  // Rest, then motion again after 2 s: the count stops and its label hides.
  gp->End_();
  const double rest1 = GameTime();
  std::vector<std::string> seen;
  while (GameTime() - rest1 < 2.0) {
    Frame();
    std::string t = CountDownText(*gp);
    if (!t.empty() && (seen.empty() || seen.back() != t)) seen.push_back(t);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2"}));
  gp->StopEnd();
  EXPECT_EQ(CountDownText(*gp), "");
  EXPECT_FALSE(gp->CountingDown());
  Frames(5 * 60);
  EXPECT_FALSE(gp->IsComplete_);
  EXPECT_FALSE(Shown(gp->PnlEndGame_));

  // A later rest counts from 3 again and, at half speed, takes 3 s of game time (6 of real).
  World().time().SetTimeScale(0.5f);
  gp->End_();
  const double rest2 = GameTime();
  const double real2 = World().time().RealTime();
  seen.clear();
  while (!gp->IsComplete_ && GameTime() - rest2 < 10) {
    Frame();
    std::string t = CountDownText(*gp);
    if (!t.empty() && (seen.empty() || seen.back() != t)) seen.push_back(t);
  }
  ASSERT_TRUE(gp->IsComplete_);
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_NEAR(GameTime() - rest2, 3.0, kFrame);
  EXPECT_NEAR(World().time().RealTime() - real2, 6.0, 2 * kFrame);
  EXPECT_TRUE(Shown(gp->PnlEndGame_));
  EXPECT_FALSE(Shown(gp->BtnReplay)) << "the exits show when the end panel's count is done";
  EXPECT_FALSE(Shown(gp->ButtonStart_));
  EXPECT_FALSE(gp->ParentInstantiate_->ActiveSelf());
  EXPECT_EQ(CountDownText(*gp), "");

  // Once ended, neither rest nor motion changes anything; replay resets.
  gp->StopEnd();
  gp->End_();
  Frames(4 * 60);
  EXPECT_TRUE(gp->IsComplete_);
  EXPECT_FALSE(gp->CountingDown());
  EXPECT_TRUE(Shown(gp->PnlEndGame_));
  EXPECT_TRUE(Shown(gp->BtnReplay));
  gp->ReplayGame();
  EXPECT_EQ(MainMenuCTL::_instance->lastPlacement, "replay");
  EXPECT_FALSE(gp->IsComplete_);
  EXPECT_FALSE(Shown(gp->PnlEndGame_));
  EXPECT_TRUE(gp->ParentInstantiate_->ActiveSelf());
  EXPECT_TRUE(Shown(gp->ButtonStart_));
}

// The same through the real figure: launched at full force, it tumbles, comes
// to rest, and the end panel opens 3 s of game time after its last rest.
TEST_F(RunController, TheFigureComingToRestEndsTheRun) {
  OpenRun();
  gp->ClickForce();
  gp->_forceBar->SetValue(1);
  gp->UnClick();
  StickMan* stick = Stick();
  ASSERT_NE(stick, nullptr);
  bool asleep = false;
  double lastRest = -1;
  const double launch = GameTime();
  while (!gp->IsComplete_ && GameTime() - launch < 60) {
    Frame();
    if (stick->IsSleep_ && !asleep) lastRest = GameTime();
    asleep = stick->IsSleep_;
  }
  ASSERT_TRUE(gp->IsComplete_) << "the figure never came to rest within 60 s";
  ASSERT_GE(lastRest, 0);
  // The rest is seen at the end of the frame whose physics step reported it.
  EXPECT_NEAR(GameTime() - lastRest, 3.0, 2 * kFrame);
}

// A hazard that never lets go (a piston tossing the figure for ever) keeps
// "spine1" moving; the run still counts down from its time limit, and the
// figure's rest and motion reports no longer restart or stop that count.
TEST_F(RunController, AFigureThatNeverRestsStillEndsAtTheTimeLimit) {
  OpenRun();
  gp->ClickForce();
  gp->_forceBar->SetValue(0.5f);
  gp->UnClick();
  StickMan* stick = Stick();
  ASSERT_NE(stick, nullptr);
  const double launch = GameTime();
  int frames = 0;
  bool countedBeforeLimit = false;
  while (!gp->IsComplete_ && GameTime() - launch < 60) {
    // Shaken back and forth on the spot: fast, but never far.
    if (StickManPart* spine = stick->Part("spine1"); spine && spine->_rigi)
      spine->_rigi->SetVelocity({(frames++ / 20 % 2) ? 6.f : -6.f, 0, 0});
    Frame();
    if (GameTime() - launch < GamePlayCTL::kMaxRunSeconds - 1 && gp->CountingDown())
      countedBeforeLimit = true;
  }
  EXPECT_FALSE(countedBeforeLimit) << "the shaken figure was never at rest";
  ASSERT_TRUE(gp->IsComplete_) << "the run never ended";
  EXPECT_TRUE(gp->Overtime());
  EXPECT_NEAR(GameTime() - launch, GamePlayCTL::kMaxRunSeconds + 3.0, 0.1);
  EXPECT_FALSE(gp->LeftPlayArea());
}
TEST_F(RunController, PoseCyclingWrapsBothWaysAndShowsThePose) {
  OpenRun();
  ASSERT_NE(Func::_instance, nullptr);
  const std::vector<std::string> poses = Func::_instance->StringNamePose("None");
  ASSERT_GE(poses.size(), 2u);
  const int last = static_cast<int>(poses.size()) - 1;
  PosePlayer* player = Stick()->PosePlayer_;
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(gp->numPose, 0);

  gp->PrePos_();
  EXPECT_EQ(gp->numPose, last);
  EXPECT_EQ(player->Current(), poses[last]);
  gp->NextPos_();
  EXPECT_EQ(gp->numPose, 0);
  EXPECT_EQ(player->Current(), poses[0]);
  for (int i = 1; i <= last; ++i) gp->NextPos_();
  EXPECT_EQ(gp->numPose, last);
  gp->NextPos_();
  EXPECT_EQ(gp->numPose, 0);
}

TEST_F(RunController, AMissingCharacterTemplateLeavesNoFigureAndTheRunStillWorks) {
  OpenRun();
  Func::_instance->SetStickManCurrent(42);
  engine::LogCapture log;
  gp->StartGame();
  EXPECT_EQ(Stick(), nullptr);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "no character template with ID 42"));
  // Launch and reset without a figure do nothing harmful.
  gp->ClickForce();
  gp->UnClick();
  Frames(10);
  EXPECT_TRUE(gp->_isClick);
  gp->UnClick();
  EXPECT_FALSE(gp->_isClick);
  EXPECT_EQ(Stick(), nullptr);
}

}  // namespace
}  // namespace run_test
