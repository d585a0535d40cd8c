// The run screen as a player meets it: panels that hold the launch back,
// choices that wait for the reset, the chosen pose kept across replays and
// reset by a new map, slow time and effects that do not leak into the next
// run, the camera after a reset, and the force bar and count-down on screen.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/menus/LevelCTL.h"
#include "game/ragdoll/ParticlesManager.h"
#include "game/ragdoll/PosePlayer.h"
#include "game/ragdoll/StickManPart.h"
#include "game/run/BlocksLaunch.h"
#include "game/run/CameraFl.h"
#include "game/run/ForceBar.h"
#include "game/vehicles/Vehicle.h"
#include "tests/game/run/RunFixture.h"

namespace run_test {
namespace {

using RunScreen = RunScene;

// Screen rectangle (frame pixels, y down) of an interface element as drawn.
engine::ui::Rect ScreenRect(engine::ui::UIRect& r) {
  engine::ui::Canvas* canvas = r.GetCanvas();
  const engine::ui::Rect local = r.LocalRect();
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (engine::Vec2 uv : {engine::Vec2{0, 0}, engine::Vec2{1, 0}, engine::Vec2{0, 1}, engine::Vec2{1, 1}}) {
    const engine::Vec2 p = canvas->CanvasToScreen(r.ToCanvas().Apply(local.At(uv)));
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Inside(const engine::ui::Rect& inner, const engine::ui::Rect& outer, float slack = 0.5f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.XMax() <= outer.XMax() + slack &&
         inner.YMax() <= outer.YMax() + slack;
}

void Launch(GamePlayCTL& gp, float force) {
  gp.ClickForce();
  gp._forceBar->SetValue(force);
  gp.UnClick();
}

// While the vehicle or character panel is open, neither the start button nor
// the space key starts the bar or launches; any panel carrying the marker
// blocks the same way, and a closed one (or a disabled marker) does not.
TEST_F(RunScreen, OpenPanelsHoldTheLaunchBack) {
  OpenRun();
  struct Case {
    const char* what;
    std::function<void()> open, close;
  };
  engine::GameObject* pause = World().CreateObject("PnlPause");
  auto* marker = pause->AddComponent<BlocksLaunch>();
  pause->SetActive(false);
  const std::vector<Case> cases = {
      {"vehicle panel", [&] { gp->ShowPnlVehicle(); }, [&] { gp->ShowPnlVehicle(); }},
      {"character panel", [&] { gp->ShowStickShop(); }, [&] { gp->ShowStickShop(); }},
      {"any marked panel", [&] { pause->SetActive(true); }, [&] { pause->SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.open();
    Frame();
    EXPECT_TRUE(gp->LaunchBlocked());
    gp->ClickForce();
    Frames(10);
    EXPECT_FALSE(gp->_forceBar->Swinging());
    gp->UnClick();
    Input().InjectKeyDown(engine::Key::Space);
    Frame();
    Input().InjectKeyUp(engine::Key::Space);
    Frame();
    EXPECT_FALSE(gp->_isClick);
    EXPECT_FALSE(gp->IsStartGame_);
    EXPECT_FALSE(Stick()->IsStart_);
    c.close();
    Frame();
    EXPECT_FALSE(gp->LaunchBlocked());
  }
  pause->SetActive(true);
  marker->SetEnabled(false);
  EXPECT_FALSE(gp->LaunchBlocked()) << "a disabled marker blocks nothing";

  // All closed: the same press and release launches.
  gp->ClickForce();
  Frames(5);
  gp->UnClick();
  EXPECT_TRUE(gp->IsStartGame_);
  EXPECT_TRUE(Stick()->IsStart_);
}

// Once launched, choosing a vehicle, a character or a pose changes nothing
// (no still vehicle dropped at the start, no new figure) until the reset.
TEST_F(RunScreen, ChoicesAfterTheLaunchWaitForTheReset) {
  OpenRun();
  gp->SetPoseWhenSelectNewVehicle(10, "Car", false, true);
  Frame();
  Launch(*gp, 0.5f);
  Frames(30);
  Vehicle* car = gp->CurrentVehicle_.Get();
  StickMan* rider = Stick();
  ASSERT_TRUE(car && rider);
  const int pose = gp->numPose;

  gp->SetPoseWhenSelectNewVehicle(14, "Moto", false, true);  // the vehicle shop
  gp->InstantiateStick();                                    // the character shop
  gp->NextPos_();
  gp->PrePos_();
  Frame();
  EXPECT_EQ(gp->CurrentVehicle_.Get(), car);
  EXPECT_EQ(gp->GetIdVehicle(), 10);
  EXPECT_EQ(Stick(), rider);
  EXPECT_EQ(gp->numPose, pose);
  EXPECT_TRUE(car->IsStart_) << "the moving vehicle goes on";

  gp->RestartGame();
  Frame();
  gp->SetPoseWhenSelectNewVehicle(14, "Moto", false, true);
  ASSERT_NE(gp->CurrentVehicle_.Get(), nullptr);
  EXPECT_EQ(gp->CurrentVehicle_->ID, 14) << "after the reset choices work again";
}

// The chosen pose survives a replay without a vehicle; a new map starts over
// at the first pose of "None", without a vehicle.
TEST_F(RunScreen, TheChosenPoseSurvivesAReplayAndANewMapStartsAtTheFirst) {
  OpenRun();
  const std::vector<std::string> poses = Func::_instance->StringNamePose("None");
  ASSERT_GE(poses.size(), 3u);
  gp->NextPos_();
  gp->NextPos_();
  ASSERT_EQ(gp->numPose, 2);
  Launch(*gp, 0.3f);
  Frames(20);
  gp->RestartGame();
  Frame();
  ASSERT_NE(Stick(), nullptr);
  EXPECT_EQ(Stick()->PosePlayer_->Current(), poses[2]);
  EXPECT_EQ(gp->numPose, 2);

  gp->SetPoseWhenSelectNewVehicle(14, "Moto", false, true);
  gp->NextPos_();
  ASSERT_TRUE(LevelCTL::_instance->PlayMap(2));
  Frame();
  EXPECT_EQ(gp->numPose, 0);
  EXPECT_EQ(gp->GetIdVehicle(), 0);
  EXPECT_EQ(gp->CurrentVehicle_.Get(), nullptr);
  EXPECT_EQ(Stick()->PosePlayer_->Current(), poses[0]);
  gp->NextPos_();
  EXPECT_EQ(Stick()->PosePlayer_->Current(), poses[1]) << "the pose list is that of \"None\"";
}

// Several slow-time tasks pending (several contacts) do not freeze the next
// run, whichever way it starts.
TEST_F(RunScreen, PendingSlowTimeEndsWithTheRun) {
  OpenRun();
  struct Case {
    const char* how;
    std::function<void()> start;
  };
  const Case cases[] = {
      {"reset", [&] { gp->RestartGame(); }},
      {"new run", [&] { ASSERT_TRUE(LevelCTL::_instance->PlayMap(1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Launch(*gp, 0.5f);
    for (int i = 0; i < 3; ++i) {
      gp->ChangeSlowTime();
      Frames(3);
    }
    ASSERT_TRUE(gp->SlowTimePending());
    c.start();
    EXPECT_FALSE(gp->SlowTimePending());
    Frames(60);
    EXPECT_EQ(World().time().TimeScale(), 1.f);
  }
}

// Smoke and blood of a crash are gone from the fresh run.
TEST_F(RunScreen, AResetClearsRunningEffects) {
  OpenRun();
  for (const char* name : {"Crash", "Blood", "dust"}) {
    ParticleElement* e = ParticlesManager::Get(name);
    ASSERT_NE(e, nullptr) << name;
    e->Emit({0, 0, 0}, 3);
  }
  Frame();
  auto live = [] {
    int n = 0;
    for (const char* name : {"Crash", "Blood", "dust"})
      n += ParticlesManager::Get(name)->gameObject().GetComponent<engine::ParticleSystem>()->ParticleCount();
    return n;
  };
  ASSERT_GT(live(), 0);
  gp->RestartGame();
  EXPECT_EQ(live(), 0);
}

// After a reset the camera holds still on the still figure: the spring it had
// while chasing the last one is gone.
TEST_F(RunScreen, TheCameraRestsOnTheFreshFigureAfterAReset) {
  OpenRun();
  Launch(*gp, 1);
  Frames(90);  // the camera chases a fast figure
  CameraFl* cam = gp->CameraFl_.Get();
  ASSERT_NE(cam, nullptr);
  ASSERT_GT(cam->Velocity_.Length(), 1.f);
  gp->RestartGame();
  Frame();
  const engine::Vec3 at = cam->transform().Position();
  float drift = 0;
  for (int i = 0; i < 120; ++i) {
    Frame();
    drift = std::max(drift, (cam->transform().Position() - at).Length());
  }
  EXPECT_LT(drift, 0.05f);
}

// The force bar grows as one piece (its fill never leaves its frame), stays
// on screen at full force and keeps clear of the start button; the
// count-down's numbers stay clear of the score while they pop in.
TEST_F(RunScreen, ForceBarAndCountDownStayInPlace) {
  OpenRun();
  ForceBar* bar = gp->_forceBar.Get();
  auto* frame = bar->gameObject().GetComponent<engine::ui::UISprite>();
  auto* fill = bar->BarSprite_.Get();
  auto* canvas = frame->GetCanvas();
  const engine::ui::Rect screen = ScreenRect(*canvas);
  auto* start = gp->ButtonStart_->GetComponent<engine::ui::UIRect>();
  for (float v : {0.f, 0.5f, 1.f}) {
    SCOPED_TRACE(v);
    bar->SetValue(v);
    Frame();
    const engine::ui::Rect f = ScreenRect(*frame), full = ScreenRect(*fill);
    EXPECT_TRUE(Inside(full, f)) << "fill " << full.x << "," << full.XMax() << " frame " << f.x << ","
                                 << f.XMax();
    EXPECT_TRUE(Inside(f, screen));
    EXPECT_TRUE(engine::ui::Rect::Intersect(f, ScreenRect(*start)).Empty());
  }

  auto* score = gp->TxtScore_.Get();
  score->SetText("888888");
  gp->End_();
  bool seen = false;
  for (int i = 0; i < 150 && !gp->IsComplete_; ++i) {
    Frame();
    auto* label = gp->TxtCountDown_.Get();
    if (!label->gameObject().ActiveInHierarchy()) continue;
    seen = true;
    const engine::ui::Rect digits = ScreenRect(*label), top = ScreenRect(*score);
    EXPECT_GE(digits.y, top.YMax()) << "frame " << i;
    EXPECT_LE(digits.h, screen.h / 5) << "frame " << i;
  }
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace run_test
