// Frame tasks: stopping, ownership and the "owner destroyed at any moment" cases.
#include <string>
#include <vector>

#include "tests/engine/core/TasksTestLoop.h"

namespace {

using engine::GameSeconds;
using engine::NextFixedStep;
using engine::NextFrame;
using engine::RealSeconds;
using engine::Scheduler;
using engine::Task;
using engine::TaskHandle;
using engine::TaskResult;
using engine::TaskScope;
using engine::Until;
using tasks_test::FakeLoop;
using tasks_test::Guard;
using tasks_test::TasksTest;

// Records its destruction in a log (RAII clean-up such as hiding a text).
struct OnExit {
  std::vector<std::string>* log;
  std::string text;
  ~OnExit() { log->push_back(text); }
};

Task Forever(std::vector<std::string>* log, std::string name) {
  OnExit exit{log, name + " exit"};
  for (;;) co_await NextFrame();
}

TEST_F(TasksTest, StoppingASuspendedTaskDestroysItsFrameAtOnce) {
  FakeLoop& loop = Loop();
  std::vector<std::string> log;
  TaskScope scope(loop.sched);
  TaskHandle a = scope.Start(Forever(&log, "a"));
  TaskHandle b = scope.Start(Forever(&log, "b"));
  TaskHandle c = scope.Start(Forever(&log, "c"));
  loop.Frames(2);
  EXPECT_EQ(scope.Count(), 3u);
  EXPECT_TRUE(scope.Owns(a));

  scope.Stop(a);
  EXPECT_EQ(log, std::vector<std::string>{"a exit"});
  EXPECT_EQ(a, TaskHandle{});
  loop.sched.Stop(b);  // through the scheduler: whatever the scope
  EXPECT_EQ(log.back(), "b exit");
  EXPECT_EQ(scope.Count(), 1u);

  TaskScope other(loop.sched);
  TaskHandle copy = c;
  other.Stop(copy);  // not its task: nothing happens, the handle is cleared
  EXPECT_EQ(copy, TaskHandle{});
  EXPECT_TRUE(loop.sched.Alive(c));
  EXPECT_FALSE(other.Owns(c));
  scope.StopAll();
  EXPECT_EQ(log.back(), "c exit");
  EXPECT_EQ(loop.sched.LiveCount(), 0u);

  {
    TaskScope dying(loop.sched);
    dying.Start(Forever(&log, "d"));
  }
  EXPECT_EQ(log.back(), "d exit");
}

Task EndsAtOnce() { co_return; }

Task WaitsLong(int* resumed) {
  co_await GameSeconds(5.0);
  ++*resumed;
}

Task JoinCount(TaskHandle target, int* resumed) {
  co_await target;
  ++*resumed;
}

TEST_F(TasksTest, StaleHandlesAreHarmlessAfterTheSlotIsReused) {
  FakeLoop& loop = Loop();
  std::vector<std::string> log;
  TaskScope scope(loop.sched);
  TaskHandle old = scope.Start(EndsAtOnce());
  EXPECT_FALSE(loop.sched.Alive(old));
  int resumed = 0;
  TaskHandle fresh = scope.Start(WaitsLong(&resumed));
  ASSERT_EQ(fresh.index, old.index);  // the slot is reused, with a new generation
  TaskHandle copy = old;
  loop.sched.Stop(copy);
  copy = old;
  scope.Stop(copy);
  EXPECT_FALSE(scope.Owns(old));
  EXPECT_TRUE(loop.sched.Alive(fresh));
  TaskHandle empty;
  loop.sched.Stop(empty);
  scope.Stop(empty);
  EXPECT_FALSE(loop.sched.Alive(empty));

  // A stopped joiner leaves its target's list: when the target ends, the task
  // that reuses the joiner's slot is not woken.
  int joined = 0;
  TaskHandle target = scope.Start(Forever(&log, "target"));
  TaskHandle joiner = scope.Start(JoinCount(target, &joined));
  const std::uint32_t joinerSlot = joiner.index;
  scope.Stop(joiner);
  int reuserResumed = 0;
  TaskHandle reuser = scope.Start(WaitsLong(&reuserResumed));
  ASSERT_EQ(reuser.index, joinerSlot);
  scope.Stop(target);
  loop.Frames(3);
  EXPECT_EQ(joined, 0);
  EXPECT_EQ(reuserResumed, 0);
  EXPECT_TRUE(loop.sched.Alive(reuser));
}

// --- a task destroying its own owner ------------------------------------

struct Owner {
  TaskScope* scope;
  bool afterDestroy = false;  // code between the destroy and the next co_await still runs
  bool pastAwait = false;     // must never be reached
};

Task DestroysOwnScope(Owner* owner, int when) {
  Guard guard;
  if (when > 0) co_await NextFrame();
  delete owner->scope;
  owner->scope = nullptr;
  owner->afterDestroy = true;
  co_await NextFrame();
  owner->pastAwait = true;
}

TEST_F(TasksTest, TaskDestroyingItsOwnScopeStopsAtItsNextAwait) {
  for (int when = 0; when < 2; ++when) {
    FakeLoop loop;
    Owner owner{new TaskScope(loop.sched)};
    TaskHandle h = owner.scope->Start(DestroysOwnScope(&owner, when));
    loop.Frames(3);
    EXPECT_TRUE(owner.afterDestroy) << when;
    EXPECT_FALSE(owner.pastAwait) << when;
    EXPECT_FALSE(loop.sched.Alive(h));
    EXPECT_EQ(loop.sched.LiveCount(), 0u);
    EXPECT_EQ(Guard::live, 0);
  }
}

// A nested step: task A starts B synchronously; B destroys A's owner.
Task DestroysStarterScope(Owner* starter, bool finishAtOnce, bool* bPastAwait) {
  Guard guard;
  delete starter->scope;
  starter->scope = nullptr;
  if (finishAtOnce) co_return;
  co_await NextFrame();
  *bPastAwait = true;
}

Task StartsDestroyer(Owner* self, TaskScope* other, bool finishAtOnce, bool* bPastAwait) {
  Guard guard;
  co_await NextFrame();
  other->Start(DestroysStarterScope(self, finishAtOnce, bPastAwait));
  self->afterDestroy = true;
  co_await GameSeconds(0);
  self->pastAwait = true;
}

TEST_F(TasksTest, NestedStartDestroyingTheStartersOwner) {
  for (bool finishAtOnce : {false, true}) {
    FakeLoop loop;
    TaskScope other(loop.sched);
    Owner a{new TaskScope(loop.sched)};
    bool bPastAwait = false;
    a.scope->Start(StartsDestroyer(&a, &other, finishAtOnce, &bPastAwait));
    loop.Frames(3);
    EXPECT_TRUE(a.afterDestroy);
    EXPECT_FALSE(a.pastAwait);
    EXPECT_EQ(bPastAwait, !finishAtOnce);  // B belongs to another scope and goes on
    EXPECT_EQ(loop.sched.LiveCount(), 0u);
  }
}

// An Until predicate destroying its own task's owner, in the check at once
// and in a later poll.
Task UntilDestroysOwner(Owner* owner, const int* frame, int destroyOn) {
  Guard guard;
  co_await Until([owner, frame, destroyOn] {
    if (*frame < destroyOn) return false;
    delete owner->scope;
    owner->scope = nullptr;
    return true;  // must not resume the stopped task
  });
  owner->pastAwait = true;
}

TEST_F(TasksTest, UntilPredicateDestroyingItsOwnOwner) {
  for (int destroyOn : {0, 2}) {
    FakeLoop loop;
    Owner owner{new TaskScope(loop.sched)};
    owner.scope->Start(UntilDestroysOwner(&owner, &loop.frame, destroyOn));
    loop.Frames(4);
    EXPECT_EQ(owner.scope, nullptr) << destroyOn;
    EXPECT_FALSE(owner.pastAwait) << destroyOn;
    EXPECT_EQ(loop.sched.LiveCount(), 0u);
  }
}

// A sub-task destroying its parent's owner: at its first step (nested inside
// the parent's co_await), or later from the scheduler loop; then ending at
// once or at its next co_await.
Task ChildDestroysParentScope(Owner* parent, bool waitFirst, bool endAtOnce, bool* childPastAwait) {
  Guard guard;
  if (waitFirst) co_await NextFrame();
  delete parent->scope;
  parent->scope = nullptr;
  if (endAtOnce) co_return;
  co_await NextFrame();
  *childPastAwait = true;
}

Task ParentOfDestroyer(Owner* self, bool waitFirst, bool endAtOnce, bool* childPastAwait) {
  Guard guard;
  co_await ChildDestroysParentScope(self, waitFirst, endAtOnce, childPastAwait);
  self->pastAwait = true;
}

TEST_F(TasksTest, ChildDestroyingItsParentsOwner) {
  for (bool waitFirst : {false, true}) {
    for (bool endAtOnce : {false, true}) {
      FakeLoop loop;
      Owner owner{new TaskScope(loop.sched)};
      bool childPastAwait = false;
      owner.scope->Start(ParentOfDestroyer(&owner, waitFirst, endAtOnce, &childPastAwait));
      loop.Frames(3);
      EXPECT_FALSE(owner.pastAwait) << waitFirst << endAtOnce;
      EXPECT_FALSE(childPastAwait) << waitFirst << endAtOnce;
      EXPECT_EQ(loop.sched.LiveCount(), 0u) << waitFirst << endAtOnce;
      EXPECT_EQ(Guard::live, 0) << waitFirst << endAtOnce;
    }
  }
}

// Stopping a parent stops its sub-task, innermost frame first.
Task Inner(std::vector<std::string>* log) {
  OnExit exit{log, "inner exit"};
  co_await GameSeconds(10.0);
  log->push_back("inner resumed");
}

Task Outer(std::vector<std::string>* log) {
  OnExit exit{log, "outer exit"};
  co_await Inner(log);
  log->push_back("outer resumed");
}

TEST_F(TasksTest, StoppingAParentStopsItsSubTaskFirst) {
  FakeLoop& loop = Loop();
  std::vector<std::string> log;
  TaskScope scope(loop.sched);
  TaskHandle h = scope.Start(Outer(&log));
  EXPECT_EQ(loop.sched.LiveCount(), 2u);
  loop.Frames(2);
  scope.Stop(h);
  EXPECT_EQ(log, (std::vector<std::string>{"inner exit", "outer exit"}));
  EXPECT_EQ(loop.sched.LiveCount(), 0u);
}

// Every kind of co_await refuses to continue a task that was stopped while it ran.
enum class Await {
  Frame,
  Fixed,
  GameZero,
  Real,
  UntilTrue,
  JoinDead,
  JoinLive,
  ChildAtOnce,
  ChildWaits,
  EmptyTask
};

Task ChildWaits(bool* ran) {
  *ran = true;
  co_await NextFrame();
}

Task StopsSelfThenAwaits(TaskScope* scope, TaskHandle* self, TaskHandle other, Await kind, bool* childRan,
                         bool* past) {
  Guard guard;
  co_await NextFrame();
  scope->GetScheduler().Stop(*self);
  EXPECT_EQ(scope->Count(), 1u);  // a stopped task leaves its scope at once, even while it runs
  switch (kind) {
    case Await::Frame:
      co_await NextFrame();
      break;
    case Await::Fixed:
      co_await NextFixedStep();
      break;
    case Await::GameZero:
      co_await GameSeconds(0);
      break;
    case Await::Real:
      co_await RealSeconds(1.0);
      break;
    case Await::UntilTrue:
      co_await Until([] { return true; });
      break;
    case Await::JoinDead:
      co_await TaskHandle{};
      break;
    case Await::JoinLive:
      co_await other;
      break;
    case Await::ChildAtOnce:
      co_await EndsAtOnce();
      break;
    case Await::ChildWaits:
      co_await ChildWaits(childRan);
      break;
    case Await::EmptyTask:
      co_await Task{};
      break;
  }
  *past = true;
}

TEST_F(TasksTest, NoAwaitContinuesAStoppedTask) {
  for (Await kind :
       {Await::Frame, Await::Fixed, Await::GameZero, Await::Real, Await::UntilTrue, Await::JoinDead,
        Await::JoinLive, Await::ChildAtOnce, Await::ChildWaits, Await::EmptyTask}) {
    FakeLoop loop;
    std::vector<std::string> log;
    TaskScope scope(loop.sched);
    TaskHandle other = scope.Start(Forever(&log, "other"));
    TaskHandle self;
    bool childRan = false, past = false;
    self = scope.Start(StopsSelfThenAwaits(&scope, &self, other, kind, &childRan, &past));
    loop.Frames(2);
    const int k = static_cast<int>(kind);
    EXPECT_FALSE(past) << k;
    EXPECT_FALSE(childRan) << k;
    EXPECT_EQ(Guard::live, 0) << k;
    EXPECT_EQ(loop.sched.LiveCount(), 1u) << k;  // only "other"
  }
}

// StopAll from a task of the same scope: the running task is only marked but
// leaves the list, so StopAll ends.
Task StopsAllOfItsScope(TaskScope* scope, bool* past) {
  Guard guard;
  co_await NextFrame();
  scope->StopAll();
  co_await NextFrame();
  *past = true;
}

TEST_F(TasksTest, StopAllFromInsideTheScopeEnds) {
  FakeLoop& loop = Loop();
  std::vector<std::string> log;
  TaskScope scope(loop.sched);
  scope.Start(Forever(&log, "a"));
  bool past = false;
  scope.Start(StopsAllOfItsScope(&scope, &past));
  scope.Start(Forever(&log, "b"));
  loop.Frames(3);
  EXPECT_FALSE(past);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(loop.sched.LiveCount(), 0u);
}

// A frame local whose destructor stops other tasks and starts many new ones:
// destruction is re-entrant and survives the slot table growing.
struct Restarter {
  TaskScope* scope;
  TaskHandle* victim;
  std::vector<std::string>* log;
  int* started;
  ~Restarter() {
    scope->Stop(*victim);
    for (int k = 0; k < 200; ++k) {
      scope->Start(Forever(log, "new"));
      ++*started;
    }
  }
};

Task WithRestarter(TaskScope* scope, TaskHandle* victim, std::vector<std::string>* log, int* started) {
  Restarter r{scope, victim, log, started};
  for (;;) co_await NextFrame();
}

TEST_F(TasksTest, FrameDestructorsMayStopAndStartTasks) {
  FakeLoop& loop = Loop();
  std::vector<std::string> log;
  int started = 0;
  TaskScope scope(loop.sched);
  TaskHandle victim = scope.Start(Forever(&log, "victim"));
  TaskHandle h = scope.Start(WithRestarter(&scope, &victim, &log, &started));
  loop.Frame();
  scope.Stop(h);
  EXPECT_EQ(log, std::vector<std::string>{"victim exit"});
  EXPECT_EQ(started, 200);
  EXPECT_EQ(scope.Count(), 200u);
  loop.Frames(2);
  scope.StopAll();
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(log.size(), 201u);
}

#ifndef NDEBUG
Task TicksFromInside(Scheduler* sched) {
  co_await NextFrame();
  sched->TickFrame(0, 0);
}

TEST_F(TasksTest, TicksFromInsideATaskOrAnotherThreadAssert) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        FakeLoop loop;
        TaskScope scope(loop.sched);
        scope.Start(TicksFromInside(&loop.sched));
        loop.Frame();
      },
      "inside a task");
  EXPECT_DEATH(
      {
        Scheduler sched;
        std::thread([&] { sched.TickFrame(0, 0); }).join();
      },
      "main-thread only");
}
#endif

}  // namespace
