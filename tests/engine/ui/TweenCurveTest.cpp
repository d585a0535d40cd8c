// Easing curves, keyframed curves and the tween clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/AnimationCurve.h"
#include "engine/ui/Easing.h"
#include "engine/ui/TweenTimer.h"

using namespace engine::ui;

// The loop casts 0 up to InOutBounce to Ease, so it depends on InOutBounce staying the last
// enumerator and on the values having no gaps. A curve added after it would not be tested here.
TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    Ease e = static_cast<Ease>(i);
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5) << EaseName(e);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5) << EaseName(e);
    EXPECT_NEAR(Evaluate(e, -3), 0, 1e-5) << EaseName(e) << " clamps below 0";
    EXPECT_NEAR(Evaluate(e, 7), 1, 1e-5) << EaseName(e) << " clamps above 1";
    // ParseEase returns an optional, so this comparison fails both on a wrong curve and on a name
    // it does not know.
    EXPECT_EQ(ParseEase(EaseName(e)), e) << EaseName(e);
  }
}

TEST(Easing, ValuesInsideTheRun) {
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},      {Ease::EaseIn, 0.5f, 0.292893f},
      {Ease::EaseOut, 0.5f, 0.707107f},  {Ease::EaseInOut, 0.25f, 0.090845f},
      {Ease::EaseInOut, 0.5f, 0.5f},     {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutExpo, 0.5f, 0.96875f},   {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f}, {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::OutCirc, 0.5f, 0.866025f},
  };
  // The expected values can be worked out by hand. EaseInOut at 0.25 is 0.25 - sin(90°)/2π =
  // 0.090845, and InBounce mirrors OutBounce, 1 - 0.765625 = 0.234375. The back and elastic rows
  // leave 0..1 on purpose: only the input is clamped, not the result.
  for (auto& c : cases)
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4) << EaseName(c.ease) << " at " << c.t;
}

TEST(Easing, ShortNamesAndUnknownNames) {
  // Short names match in any letter case, with the direction before or after the curve's name. An
  // unknown or empty name gives no value rather than a default curve.
  EXPECT_EQ(ParseEase("bounceout"), Ease::OutBounce);
  EXPECT_EQ(ParseEase("BounceIn"), Ease::InBounce);
  EXPECT_EQ(ParseEase("outback"), Ease::OutBack);
  EXPECT_FALSE(ParseEase("Wobbly").has_value());
  EXPECT_FALSE(ParseEase("").has_value());
}

TEST(AnimationCurve, SmoothKeysAndExplicitTangents) {
  auto line = AnimationCurve::Linear01();
  EXPECT_NEAR(line.Evaluate(0.3f), 0.3f, 1e-6);

  auto hump = AnimationCurve::Smooth({{1, 0}, {0, 0}, {0.5f, 1}});  // out of order on purpose
  EXPECT_NEAR(hump.Evaluate(0.5f), 1, 1e-6);
  EXPECT_NEAR(hump.Evaluate(-1), 0, 1e-6);  // holds the end values outside
  EXPECT_NEAR(hump.Evaluate(2), 0, 1e-6);
  // A straight line between the keys would give 0.5 here. The loose bound leaves the exact
  // automatic tangents open.
  EXPECT_GT(hump.Evaluate(0.25f), 0.4f);

  // A key is time, value, incoming tangent, outgoing tangent. With both tangents flat the cubic
  // becomes 3t² - 2t³, which at 0.25 is 0.1875 - 0.03125 = 0.15625.
  AnimationCurve smoothStep({{0, 0, 0, 0}, {1, 1, 0, 0}});
  EXPECT_NEAR(smoothStep.Evaluate(0.25f), 0.15625f, 1e-6);

  float inf = std::numeric_limits<float>::infinity();
  // An infinite tangent marks a step: the left value holds until the next key's time is reached.
  // The checks are exact because no blending may take place; infinity put through the cubic would
  // not give a usable number.
  AnimationCurve step({{0, 2, 0, inf}, {1, 5, inf, 0}});
  EXPECT_EQ(step.Evaluate(0.99f), 2);
  EXPECT_EQ(step.Evaluate(1), 5);
}

namespace {
TweenTimer Timer(float duration, TweenStyle style = TweenStyle::Once, float delay = 0) {
  TweenTimer t;
  t.duration = duration;
  t.style = style;
  t.delay = delay;
  return t;
}
}  // namespace

TEST(TweenTimer, OnceForwardThenReverse) {
  auto t = Timer(2);
  t.Play(true);
  // A step of no time still yields a sample, so the start value can be applied on the first frame.
  auto s = t.Advance(0);
  EXPECT_TRUE(s.sample);
  EXPECT_EQ(s.factor, 0);
  EXPECT_NEAR(t.Advance(0.5f).factor, 0.25f, 1e-6);
  // 0.25 + 2/2 would be 1.25; the run stops at exactly 1 and drops the excess.
  s = t.Advance(2);
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(s.factor, 1);
  EXPECT_FALSE(t.Playing());
  EXPECT_FALSE(t.Advance(1).sample) << "a finished run does not move";

  t.Play(false);
  EXPECT_NEAR(t.Advance(0.5f).factor, 0.75f, 1e-6);
  s = t.Advance(1.5f);
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(s.factor, 0);
}

TEST(TweenTimer, ResetFollowsTheDirection) {
  auto t = Timer(1);
  t.Play(false);
  t.ResetToBeginning();
  EXPECT_EQ(t.Factor(), 1) << "the beginning of a reverse run is the end value";
  t.Play(true);
  t.ResetToBeginning();
  EXPECT_EQ(t.Factor(), 0);
  // Reset, then play the other way: the run starts at that way's beginning.
  t.Play(false);
  // Nothing has advanced since the reset, so Play moves the factor from 0 to 1. Once a step has
  // been taken, as before the next Play, the factor stays where it is.
  EXPECT_EQ(t.Factor(), 1);
  EXPECT_NEAR(t.Advance(0.25f).factor, 0.75f, 1e-6);
  t.Play(true);  // turning round mid-run keeps the factor
  EXPECT_NEAR(t.Factor(), 0.75f, 1e-6);
}

TEST(TweenTimer, DelayCountsFromEachStart) {
  auto t = Timer(1, TweenStyle::Once, 1);
  t.Play(true);
  EXPECT_FALSE(t.Advance(0).sample);
  EXPECT_FALSE(t.Advance(0.5f).sample);
  EXPECT_TRUE(t.InDelay());
  // The step that ends the delay is split: 0.5 + 0.75 = 1.25 s, and the 0.25 s left over already
  // moves the factor.
  auto s = t.Advance(0.75f);  // 0.25 s past the delay
  EXPECT_TRUE(s.sample);
  EXPECT_NEAR(s.factor, 0.25f, 1e-6);

  t.ResetToBeginning();  // the delay counts again
  EXPECT_FALSE(t.Advance(0.9f).sample);
  EXPECT_NEAR(t.Advance(0.2f).factor, 0.1f, 1e-5);
}

TEST(TweenTimer, LoopAndPingPong) {
  auto loop = Timer(1, TweenStyle::Loop);
  loop.Play(true);
  EXPECT_NEAR(loop.Advance(1.25f).factor, 0.25f, 1e-6);
  EXPECT_TRUE(loop.Playing());

  auto pp = Timer(1, TweenStyle::PingPong);
  pp.Play(true);
  // Time past the end is reflected: 1.25 becomes 2 - 1.25 = 0.75, now heading back.
  EXPECT_NEAR(pp.Advance(1.25f).factor, 0.75f, 1e-6);
  EXPECT_FALSE(pp.Forward());
  EXPECT_NEAR(pp.Advance(1.0f).factor, 0.25f, 1e-6);  // turned at 0
  EXPECT_TRUE(pp.Forward());
  EXPECT_NEAR(pp.Advance(2.0f).factor, 0.25f, 1e-5) << "two turns keep the direction";
  EXPECT_TRUE(pp.Forward());
  // A round trip takes 2 s, so 1e6 s is a whole number of them and only the 0.5 s moves the
  // factor, from 0.25 to 0.75. The tolerance is wide because floats are coarse at this size.
  EXPECT_NEAR(pp.Advance(1e6f + 0.5f).factor, 0.75f, 1e-2) << "a huge step needs no loop per turn";
}

TEST(TweenTimer, ZeroDurationAndPlayingFromTheEnd) {
  // With no duration there is no rate to divide by, so the first step must land on the end value,
  // even when that step is 0.
  auto z = Timer(0);
  z.Play(true);
  auto s = z.Advance(0);
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(s.factor, 1);

  auto t = Timer(1);
  // Unlike a factor left by ResetToBeginning, one placed with SetFactor is kept by Play, so no
  // distance remains.
  t.SetFactor(1);
  t.Play(true);
  EXPECT_TRUE(t.Advance(0).finished) << "playing forward from the end finishes at once";

  auto n = Timer(1);
  n.Play(true);
  EXPECT_EQ(n.Advance(std::nanf("")).factor, 0) << "a NaN step is no time";
}
