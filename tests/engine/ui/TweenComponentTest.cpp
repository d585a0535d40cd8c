// Tween components and code-made tweens driven frame by frame.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/Tweens.h"

namespace engine::ui {
namespace {

using testing::UIScene;

// Starts a tween from its own Update hook once.
class StartsTween : public Component {
 public:
  // Cleared after the first Update, so later frames do not start the tween again.
  UITweener* tween = nullptr;
  void Update() override {
    if (tween) tween->PlayForward();
    tween = nullptr;
  }
};

// Counts "Done" messages sent to its object.
class FinishProbe : public Component {
 public:
  int done = 0;
  // Called by name through the message registered below, as a tween's onFinished entry in scene
  // data does.
  void Done() { ++done; }
};

}  // namespace
}  // namespace engine::ui

// The string is the type name by which scene data asks for this component.
TW_REGISTER_COMPONENT_AS(engine::ui::FinishProbe, "UITestFinishProbe")
TW_UI_MESSAGE(engine::ui::FinishProbe, Done)

namespace engine::ui {
namespace {

// Builds a 2 s move along x from 0 to 100, so a linear run covers 50 units a second. Without keys
// the ease alone shapes the motion.
TweenPosition* MoveTween(UIScene& s, Ease ease, AnimationCurve keys = {}) {
  GameObject* o = s.Add("Mover", {0, 0});
  auto* t = o->AddComponent<TweenPosition>();
  // An enabled tween plays along with the scene, so it is switched off until the test starts it.
  t->SetEnabled(false);
  t->from = {0, 0, 0};
  t->to = {100, 0, 0};
  t->SetDuration(2);
  t->curve = TweenCurve(ease, std::move(keys));
  return t;
}

float X(const UITweener* t) { return t->transform().LocalPosition().x; }

TEST(TweenComponent, ValuesAtGivenTimesForEachCurveForwardAndReverse) {
  struct Case {
    const char* name;
    Ease ease;
    AnimationCurve keys;
    float at[4];  // x at 0.5, 1, 1.5 and 2 s of a 2 s run from 0 to 100
  };
  // The columns are quarters of the run. Sine in at 0.5 s is 1 - cos(22.5 degrees) = 0.07612,
  // hence 7.612. Back out reaches 108.770 at half time, so positions must be able to pass beyond
  // `to`.
  const Case cases[] = {
      {"linear", Ease::Linear, {}, {25, 50, 75, 100}},
      {"sine in", Ease::EaseIn, {}, {7.612f, 29.289f, 61.732f, 100}},
      {"back out", Ease::OutBack, {}, {81.741f, 108.770f, 106.414f, 100}},
      {"bounce out", Ease::OutBounce, {}, {47.266f, 76.563f, 97.266f, 100}},
      {"keys: up and back down",
       Ease::Linear,
       AnimationCurve::Smooth({{0, 0}, {0.5f, 1}, {1, 0}}),
       {62.5f, 100, 62.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIScene s(false);
    TweenPosition* t = MoveTween(s, c.ease, c.keys);
    t->PlayForward();
    EXPECT_NEAR(X(t), c.keys.Empty() ? 0 : 0, 1e-3) << "playing samples the start at once";
    for (int i = 0; i < 4; ++i) {
      // Two frames of 0.25 s take the run from one column to the next.
      s.Frames(2, 0.25f);
      EXPECT_NEAR(X(t), c.at[i], 0.05f) << "at " << 0.5f * (i + 1) << " s";
    }
    EXPECT_FALSE(t->Enabled()) << "a finished run switches the tween off";
    // Reverse runs the same values backwards: 0.5 s back is the 1.5 s value.
    t->PlayReverse();
    s.Frames(2, 0.25f);
    EXPECT_NEAR(X(t), c.at[2], 0.05f);
    // Another 1.5 s completes the 2 s way back to the start.
    s.Frames(6, 0.25f);
    EXPECT_NEAR(X(t), 0, 0.05f);
    EXPECT_FALSE(t->IsPlaying());
  }
}

TEST(TweenComponent, ResetDelayAndFinishedCallback) {
  UIScene s(false);
  TweenPosition* t = MoveTween(s, Ease::Linear);
  int finished = 0;
  t->onFinished.Connect([&] {
    ++finished;
    // While a callback runs, Current names the tween that finished, so a handler can ask it for
    // its direction.
    EXPECT_EQ(UITweener::Current(), t);
  });
  t->PlayForward();
  s.Frames(3, 0.25f);
  // 0.75 s at 50 units a second.
  EXPECT_NEAR(X(t), 37.5f, 1e-3);

  t->SetDelay(1);
  // The reset also starts the delay afresh, and the tween goes on playing without another Play
  // call.
  t->ResetToBeginning();
  EXPECT_NEAR(X(t), 0, 1e-3) << "reset shows the start";
  s.Frames(2, 0.25f);
  EXPECT_NEAR(X(t), 0, 1e-3) << "still in the delay";
  s.Frames(4, 0.25f);  // 1.5 s: 0.5 s past the delay
  EXPECT_NEAR(X(t), 25, 1e-3);
  s.Frames(20, 0.25f);
  EXPECT_EQ(finished, 1) << "fired once, not on every frame after the end";
  EXPECT_NEAR(X(t), 100, 1e-3);

  // Reverse from the beginning: the beginning of a reverse run is the `to` end.
  t->SetDelay(0);
  t->PlayReverse();
  // The direction has to be set first, because the reset picks its end from the current direction.
  t->ResetToBeginning();
  EXPECT_NEAR(X(t), 100, 1e-3);
  s.Frames(2, 0.25f);
  EXPECT_NEAR(X(t), 75, 1e-3);
  s.Frames(10, 0.25f);
  EXPECT_EQ(finished, 2);

  // Reset first, then play forward after a reverse run: from `from` again.
  t->ResetToBeginning();
  t->PlayForward();
  EXPECT_NEAR(X(t), 0, 1e-3);
  s.Frames(2, 0.25f);
  EXPECT_NEAR(X(t), 25, 1e-3);
  EXPECT_EQ(finished, 2) << "no finish for where it stood before";
}

TEST(TweenComponent, EachKindWritesItsOwnValue) {
  UIScene s(false);
  GameObject* parent = s.Add("Parent", {100, 0});
  GameObject* o = s.Add("Widget", {0, 0}, parent);
  auto* sprite = o->AddComponent<UISprite>();
  auto* scale = o->AddComponent<TweenScale>();
  auto* alpha = o->AddComponent<TweenAlpha>();
  auto* color = o->AddComponent<TweenColor>();
  auto* turn = o->AddComponent<TweenRotation>();
  auto* move = o->AddComponent<TweenPosition>();
  // With every tween off, the values below come from the Sample calls alone. The list type is
  // spelled out because the pointers have different types.
  for (UITweener* t : std::initializer_list<UITweener*>{scale, alpha, color, turn, move})
    t->SetEnabled(false);
  scale->to = {3, 3, 3};
  alpha->to = 0;
  color->to = Color::Black();
  turn->to = {0, 0, 360};
  move->worldSpace = true;
  move->from = {0, 0, 0};
  move->to = {200, 0, 0};
  scale->Sample(0.5f);
  alpha->Sample(0.5f);
  color->Sample(0.5f);
  // The turn interpolates angles, not orientations: 0 and 360 degrees are the same orientation, so
  // blending those would not move at all. Three quarters gives 270 degrees, which AngleZ reads as
  // -90.
  turn->Sample(0.75f);
  move->Sample(0.5f);
  EXPECT_EQ(o->transform().LocalScale(), (Vec3{2, 2, 2}));
  EXPECT_NEAR(sprite->alpha, 0.5f, 1e-6);
  EXPECT_EQ(sprite->color, (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_NEAR(o->transform().LocalRotation().AngleZ(), -90, 1e-3) << "270 degrees of a full turn";
  EXPECT_NEAR(o->transform().Position().x, 100, 1e-3)
      << "a world-space position tween sets the world position";
  // World units divided by the canvas scale give canvas units, and the parent's own offset of 100
  // comes off. The quotient is large, hence the wide tolerance.
  EXPECT_NEAR(o->transform().LocalPosition().x, 100 / s.canvas->transform().LocalScale().x - 100, 0.5f);
}

TEST(TweenComponent, StartedDuringAFrameItFirstMovesInTheNext) {
  UIScene s(false);
  TweenPosition* t = MoveTween(s, Ease::Linear);
  t->gameObject().AddComponent<StartsTween>()->tween = t;
  s.Frame(0.25f);  // Update hooks run before the tweens: this frame's time is not the tween's
  EXPECT_NEAR(X(t), 0, 1e-4);
  s.Frame(0.25f);
  // One frame of 0.25 s out of 2 s is an eighth of the way.
  EXPECT_NEAR(X(t), 12.5f, 1e-4);
}

TEST(TweenComponent, CallbackSeesDirectionAndMayReplay) {
  // A panel that fades out in reverse and hides itself when that run ends.
  UIScene s(false);
  GameObject* panel = s.Add("Panel", {0, 0});
  auto* rect = panel->AddComponent<UIPanel>();
  auto* fade = panel->AddComponent<TweenAlpha>();
  fade->SetEnabled(false);
  fade->from = 0;
  fade->to = 1;
  fade->SetDuration(0.5f);
  int forwardEnds = 0;
  fade->onFinished.Connect([&] {
    // The same callback serves both directions, so it has to ask which run has just ended.
    if (!UITweener::Current()->Forward())
      panel->SetActive(false);
    else
      ++forwardEnds;
  });
  fade->PlayFromStart(true);
  // Playing from the start applies the `from` value at once, before any frame has run.
  EXPECT_EQ(rect->alpha, 0);
  // 0.75 s runs past the 0.5 s duration, and the value must stop at 1.
  s.Frames(3, 0.25f);
  EXPECT_EQ(rect->alpha, 1);
  EXPECT_EQ(forwardEnds, 1);
  // Continues from the `to` end where the forward run stopped, so one 0.25 s frame brings the
  // alpha to 0.5.
  fade->PlayReverse();
  s.Frames(1, 0.25f);
  EXPECT_NEAR(rect->alpha, 0.5f, 1e-4);
  EXPECT_TRUE(panel->ActiveSelf());
  s.Frames(1, 0.25f);
  EXPECT_FALSE(panel->ActiveSelf());
}

TEST(TweenComponent, GameTimeTweensStopAtTimeScaleZeroRealTimeOnesDoNot) {
  UIScene s(false);
  TweenPosition* real = MoveTween(s, Ease::Linear);
  TweenPosition* game = MoveTween(s, Ease::Linear);
  // The other tween keeps the default, which follows real time.
  game->ignoreTimeScale = false;
  real->PlayForward();
  game->PlayForward();
  s.world->time().SetTimeScale(0);
  s.Frames(4, 0.25f);
  EXPECT_NEAR(X(real), 50, 1e-3);
  EXPECT_NEAR(X(game), 0, 1e-3);
  s.world->time().SetTimeScale(1);
  // Half a second at normal speed gives 25, so the second spent at scale 0 is not made up.
  s.Frames(2, 0.25f);
  EXPECT_NEAR(X(game), 25, 1e-3);
}

TEST(TweenComponent, ContentTweenPlaysWithTheSceneAndSendsItsMessage) {
  UIScene s(false);
  Json node = {
      {"name", "Coin"},
      {"components",
       {{{"type", "UITestFinishProbe"}},
        {{"type", "TweenScale"},
         {"from", {0, 0, 0}},
         {"to", {2, 2, 2}},
         {"duration", 1},
         {"curve", "Linear"},
         {"style", "Once"},
         {"onFinished", {{{"method", "Done"}}}}},
        {{"type", "TweenRotation"}, {"enabled", false}, {"to", {0, 0, 360}}, {"curve", "NoSuchCurve"}}}}};
  // Must exist before the build, which is when the bad curve name is logged.
  LogCapture log;
  GameObject* coin = templates::Build(*s.world, node, &s.canvas->gameObject(), "test");
  ASSERT_NE(coin, nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "NoSuchCurve")) << "a bad curve name is one error line";
  // No Play call is needed: the enabled tween starts with the scene, and half of its 1 s run takes
  // the scale from 0 to 1.
  s.Frames(2, 0.25f);
  EXPECT_NEAR(coin->transform().LocalScale().x, 1, 1e-3);
  s.Frames(4, 0.25f);
  EXPECT_NEAR(coin->transform().LocalScale().x, 2, 1e-3);
  // The run is over after 1 s of the 1.5 s played, and the message must arrive exactly once.
  EXPECT_EQ(coin->GetComponent<FinishProbe>()->done, 1);
  EXPECT_FALSE(coin->GetComponent<TweenRotation>()->Enabled()) << "a tween left disabled waits for Play";
}

TEST(CodeTweens, LocalMoveWithLoopsAndDelayedCalls) {
  UIScene s(false);
  GameObject* strip = s.Add("Strip", {0, 0});
  int completed = 0;
  // Each loop takes 1 s, there and back. Completion is reported once after both, when the strip is
  // at 0 again.
  Tweens::LocalMove(strip->transform(), {100, 0, 0}, 1)
      .SetEase(Ease::Linear)
      .SetLoops(2, LoopType::Yoyo)
      .OnComplete([&] { ++completed; });
  s.Frames(2, 0.25f);
  EXPECT_NEAR(strip->transform().LocalPosition().x, 50, 1e-3);
  // 1.5 s in total, so the return loop is half done.
  s.Frames(4, 0.25f);
  EXPECT_NEAR(strip->transform().LocalPosition().x, 50, 1e-3) << "the second loop runs back";
  s.Frames(2, 0.25f);
  EXPECT_NEAR(strip->transform().LocalPosition().x, 0, 1e-3);
  EXPECT_EQ(completed, 1);
  s.Frames(4, 0.25f);
  EXPECT_EQ(completed, 1);

  // Delayed calls: real time by default (they run while the game is paused).
  int realCalls = 0, gameCalls = 0;
  Tweens::DelayedCall(0.5f, [&] { ++realCalls; });
  // The final false puts this call on game time, so it waits while the time scale is 0.
  Tweens::DelayedCall(
      0.5f, [&] { ++gameCalls; }, false);
  s.world->time().SetTimeScale(0);
  // 0.75 s of real time passes the 0.5 s delay, while no game time goes by.
  s.Frames(3, 0.25f);
  EXPECT_EQ(realCalls, 1);
  EXPECT_EQ(gameCalls, 0);
  s.world->time().SetTimeScale(1);
  s.Frames(2, 0.25f);
  EXPECT_EQ(gameCalls, 1);
}

TEST(CodeTweens, EndWithTheirObjectAndCanBeKilled) {
  UIScene s(false);
  GameObject* a = s.Add("A", {0, 0});
  GameObject* b = s.Add("B", {0, 0});
  int completed = 0;
  TweenHandle ha = Tweens::LocalMove(a->transform(), {10, 0, 0}, 1).OnComplete([&] { ++completed; });
  TweenHandle hb = Tweens::LocalScale(b->transform(), {3, 3, 3}, 1).OnComplete([&] { ++completed; });
  s.Frame(0.25f);
  // The object goes while its tween is still running. That tween must end without its completion
  // callback.
  s.world->Destroy(a);
  s.Frames(8, 0.25f);
  EXPECT_FALSE(ha.IsActive());
  EXPECT_EQ(completed, 1) << "only the tween whose object lives completes";
  EXPECT_EQ(b->transform().LocalScale().x, 3);

  TweenHandle hc = Tweens::LocalMove(b->transform(), {50, 0, 0}, 1);
  // The scale tween on this object has already completed, so only the new move is there to be
  // killed.
  EXPECT_EQ(Tweens::Kill(*b, TweenKind::Move, true), 1);
  EXPECT_EQ(b->transform().LocalPosition().x, 50) << "killing with completion jumps to the end";
  EXPECT_FALSE(hc.IsActive());
  // Chained calls on a handle whose tween is gone must stay harmless, so callers need not check
  // IsActive first.
  hc.SetEase(Ease::InBack).Kill();  // a stale handle does nothing
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace engine::ui
