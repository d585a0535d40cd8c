// Frame tasks: what each wait waits for, and the order of resumes in a tick.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/core/TasksTestLoop.h"

namespace {

using engine::GameSeconds;
using engine::NextFixedStep;
using engine::NextFrame;
using engine::RealSeconds;
using engine::Task;
using engine::TaskHandle;
using engine::TaskScope;
using engine::Until;
using tasks_test::FakeLoop;
using tasks_test::TasksTest;

enum class Clock { Game, Real };

Task WaitOnce(Clock clock, double seconds, const FakeLoop* loop, int* doneAt) {
  if (clock == Clock::Game) {
    co_await GameSeconds(seconds);
  } else {
    co_await RealSeconds(seconds);
  }
  *doneAt = loop->frame;
}

struct TimedCase {
  const char* label;
  double scale;
  Clock clock;
  double seconds;
  int frames;  // frame on which the wait ends (started before frame 1)
};

class TimedWaitTest : public TasksTest, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(TimedWaitTest, EndsOnTheFirstFrameAtOrPastTheDeadline) {
  const TimedCase& c = GetParam();
  FakeLoop& loop = Loop();
  loop.scale = c.scale;
  TaskScope scope(loop.sched);
  int doneAt = 0;
  scope.Start(WaitOnce(c.clock, c.seconds, &loop, &doneAt));
  while (doneAt == 0 && loop.frame < 2000) loop.Frame();
  EXPECT_EQ(doneAt, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Tasks, TimedWaitTest,
                         ::testing::Values(TimedCase{"Game075", 1.0, Clock::Game, 0.75, 45},
                                           TimedCase{"SlowMotion", 0.2, Clock::Game, 0.75, 225},
                                           TimedCase{"VerySlow", 0.01, Clock::Game, 1.0 / 15.0, 400},
                                           TimedCase{"RealIgnoresScale", 0.2, Clock::Real, 0.75, 45},
                                           TimedCase{"RealWhilePaused", 0.0, Clock::Real, 0.28, 17},
                                           TimedCase{"GameZeroPaused", 0.0, Clock::Game, 0.0, 1},
                                           TimedCase{"RealZeroPaused", 0.0, Clock::Real, 0.0, 1},
                                           TimedCase{"Negative", 1.0, Clock::Game, -2.0, 1},
                                           TimedCase{"NaN", 1.0, Clock::Game,
                                                     std::numeric_limits<double>::quiet_NaN(), 1},
                                           TimedCase{"Tiny", 1.0, Clock::Game, 1e-9, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TasksTest, ManyTimersEachEndOnTheirOwnFrame) {
  FakeLoop& loop = Loop();
  TaskScope scope(loop.sched);
  const double seconds[] = {0.5, 0.1, 1.0, 0.2, 0.05, 0.75, 0.3};
  int doneAt[7] = {};
  for (int k = 0; k < 7; ++k) scope.Start(WaitOnce(Clock::Game, seconds[k], &loop, &doneAt[k]));
  loop.Frames(70);
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(doneAt[k], static_cast<int>(std::lround(seconds[k] * 60))) << seconds[k];
}

TEST_F(TasksTest, GameWaitFreezesAtScaleZeroAndGoesOnAfterwards) {
  FakeLoop& loop = Loop();
  TaskScope scope(loop.sched);
  int gameDone = 0, realDone = 0;
  loop.Frames(6);  // 0.1 s in
  scope.Start(WaitOnce(Clock::Game, 0.5, &loop, &gameDone));
  scope.Start(WaitOnce(Clock::Real, 0.5, &loop, &realDone));
  loop.scale = 0.0;
  loop.Frames(600);
  EXPECT_EQ(gameDone, 0);
  EXPECT_EQ(realDone, 36);  // 30 frames after frame 6
  loop.scale = 1.0;
  loop.Frames(30);
  EXPECT_EQ(gameDone, 636);
}

// A deadline counts from the time of the frame in which the wait began, also
// when it begins inside a fixed step.
Task FixedThenWait(const FakeLoop* loop, int* startedAt, int* doneAt) {
  co_await NextFixedStep();
  *startedAt = loop->frame;
  co_await GameSeconds(0.5);
  *doneAt = loop->frame;
}

TEST_F(TasksTest, WaitBegunInFixedStepCountsFromThatFramesTime) {
  FakeLoop& loop = Loop();
  TaskScope scope(loop.sched);
  int startedAt = 0, doneAt = 0;
  scope.Start(FixedThenWait(&loop, &startedAt, &doneAt));
  loop.Frames(60);
  EXPECT_EQ(startedAt, 2);
  EXPECT_EQ(doneAt, startedAt + 30);
}

Task CountResumes(int kind, int* count) {
  for (;;) {
    switch (kind) {
      case 0:
        co_await NextFrame();
        break;
      case 1:
        co_await GameSeconds(0);
        break;
      case 2:
        co_await RealSeconds(0);
        break;
      case 3:
        co_await GameSeconds(1e-7);
        break;  // inside the tolerance
      default:
        co_await NextFixedStep();
        break;
    }
    ++*count;
  }
}

TEST_F(TasksTest, ZeroWaitsTakeExactlyOneFrameAtAnyScale) {
  FakeLoop& loop = Loop();
  TaskScope scope(loop.sched);
  int counts[4] = {};
  for (int kind = 0; kind < 4; ++kind) scope.Start(CountResumes(kind, &counts[kind]));
  loop.Frames(10);
  loop.scale = 0.0;
  loop.Frames(10);
  loop.Frames(5, 0.25);  // long frames do not resume twice either
  for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(counts[kind], 25) << "kind " << kind;
}

TEST_F(TasksTest, WaitBegunDuringAFrameEndsOnTheNextFrameNotTheSameOne) {
  FakeLoop& loop = Loop();
  TaskScope scope(loop.sched);
  loop.Frames(3);
  int frames = 0, tiny = 0, fixed = 0;
  loop.Frame(FakeLoop::kFrame, [&] {  // started from an Update hook of frame 4
    scope.Start(CountResumes(0, &frames));
    scope.Start(CountResumes(3, &tiny));
    scope.Start(CountResumes(4, &fixed));
  });
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(tiny, 0);
  EXPECT_EQ(fixed, 0);
  loop.Frame();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(tiny, 1);
  // Work done before the wait is integrated by frame 5's physics step, so the
  // fixed-step wait ends at the step after that one.
  EXPECT_EQ(fixed, 0);
  loop.Frame();
  EXPECT_EQ(fixed, 1);
}

TEST_F(TasksTest, FixedStepWaitsFollowTheFixedStepsNotTheFrames) {
  FakeLoop& loop = Loop();
  TaskScope scope(loop.sched);
  int frames = 0, fixed = 0;
  scope.Start(CountResumes(0, &frames));
  scope.Start(CountResumes(4, &fixed));
  loop.Frames(10);  // one step per frame
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(fixed, 9);          // the first step after the start is the one that integrates it
  loop.Frames(10, 2.0 / 60.0);  // two steps per frame
  EXPECT_EQ(frames, 20);
  EXPECT_EQ(fixed, 29);
  loop.scale = 0.0;  // no fixed steps at all
  loop.Frames(10);
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(fixed, 29);
}

// A push of N steps: every force must fall into its own physics step, also
// the first one, whether the task starts in an Update hook or in a fixed step.
Task Push(const FakeLoop* loop, std::vector<int>* pushedBefore, int steps) {
  for (int k = 0; k < steps; ++k) {
    pushedBefore->push_back(loop->physicsDone);  // integrated by the next physics step
    co_await NextFixedStep();
  }
}

Task StartPushFromFixedStep(TaskScope* scope, const FakeLoop* loop, std::vector<int>* pushedBefore) {
  co_await NextFixedStep();
  scope->Start(Push(loop, pushedBefore, 10));
}

TEST_F(TasksTest, FixedStepLoopPushesOncePerPhysicsStep) {
  for (int from = 0; from < 2; ++from) {
    FakeLoop loop;
    std::vector<int> pushes;
    {
      TaskScope scope(loop.sched);
      loop.Frames(2);
      if (from == 0) {
        loop.Frame(FakeLoop::kFrame, [&] { scope.Start(Push(&loop, &pushes, 10)); });
      } else {
        scope.Start(StartPushFromFixedStep(&scope, &loop, &pushes));
      }
      loop.Frames(20, 1.5 / 60.0);  // uneven: one or two steps per frame
    }
    ASSERT_EQ(pushes.size(), 10u) << "from " << from;
    for (std::size_t k = 1; k < pushes.size(); ++k) {
      EXPECT_EQ(pushes[k], pushes[k - 1] + 1) << "from " << from << " push " << k;
    }
  }
}

Task WaitUntilFlag(const bool* flag, int* polls, const FakeLoop* loop, int* doneAt) {
  co_await Until([flag, polls] {
    ++*polls;
    return *flag;
  });
  *doneAt = loop->frame;
}

TEST_F(TasksTest, UntilChecksAtOnceThenOncePerFrame) {
  FakeLoop& loop = Loop();
  TaskScope scope(loop.sched);
  bool yes = true, later = false;
  int polls1 = 0, polls2 = 0, done1 = -1, done2 = -1;
  scope.Start(WaitUntilFlag(&yes, &polls1, &loop, &done1));
  EXPECT_EQ(done1, 0);  // already true: no delay, not even a frame
  EXPECT_EQ(polls1, 1);
  scope.Start(WaitUntilFlag(&later, &polls2, &loop, &done2));
  loop.Frames(5, 3.0 / 60.0);  // several fixed steps per frame: still one poll per frame
  EXPECT_EQ(polls2, 6);
  later = true;
  loop.Frame();
  EXPECT_EQ(done2, 6);
  EXPECT_EQ(polls2, 7);
}

// Stopped waits are dropped lazily; the queues that may sit untouched for long
// (fixed steps and game timers at time scale 0, long real timers) are
// compacted, and the live waits in them must survive that.
Task CountAfterWait(Clock clock, double seconds, int* count) {
  if (clock == Clock::Game) {
    co_await GameSeconds(seconds);
  } else {
    co_await RealSeconds(seconds);
  }
  ++*count;
}

TEST_F(TasksTest, ManyStoppedWaitsLeaveTheLiveOnesIntact) {
  FakeLoop& loop = Loop();
  loop.scale = 0.0;
  TaskScope scope(loop.sched);
  int fixedDone = 0, gameDone = 0, realDone = 0;
  std::vector<TaskHandle> doomed;
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 20; ++k) {
      scope.Start(CountResumes(4, &fixedDone));
      scope.Start(CountAfterWait(Clock::Game, 0.5, &gameDone));
      scope.Start(CountAfterWait(Clock::Real, 0.5, &realDone));
    }
    for (int k = 0; k < 100; ++k) {
      doomed.push_back(scope.Start(CountResumes(4, &fixedDone)));
      doomed.push_back(scope.Start(CountAfterWait(Clock::Game, 0.1, &gameDone)));
      doomed.push_back(scope.Start(CountAfterWait(Clock::Real, 0.1, &realDone)));
    }
    for (TaskHandle& h : doomed) scope.Stop(h);
    loop.Frame();
  }
  EXPECT_EQ(fixedDone, 0);
  loop.scale = 1.0;
  loop.Frames(31);
  EXPECT_EQ(fixedDone, 60 * 30);  // 60 loops, each resumed from the second step on
  EXPECT_EQ(gameDone, 60);
  EXPECT_EQ(realDone, 60);
}

// ------------------------------------------------------------ resume order

Task LogAfter(int kind, double seconds, const bool* flag, std::vector<std::string>* log, std::string name) {
  switch (kind) {
    case 0:
      co_await NextFrame();
      break;
    case 1:
      co_await GameSeconds(seconds);
      break;
    case 2:
      co_await RealSeconds(seconds);
      break;
    default:
      co_await Until([flag] { return *flag; });
      break;
  }
  log->push_back(name);
}

TEST_F(TasksTest, TasksReadyInOneTickResumeInTheOrderTheyBeganWaiting) {
  FakeLoop& loop = Loop();
  TaskScope scope(loop.sched);
  std::vector<std::string> log;
  bool flag = false;
  // Later deadlines first: wait order, not deadline order, decides.
  scope.Start(LogAfter(1, 0.09, &flag, &log, "game-late"));
  scope.Start(LogAfter(0, 0, &flag, &log, "frame-1"));
  scope.Start(LogAfter(3, 0, &flag, &log, "until"));
  scope.Start(LogAfter(2, 0.08, &flag, &log, "real"));
  scope.Start(LogAfter(1, 0.01, &flag, &log, "game-early"));
  scope.Start(LogAfter(0, 0, &flag, &log, "frame-2"));
  flag = true;
  loop.Frame(0.1);
  EXPECT_EQ(log,
            (std::vector<std::string>{"game-late", "frame-1", "until", "real", "game-early", "frame-2"}));
}

// A condition keeps its turn while it is polled frame after frame, ahead of
// conditions that began waiting later (also those begun inside a tick).
Task UntilThenStartUntil(TaskScope* scope, const bool* flag, std::vector<std::string>* log) {
  co_await NextFrame();
  scope->Start(LogAfter(3, 0, flag, log, "until-late"));
}

TEST_F(TasksTest, PolledConditionsKeepTheirTurn) {
  FakeLoop& loop = Loop();
  TaskScope scope(loop.sched);
  std::vector<std::string> log;
  bool flag = false;
  // The starter resumes before the early condition's first poll in frame 1.
  scope.Start(UntilThenStartUntil(&scope, &flag, &log));
  scope.Start(LogAfter(3, 0, &flag, &log, "until-early"));
  loop.Frames(3);
  flag = true;
  loop.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"until-early", "until-late"}));
}

Task LogThenEnd(std::vector<std::string>* log, std::string name) {
  co_await NextFrame();
  log->push_back(name);
}

Task JoinAndLog(TaskHandle target, std::vector<std::string>* log, std::string name) {
  const engine::TaskResult result = co_await target;
  log->push_back(name + (result == engine::TaskResult::Finished ? ":finished" : ":stopped"));
}

Task ParentOf(std::vector<std::string>* log) {
  co_await LogThenEnd(log, "child");
  log->push_back("parent");
}

TEST_F(TasksTest, JoinersAndParentsResumeRightAfterTheTaskTheyWaitFor) {
  FakeLoop& loop = Loop();
  TaskScope scope(loop.sched);
  std::vector<std::string> log;
  scope.Start(LogThenEnd(&log, "a"));
  TaskHandle target = scope.Start(LogThenEnd(&log, "target"));
  scope.Start(ParentOf(&log));
  scope.Start(LogThenEnd(&log, "b"));
  scope.Start(JoinAndLog(target, &log, "joiner"));
  loop.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "target", "joiner:finished", "child", "parent", "b"}));
}

TEST_F(TasksTest, JoinerWokenOutsideATickResumesFirstInTheNextTick) {
  FakeLoop& loop = Loop();
  loop.scale = 0.0;  // no fixed steps: the next tick is the frame tick
  TaskScope scope(loop.sched);
  std::vector<std::string> log;
  scope.Start(LogThenEnd(&log, "a"));
  TaskHandle target = scope.Start(LogAfter(1, 100.0, nullptr, &log, "target"));
  scope.Start(JoinAndLog(target, &log, "joiner"));
  loop.sched.Stop(target);   // engine code, e.g. a contact callback
  EXPECT_TRUE(log.empty());  // engine code never runs task code synchronously
  loop.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"joiner:stopped", "a"}));
}

}  // namespace
