// Delayed actions on a component's frame tasks.
#include "game/util/HalvekDelay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using Corvane::Delay::HalvekDelay;

namespace {

class Host : public engine::Component {};

// The world owns the host, so host_ is a plain pointer that is good only while world_ lives. Each
// test gets a new pair, so time scale and running tasks never carry over.
class DelayedActions : public ::testing::Test {
 protected:
  void SetUp() override { host_ = world_.CreateObject("Host")->AddComponent<Host>(); }
  // Runs frames of 0.1 s real time until `done` or `maxFrames`; returns the
  // number of frames run.
  int RunUntil(const bool& done, int maxFrames) {
    // The flag comes in by reference because an action sets it during Frame. It is checked before
    // each frame, so a flag already set gives 0, while a result of maxFrames can also mean the
    // action never ran.
    int frames = 0;
    while (!done && frames < maxFrames) {
      world_.Frame(0.1f);
      ++frames;
    }
    return frames;
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) world_.Frame(0.1f);
  }

  engine::World world_;
  Host* host_ = nullptr;
};

}  // namespace

TEST_F(DelayedActions, GameTimeWaitStopsWhilePausedRealTimeWaitDoesNot) {
  bool gameDone = false, realDone = false;
  world_.time().SetTimeScale(0);
  host_->StartTask(HalvekDelay::wait(2, [&] { gameDone = true; }), "game");
  host_->StartTask(HalvekDelay::waitRealTime(2, [&] { realDone = true; }), "real");

  EXPECT_EQ(RunUntil(realDone, 100), 20) << "2 s of real time at 0.1 s per frame";
  // Another 3 s of real time, longer than the 2 s delay, so a game-time wait that counted real
  // time would have fired by now.
  RunFrames(30);
  EXPECT_FALSE(gameDone) << "no game time passes at time scale 0";

  // Resumed: the game-time action runs 2 s later.
  world_.time().SetTimeScale(1);
  // A full 20 frames: the 50 paused ones counted nothing towards the delay.
  EXPECT_EQ(RunUntil(gameDone, 100), 20);
}

TEST_F(DelayedActions, SlowMotionStretchesGameTimeWaits) {
  bool done = false;
  world_.time().SetTimeScale(0.5f);
  host_->StartTask(HalvekDelay::wait(1, [&] { done = true; }), "slow");
  // Each frame adds 0.1 * 0.5 = 0.05 s of game time, and 1 / 0.05 = 20 frames.
  EXPECT_EQ(RunUntil(done, 100), 20) << "1 s of game time at half speed";
}

TEST_F(DelayedActions, NoActionEndsAtOnceWithoutWaiting) {
  std::function<void()> none;
  engine::TaskHandle a = host_->StartTask(HalvekDelay::wait(5, none), "a");
  engine::TaskHandle b = host_->StartTask(HalvekDelay::waitRealTime(5, nullptr), "b");
  engine::TaskHandle c = host_->StartTask(HalvekDelay::wait<int>(5, nullptr, 1), "c");
  engine::TaskHandle d = host_->StartTask(HalvekDelay::waitRealTime<int>(5, nullptr, 1), "d");
  // Ended inside Start: no frame has run.
  EXPECT_FALSE(host_->TaskRunning(a));
  EXPECT_FALSE(host_->TaskRunning(b));
  EXPECT_FALSE(host_->TaskRunning(c));
  EXPECT_FALSE(host_->TaskRunning(d));

  // With an action the task does wait.
  engine::TaskHandle e = host_->StartTask(HalvekDelay::wait(5, [] {}), "e");
  // The counterpart that gives the four checks above their meaning: TaskRunning does report a task
  // that is waiting.
  EXPECT_TRUE(host_->TaskRunning(e));
}

TEST_F(DelayedActions, OneArgumentFormsPassTheirArgumentOnTheirClock) {
  std::vector<std::string> got;
  auto keep = [&](std::string s) { got.push_back(s); };
  world_.time().SetTimeScale(0);
  // The arguments are temporaries: they must live in the task, not the caller.
  host_->StartTask(HalvekDelay::wait<std::string>(0.3f, keep, std::string(40, 'g')), "g");
  host_->StartTask(HalvekDelay::waitRealTime<std::string>(0.3f, keep, std::string(40, 'r')), "r");
  host_->StartTask(HalvekDelay::wait(
                       0.1f, [&](int n) { got.push_back(std::to_string(n)); }, 7),
                   "n");
  RunFrames(5);
  // 0.5 s of real time has passed, enough for the 0.3 s real-time wait, but no game time.
  EXPECT_EQ(got, (std::vector<std::string>{std::string(40, 'r')}));
  world_.time().SetTimeScale(1);
  RunFrames(5);
  // Order follows the delays, not the starts: "7" was started last but waits 0.1 s against 0.3 s.
  EXPECT_EQ(got, (std::vector<std::string>{std::string(40, 'r'), "7", std::string(40, 'g')}));
}

TEST_F(DelayedActions, ZeroDelayWaitsOneFrame) {
  bool done = false;
  world_.time().SetTimeScale(0);
  // With the scale at 0 no game time ever passes, so the single frame alone must end this wait.
  host_->StartTask(HalvekDelay::wait(0, [&] { done = true; }), "zero");
  EXPECT_FALSE(done);
  world_.Frame(0.1f);
  EXPECT_TRUE(done);
}

TEST_F(DelayedActions, EndWithoutActingWhenTheHostStops) {
  int ran = 0;
  host_->StartTask(HalvekDelay::waitRealTime(0.5f, [&] { ++ran; }), "x");
  host_->gameObject().SetActive(false);
  // 1 s of real time, twice the delay.
  RunFrames(10);

  Host* other = world_.CreateObject("Other")->AddComponent<Host>();
  other->StartTask(HalvekDelay::wait(0.5f, [&] { ++ran; }), "y");
  world_.Destroy(&other->gameObject());
  RunFrames(10);
  // Both hosts' actions add to the same counter, so either one firing shows here.
  EXPECT_EQ(ran, 0);
}
