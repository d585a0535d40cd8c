// Frame tasks in a game-shaped use: the count-down after the ragdoll comes to
// rest (three steps of 0.75 s of game time, then the end panel and 0.2 s of
// real time), cancelled when it moves again.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/engine/core/TasksTestLoop.h"

namespace {

using engine::Cat;
using engine::GameSeconds;
using engine::RealSeconds;
using engine::Task;
using engine::TaskHandle;
using engine::TaskScope;
using tasks_test::FakeLoop;
using tasks_test::TasksTest;

class RunController {
 public:
  RunController(FakeLoop* loop, std::vector<std::string>* log)
      : loop_(loop), log_(log), tasks_(loop->sched) {}

  void OnRest() {
    if (!tasks_.Owns(countDown_)) countDown_ = tasks_.Start(CountDown(), "count-down");
  }
  void OnMove() {
    if (!tasks_.Owns(countDown_)) return;
    tasks_.Stop(countDown_);
    log_->push_back(Cat("hide @", loop_->frame));
  }

 private:
  Task CountDown() {
    int counter = 3;
    co_await GameSeconds(0.75);
    while (counter > 0) {
      log_->push_back(Cat("show ", counter, " @", loop_->frame));
      counter -= 1;
      co_await GameSeconds(0.75);
    }
    log_->push_back(Cat("end panel @", loop_->frame));
    co_await RealSeconds(0.2);
    log_->push_back(Cat("complete @", loop_->frame));
  }

  FakeLoop* loop_;
  std::vector<std::string>* log_;
  TaskHandle countDown_;
  TaskScope tasks_;  // last, so it goes first
};

struct CountDownCase {
  const char* label;
  double scale;
  int moveOn;  // frame of a motion (0: none)
  int restOn;  // frame of the next rest (0: none)
  int frames;
  std::vector<std::string> log;
};

class CountDownTest : public TasksTest, public ::testing::WithParamInterface<CountDownCase> {};

TEST_P(CountDownTest, FollowsTheGameClock) {
  const CountDownCase& c = GetParam();
  FakeLoop& loop = Loop();
  loop.scale = c.scale;
  std::vector<std::string> log;
  RunController controller(&loop, &log);
  controller.OnRest();  // at rest before frame 1
  for (int f = 1; f <= c.frames; ++f) {
    loop.Frame(FakeLoop::kFrame, [&] {
      if (f == c.moveOn) controller.OnMove();
      if (f == c.restOn) controller.OnRest();
      // Resting again while counting changes nothing.
      const bool moving = c.moveOn && f >= c.moveOn && f < c.restOn;
      if (f % 20 == 0 && f <= 170 && !moving) controller.OnRest();
    });
  }
  EXPECT_EQ(log, c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, CountDownTest,
    ::testing::Values(
        CountDownCase{"Steady",
                      1.0,
                      0,
                      0,
                      250,
                      {"show 3 @45", "show 2 @90", "show 1 @135", "end panel @180", "complete @192"}},
        CountDownCase{"SlowMotion",
                      0.2,
                      0,
                      0,
                      950,
                      {"show 3 @225", "show 2 @450", "show 1 @675", "end panel @900", "complete @912"}},
        CountDownCase{"MovedAndRestedAgain",
                      1.0,
                      101,
                      111,
                      350,
                      {"show 3 @45", "show 2 @90", "hide @101", "show 3 @156", "show 2 @201", "show 1 @246",
                       "end panel @291", "complete @303"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
