// Frame tasks: failures, sub-tasks, joins and Hold().
#include <coroutine>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "tests/engine/core/TasksTestLoop.h"

namespace {

using engine::GameSeconds;
using engine::Hold;
using engine::NextFrame;
using engine::Scheduler;
using engine::Task;
using engine::TaskHandle;
using engine::TaskResult;
using engine::TaskScope;
using engine::Until;
using tasks_test::FakeLoop;
using tasks_test::Guard;
using tasks_test::TasksTest;

// Inside a task only the engine's awaitables, Task rvalues (sub-tasks) and
// handles (joins) can be awaited; foreign awaitables do not compile.
template <class T>
constexpr bool kAwaitable = requires(engine::detail::TaskPromise& p, T&& t) {
  // Forwarding keeps the value category, so Task stands for an rvalue and Task& for a named
  // variable.
  p.await_transform(std::forward<T>(t));
};
static_assert(kAwaitable<decltype(NextFrame())>);
static_assert(kAwaitable<decltype(GameSeconds(1.0))>);
static_assert(kAwaitable<Task>);
static_assert(kAwaitable<TaskHandle&>);
// Once a promise has await_transform, each co_await operand in the body passes through it, so a
// type without a matching overload is rejected.
static_assert(!kAwaitable<std::suspend_always>);
static_assert(!kAwaitable<Task&>);  // a named task must be moved in

using Reports = std::vector<std::pair<std::string, std::string>>;

// Stores the pointer in the hook, so reports must outlive any task that can still fail. The views
// are copied into strings because they need not stay valid after the call.
void CollectReports(Scheduler& sched, Reports* reports) {
  sched.SetErrorHook([reports](std::string_view name, std::string_view what) {
    reports->emplace_back(std::string(name), std::string(what));
  });
}

// With frames == 0 it throws in its first step, inside Start or inside the parent's co_await. The
// text is taken by value so that it lives in the coroutine frame across the waits.
Task ThrowsAfter(int frames, std::string what) {
  Guard guard;
  for (int k = 0; k < frames; ++k) co_await NextFrame();
  throw std::runtime_error(what);
}

// Writes only when the join resumes, so callers preset the result to a value other than the one
// they expect.
Task Record(TaskHandle target, TaskResult* result) { *result = co_await target; }

Task Forever() {
  for (;;) co_await NextFrame();
}

TEST_F(TasksTest, TopLevelFailureIsReportedAndJoinersSeeFailed) {
  FakeLoop& loop = Loop();
  Reports reports;
  CollectReports(loop.sched, &reports);
  TaskScope scope(loop.sched);

  // The exception does not leave Start: it goes to the hook, and the caller gets the handle of a
  // task that is already dead.
  TaskHandle early = scope.Start(ThrowsAfter(0, "early"), "early-task");  // throws inside Start
  EXPECT_EQ(reports, (Reports{{"early-task", "early"}}));
  EXPECT_FALSE(loop.sched.Alive(early));

  TaskHandle late = scope.Start(ThrowsAfter(1, "late"), "late-task");
  TaskResult lateResult = TaskResult::Stopped, earlyResult = TaskResult::Stopped;
  scope.Start(Record(late, &lateResult));
  scope.Start(Record(early, &earlyResult));  // already dead: returns at once with its outcome
  EXPECT_EQ(earlyResult, TaskResult::Failed);
  TaskHandle other = scope.Start(Forever());
  loop.Frames(2);
  EXPECT_EQ(reports, (Reports{{"early-task", "early"}, {"late-task", "late"}}));
  EXPECT_EQ(lateResult, TaskResult::Failed);
  EXPECT_TRUE(loop.sched.Alive(other));  // the others go on

  // A join on a task that already finished reads Finished, also after the
  // joiner itself took over the freed slot.
  TaskResult finished = TaskResult::Stopped;
  TaskHandle ended;
  {
    Task t = []() -> Task { co_return; }();  // no captures: nothing dangles
    ended = scope.Start(std::move(t));
  }
  scope.Start(Record(ended, &finished));
  EXPECT_EQ(finished, TaskResult::Finished);
}

TEST_F(TasksTest, DefaultReportGoesToTheErrorLog) {
  FakeLoop& loop = Loop();
  // Must exist before the first Start, since "fuse" fails inside that call.
  engine::LogCapture capture;
  TaskScope scope(loop.sched);
  scope.Start(ThrowsAfter(0, "boom"), "fuse");
  scope.Start(
      []() -> Task {
        co_await NextFrame();
        throw 42;
      }(),
      "odd");
  loop.Frame();
  EXPECT_TRUE(capture.Has(engine::LogLevel::Error, "Task 'fuse' failed: boom"));
  EXPECT_TRUE(capture.Has(engine::LogLevel::Error, "Task 'odd' failed: unknown exception"));
  EXPECT_EQ(capture.Count(engine::LogLevel::Error), 2);
}

Task OneFrame() { co_await NextFrame(); }

// Takes the failure either nested in its own co_await (childFrames == 0) or later from the
// scheduler loop, then goes on waiting to show that the task is still usable after the catch.
Task Catches(int childFrames, std::string* seen) {
  try {
    co_await ThrowsAfter(childFrames, "child");
  } catch (const std::runtime_error& e) {
    *seen = e.what();
  }
  co_await NextFrame();
  co_await OneFrame();  // a sub-task that ends well: the caught failure is not rethrown
  *seen += "+after";
}

// Neither this task nor Grandparent has a try block, so the exception climbs through two parents
// before it is reported.
Task Rethrows() { co_await ThrowsAfter(1, "deep"); }
Task Grandparent() {
  Guard guard;
  co_await Rethrows();
}

TEST_F(TasksTest, SubTaskExceptionsAreRethrownInTheParent) {
  FakeLoop& loop = Loop();
  Reports reports;
  CollectReports(loop.sched, &reports);
  TaskScope scope(loop.sched);
  std::string atOnce, later;
  scope.Start(Catches(0, &atOnce), "catches-at-once");
  scope.Start(Catches(2, &later), "catches-later");
  TaskResult result = TaskResult::Stopped;
  TaskHandle grand = scope.Start(Grandparent(), "grandparent");
  scope.Start(Record(grand, &result));
  // Four frames are just enough for "catches-later": the child throws in frame 2, NextFrame ends
  // in frame 3 and OneFrame in frame 4.
  loop.Frames(4);
  EXPECT_EQ(atOnce, "child+after");
  EXPECT_EQ(later, "child+after");
  EXPECT_EQ(reports, (Reports{{"grandparent", "deep"}}));  // once, under the top-level name
  EXPECT_EQ(result, TaskResult::Failed);
  EXPECT_EQ(loop.sched.LiveCount(), 0u);
}

// A raw pointer, so that the sub-task can delete the scope in the middle of its own step.
struct TaskOwner {
  TaskScope* scope;
};

// Deleting the scope stops the parent while this child is still running, so the parent can no
// longer catch the exception. It must reach the error hook instead of being lost. Without
// waitFirst this all happens inside the scope's own Start call.
Task ThrowsAfterDestroyingParentScope(TaskOwner* owner, bool waitFirst) {
  Guard guard;
  if (waitFirst) co_await NextFrame();
  delete owner->scope;
  owner->scope = nullptr;
  throw std::runtime_error("late");
}

Task ParentOfThrower(TaskOwner* owner, bool waitFirst, bool* past) {
  co_await ThrowsAfterDestroyingParentScope(owner, waitFirst);
  *past = true;
}

TEST_F(TasksTest, ChildFailureDuringTheParentsStopIsReported) {
  for (bool waitFirst : {false, true}) {
    FakeLoop loop;
    Reports reports;
    CollectReports(loop.sched, &reports);
    TaskOwner owner{new TaskScope(loop.sched)};
    bool past = false;
    owner.scope->Start(ParentOfThrower(&owner, waitFirst, &past), "parent");
    loop.Frames(2);
    // The sub-task has no name of its own, so the report carries the one given to the top-level
    // task.
    EXPECT_EQ(reports, (Reports{{"parent", "late"}})) << waitFirst;
    EXPECT_FALSE(past);
    EXPECT_EQ(loop.sched.LiveCount(), 0u);
  }
}

TEST_F(TasksTest, ThrowingUntilPredicateFailsItsTask) {
  FakeLoop& loop = Loop();
  Reports reports;
  CollectReports(loop.sched, &reports);
  TaskScope scope(loop.sched);
  const int* frame = &loop.frame;
  // The frame pointer is passed as a parameter because parameters are copied into the coroutine
  // frame, while a capture would die with the temporary lambda.
  TaskHandle h = scope.Start(
      [](const int* f) -> Task {
        Guard guard;
        co_await Until([f] {
          // False at the first check and in frame 1, so the throw comes from a later poll in frame
          // 2, not from inside Start.
          if (*f >= 2) throw std::runtime_error("bad predicate");
          return false;
        });
      }(frame),
      "poller");
  // Preset to Finished, so Failed can only come from the join.
  TaskResult result = TaskResult::Finished;
  scope.Start(Record(h, &result));
  loop.Frames(3);
  EXPECT_EQ(reports, (Reports{{"poller", "bad predicate"}}));
  EXPECT_EQ(result, TaskResult::Failed);
  EXPECT_EQ(loop.sched.LiveCount(), 0u);
}

// Many sub-tasks that end at once: the parent continues without nesting, so
// the stack does not grow (symmetric transfer is no tail call at -O0/ASan).
Task Nothing() { co_return; }
Task ManyChildren(int n, int* done) {
  for (int k = 0; k < n; ++k) {
    co_await Nothing();
    ++*done;
  }
}

TEST_F(TasksTest, ManyImmediateSubTasksDoNotGrowTheStack) {
  FakeLoop& loop = Loop();
  TaskScope scope(loop.sched);
  int done = 0;
  // No child suspends, so all 300000 run inside this call and done is complete without a single
  // frame.
  scope.Start(ManyChildren(300000, &done));
  EXPECT_EQ(done, 300000);
  EXPECT_EQ(loop.sched.LiveCount(), 0u);
}

TEST_F(TasksTest, HoldKeepsTheLambdasCapturesAlive) {
  FakeLoop& loop = Loop();
  std::vector<std::string> log;
  TaskScope scope(loop.sched);
  {
    std::string text(64, 'x');
    // The closure is a temporary and text leaves its block before the first frame, so the later
    // reads work only because Hold keeps the closure with its copies. log is captured by
    // reference, which is fine as it is declared before the scope and outlives the task.
    scope.Start(Hold([text, guard = Guard(), &log]() -> Task {
                  co_await NextFrame();
                  log.push_back(text.substr(0, 3));
                  // 0.05 s is three frames of 1/60 s, so the second entry comes within the five
                  // frames run below.
                  co_await GameSeconds(0.05);
                  log.push_back(std::to_string(text.size()));
                }),
                "held");
    TaskHandle stopped = scope.Start(Hold([guard = Guard(), &log]() -> Task {
      co_await NextFrame();
      log.push_back("never");
    }));
    // One guard for each held closure; the temporaries they were moved from no longer count.
    EXPECT_EQ(Guard::live, 2);
    scope.Stop(stopped);
    EXPECT_EQ(Guard::live, 1);  // the closure died with the frame
  }
  loop.Frames(5);
  EXPECT_EQ(log, (std::vector<std::string>{"xxx", "64"}));
  // The first closure went when its task finished, without any stop.
  EXPECT_EQ(Guard::live, 0);
}

}  // namespace
