// The force bar: what a release right after a press launches with, the bounce
// between exactly 0 and 1, the direction kept across releases, and the bar's
// fill, scale, colour and labels.
#include "game/run/ForceBar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "game/run/GamePlayCTL.h"

using engine::Color;
using engine::Vec3;

namespace {

constexpr float kBarFrame = 1.f / 60.f;

// The bar as the game scene wires it, with the intended 0..1 colours.
const char* kScene = R"({"objects": [
  {"name": "Bar", "components": [{"type": "UISprite", "fillType": "Horizontal", "fillAmount": 0}]},
  {"name": "TxtStart", "components": [{"type": "UILabel"}]},
  {"name": "TxtTapAndHold", "components": [{"type": "UILabel"}]},
  {"name": "ForceBar", "components": [{"type": "ForceBar",
    "_BarSprite": "Bar", "_TxtStart": "TxtStart", "_TxtTapAndHold": "TxtTapAndHold",
    "_MinColor": [0.294, 0.588, 0.294, 1], "_MaxColor": [0.784, 0.392, 0.196, 1], "_MaxScale": 1.25}]}
]})";

class ForceBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::LogCapture log;
    ASSERT_EQ(engine::templates::BuildScene(world, engine::Json::parse(kScene), "ForceBarTest"), 0);
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 0);
    bar = world.Find("ForceBar")->GetComponent<ForceBar>();
    sprite = world.Find("Bar")->GetComponent<engine::ui::UISprite>();
    txtStart = world.Find("TxtStart")->GetComponent<engine::ui::UILabel>();
    hint = world.Find("TxtTapAndHold");
    ASSERT_TRUE(bar && sprite && txtStart && hint);
    ASSERT_EQ(bar->BarSprite_.Get(), sprite);
    world.Frame(kBarFrame);
  }
  void Frames(int n, float dt = kBarFrame) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  // Holds until the value reaches `v` moving in the sign of `direction`.
  void HoldUntil(float v, float direction) {
    for (int i = 0; i < 200; ++i) {
      world.Frame(kBarFrame);
      if (std::fabs(bar->Value() - v) < 1e-4f && bar->_amount * direction > 0) return;
    }
    FAIL() << "the bar never reached " << v;
  }

  engine::World world;
  ForceBar* bar = nullptr;
  engine::ui::UISprite* sprite = nullptr;
  engine::ui::UILabel* txtStart = nullptr;
  engine::GameObject* hint = nullptr;
};

TEST_F(ForceBarTest, ReleaseRightAfterPressKeepsTheValueTheBarHad) {
  // After a reset: 0.
  bar->ResetBar();
  bar->Click();
  bar->UnClick();
  EXPECT_EQ(bar->Value(), 0.f);
  Frames(5);
  EXPECT_EQ(bar->Value(), 0.f) << "a released bar no longer moves";

  // Mid-swing: the press and release within one frame change nothing.
  bar->Click();
  Frames(10);
  bar->UnClick();
  const float held = bar->Value();
  EXPECT_NEAR(held, 0.4f, 1e-4f) << "one 0.04 step per frame at 60 fps";
  bar->Click();
  bar->UnClick();
  Frames(3);
  EXPECT_EQ(bar->Value(), held);

  // The first step comes with the first frame of the hold.
  bar->ResetBar();
  bar->Click();
  world.Frame(kBarFrame);
  EXPECT_NEAR(bar->Value(), 0.04f, 1e-6f);
}

TEST_F(ForceBarTest, HoldingBouncesBetweenExactlyZeroAndOneOneStepPerFrame) {
  // Long frames (2+ steps of 0.015 s each) still advance one step; short ones at most one.
  for (float dt : {kBarFrame, 1.f / 30.f, 0.25f, 0.01f}) {
    SCOPED_TRACE(dt);
    bar->ResetBar();
    bar->_amount = 0.04f;
    bar->Click();
    float previous = bar->Value();
    int ones = 0, zeros = 0, frames = 0;
    while (zeros < 3 && frames < 2000) {
      world.Frame(dt);
      ++frames;
      const float v = bar->Value();
      ASSERT_GE(v, 0.f);
      ASSERT_LE(v, 1.f);
      ASSERT_LE(std::fabs(v - previous), 0.04f + 1e-5f) << "more than one step in a frame";
      // Arrivals, not frames: with short frames the value rests on an end for two.
      ones += v == 1.f && previous != 1.f;
      zeros += v == 0.f && previous != 0.f;
      previous = v;
    }
    EXPECT_EQ(zeros, 3);
    EXPECT_EQ(ones, 3) << "every climb ends exactly on 1";
    bar->UnClick();
  }
}

TEST_F(ForceBarTest, HoldForcesNormalTimeAndReleasingStopsTheSwing) {
  world.time().SetTimeScale(0.2f);
  bar->Click();
  EXPECT_EQ(world.time().TimeScale(), 1.f) << "a press ends slow motion at once";
  Frames(3);
  world.time().SetTimeScale(0.5f);
  Frames(2);
  EXPECT_EQ(world.time().TimeScale(), 1.f) << "each step forces normal time again";
  EXPECT_TRUE(bar->Swinging());

  // A second press restarts the swing rather than running two.
  bar->Click();
  const float before = bar->Value();
  world.Frame(kBarFrame);
  EXPECT_NEAR(bar->Value() - before, 0.04f, 1e-5f);

  bar->UnClick();
  EXPECT_FALSE(bar->Swinging());
  world.time().SetTimeScale(0.3f);
  Frames(5);
  EXPECT_EQ(world.time().TimeScale(), 0.3f) << "a released bar leaves the time scale alone";
}

TEST_F(ForceBarTest, DirectionSurvivesARelease) {
  bar->Click();
  HoldUntil(1.f, -1);
  HoldUntil(0.8f, -1);
  bar->UnClick();
  bar->Click();
  world.Frame(kBarFrame);
  EXPECT_NEAR(bar->Value(), 0.76f, 1e-4f) << "the next hold goes on falling";

  // A reset while falling keeps the direction too: the first step is held at
  // 0 by the clamp, which turns the bar upward.
  bar->UnClick();
  bar->ResetBar();
  EXPECT_LT(bar->_amount, 0.f);
  bar->Click();
  world.Frame(kBarFrame);
  EXPECT_EQ(bar->Value(), 0.f);
  world.Frame(kBarFrame);
  EXPECT_NEAR(bar->Value(), 0.04f, 1e-6f);
}

TEST_F(ForceBarTest, FillScaleAndColourFollowTheValue) {
  const Color lo{0.294f, 0.588f, 0.294f, 1}, hi{0.784f, 0.392f, 0.196f, 1};
  struct Case {
    float set, fill;
  };
  for (Case c : {Case{-0.5f, 0}, Case{0, 0}, Case{0.25f, 0.25f}, Case{0.5f, 0.5f}, Case{1, 1}, Case{3, 1}}) {
    SCOPED_TRACE(c.set);
    bar->SetValue(c.set);
    EXPECT_FLOAT_EQ(bar->Value(), c.fill);
    EXPECT_FLOAT_EQ(sprite->fillAmount, c.fill);
    const Vec3 s = sprite->transform().LocalScale();
    const float want = 1 + 0.25f * c.fill;
    EXPECT_FLOAT_EQ(s.x, want);
    EXPECT_FLOAT_EQ(s.y, want);
    EXPECT_FLOAT_EQ(s.z, want);
    const Color got = sprite->color;
    EXPECT_NEAR(got.r, lo.r + (hi.r - lo.r) * c.fill, 1e-5f);
    EXPECT_NEAR(got.g, lo.g + (hi.g - lo.g) * c.fill, 1e-5f);
    EXPECT_NEAR(got.b, lo.b + (hi.b - lo.b) * c.fill, 1e-5f);
    EXPECT_NEAR(got.a, 1, 1e-6f);
  }
}

TEST_F(ForceBarTest, LabelsAndHintFollowReleaseAndReset) {
  bar->Click();
  Frames(4);
  bar->UnClick();
  EXPECT_EQ(txtStart->Text(), "Reset");
  EXPECT_FALSE(hint->ActiveSelf());
  bar->ResetBar();
  EXPECT_EQ(txtStart->Text(), "Start");
  EXPECT_TRUE(hint->ActiveSelf());
  EXPECT_EQ(bar->Value(), 0.f);
  EXPECT_FLOAT_EQ(sprite->transform().LocalScale().x, 1);
}

TEST_F(ForceBarTest, TheX2CoinIconIsShownOnlyBeforeTheLaunch) {
  // A run controller that never wakes (its object stays inactive): only its icon matters here.
  engine::GameObject* runObject = world.CreateObject("Run");
  runObject->SetActive(false);
  GamePlayCTL* run = runObject->AddComponent<GamePlayCTL>();
  engine::GameObject* icon = world.CreateObject("IconX2Coin");
  run->iconX2Coin = icon;
  GamePlayCTL* saved = GamePlayCTL::_instance;
  GamePlayCTL::_instance = run;
  bar->Click();
  bar->UnClick();
  EXPECT_FALSE(icon->ActiveSelf());
  bar->ResetBar();
  EXPECT_TRUE(icon->ActiveSelf());
  GamePlayCTL::_instance = nullptr;  // no controller: nothing to switch
  bar->UnClick();
  EXPECT_TRUE(icon->ActiveSelf());
  GamePlayCTL::_instance = saved;
}

TEST_F(ForceBarTest, MissingOrDestroyedSceneObjectsAreSkipped) {
  bar->Click();
  Frames(3);
  world.Destroy(world.Find("Bar"));
  world.Destroy(world.Find("TxtStart"));
  Frames(5);  // the swing goes on without a bar
  EXPECT_EQ(bar->Value(), 0.f);
  bar->UnClick();
  bar->ResetBar();
  bar->SetValue(0.5f);
  EXPECT_EQ(bar->Value(), 0.f);
  EXPECT_TRUE(hint->ActiveSelf());
}

}  // namespace
