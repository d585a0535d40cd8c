// The world's clock and its frame tasks: fixed steps from the accumulator,
// waits under time scale 0 and 0.2, tasks ending with their owner.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

struct Waiter : Component {
  int gameDone = 0, realDone = 0, steps = 0;
  double gameEnd = -1;
  Task WaitGame(double s) {
    co_await GameSeconds(s);
    ++gameDone;
    gameEnd = world().time().GameTime();
  }
  Task WaitReal(double s) {
    co_await RealSeconds(s);
    ++realDone;
  }
  Task CountSteps() {
    for (;;) {
      co_await NextFixedStep();
      ++steps;
    }
  }
};

TEST(WorldTimeTest, FixedStepsFollowScaledTimeAndHitchesAreCapped) {
  World world;
  struct Counter : Component {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
  };
  auto* c = world.CreateObject("C")->AddComponent<Counter>();
  for (int i = 0; i < 600; ++i) world.Frame(1.f / 60);
  EXPECT_EQ(c->fixed, 600);
  world.time().SetTimeScale(0.2f);
  for (int i = 0; i < 600; ++i) world.Frame(1.f / 60);
  EXPECT_EQ(c->fixed, 720);
  world.time().SetTimeScale(1);
  world.Frame(0.5f);  // a hitch: at most 5 steps
  EXPECT_EQ(c->fixed, 725);
  EXPECT_EQ(world.time().FrameCount(), 1201);
  world.time().SetTimeScale(-1);  // refused
  EXPECT_FLOAT_EQ(world.time().TimeScale(), 1);
}

TEST(WorldTimeTest, GameWaitsStretchWithScaleAndStopAtZeroWhileRealWaitsGoOn) {
  World world;
  auto* w = world.CreateObject("W")->AddComponent<Waiter>();
  world.Frame(1.f / 60);
  world.time().SetTimeScale(0);
  w->StartTask(w->WaitGame(0.75));
  w->StartTask(w->WaitReal(0.75));
  for (int i = 0; i < 50; ++i) world.Frame(1.f / 60);
  EXPECT_EQ(w->gameDone, 0) << "time scale 0 freezes game waits";
  EXPECT_EQ(w->realDone, 1) << "real waits go on";

  world.time().SetTimeScale(0.2f);
  int frames = 0;
  while (w->gameDone == 0 && frames < 1000) {
    world.Frame(1.f / 60);
    ++frames;
  }
  EXPECT_EQ(frames, 225) << "0.75 s at scale 0.2 is 225 frames of 1/60 s";
}

TEST(WorldTimeTest, TasksEndWhenTheirObjectIsDeactivatedOrDestroyed) {
  World world;
  GameObject* o = world.CreateObject("W");
  auto* w = o->AddComponent<Waiter>();
  TaskHandle h = w->StartTask(w->CountSteps());
  for (int i = 0; i < 3; ++i) world.Frame(1.f / 60);
  // A fixed-step wait ends once a physics step has run after it began: the
  // wait begun before the first frame ends in the second frame's step.
  EXPECT_EQ(w->steps, 2);
  EXPECT_TRUE(w->TaskRunning(h));
  o->SetActive(false);
  EXPECT_FALSE(w->TaskRunning(h));
  EXPECT_FALSE(world.scheduler().Alive(h));
  o->SetActive(true);
  TaskHandle h2 = w->StartTask(w->CountSteps());
  EXPECT_TRUE(world.scheduler().Alive(h2));
  world.Destroy(o);
  EXPECT_FALSE(world.scheduler().Alive(h2)) << "tasks end at once when the object is marked";
  world.Frame(1.f / 60);
  EXPECT_EQ(world.scheduler().LiveCount(), 0u);
  // Starting a task on an inactive object is refused.
  GameObject* off = world.CreateObject("Off");
  auto* w2 = off->AddComponent<Waiter>();
  off->SetActive(false);
  EXPECT_FALSE(world.scheduler().Alive(w2->StartTask(w2->CountSteps())));
}

// A task that destroys its own object from inside itself.
struct SelfDestroyer : Component {
  bool after = false;
  Task Run() {
    co_await NextFrame();
    world().Destroy(&gameObject());
    co_await NextFrame();
    after = true;  // never reached
  }
};

TEST(WorldTimeTest, TaskDestroyingItsOwnObjectIsSafe) {
  World world;
  GameObject* o = world.CreateObject("S");
  auto* s = o->AddComponent<SelfDestroyer>();
  s->StartTask(s->Run());
  for (int i = 0; i < 4; ++i) world.Frame(1.f / 60);
  EXPECT_TRUE(world.Roots().empty());
  EXPECT_EQ(world.scheduler().LiveCount(), 0u);
}

}  // namespace
