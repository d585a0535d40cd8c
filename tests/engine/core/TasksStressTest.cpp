// Frame tasks: a randomised run over every wait kind, joins, sub-tasks,
// failures, stops through live and stale handles, and owners replaced from
// engine code and from inside task steps (including a task's own owner).
#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "tests/engine/core/TasksTestLoop.h"

namespace {

using engine::GameSeconds;
using engine::NextFixedStep;
using engine::NextFrame;
using engine::RealSeconds;
using engine::Task;
using engine::TaskHandle;
using engine::TaskResult;
using engine::TaskScope;
using engine::Until;
using tasks_test::FakeLoop;
using tasks_test::Guard;
using tasks_test::TasksTest;

// State shared by the frame callback and by all the stress tasks, which hold it by pointer. Tasks
// draw their next action from the same generator as the test body, so one extra draw anywhere
// changes the rest of the run. Top-level starts go through StartRandom, which keeps handles
// complete enough to be compared with the scopes' own counts.
struct StressWorld {
  explicit StressWorld(FakeLoop* l) : loop(l) {}
  FakeLoop* loop;
  // The seed fixes the generator's output, but uniform_int_distribution may map it differently in
  // each standard library, so the checks at the end use loose lower bounds.
  std::mt19937 rng{12345};
  std::vector<std::unique_ptr<TaskScope>> owners;
  // Only grows: dead handles stay in it as targets for later stops and joins, and an index once
  // valid stays valid.
  std::vector<TaskHandle> handles;
  bool spawning = true;
  int syncDepth = 0;
  int started = 0, finished = 0, caught = 0, failures = 0, stops = 0, replaced = 0;
  int joinResults[3] = {};  // by TaskResult

  // Returns 0 to n - 1. n must be at least 1, so callers check for an empty list first.
  int Rand(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  void StartRandom();
  void ReplaceOwner(int k) {
    // The new scope is in the slot before the old one is destroyed and stops its tasks.
    owners[k] = std::make_unique<TaskScope>(loop->sched);
    ++replaced;
  }
  void StopRandom() {
    if (handles.empty()) return;
    // A copy, so the entry in handles keeps its value and can be drawn again after the task is
    // dead.
    TaskHandle h = handles[Rand(static_cast<int>(handles.size()))];
    loop->sched.Stop(h);
    ++stops;
  }
};

// Cases 7 to 10 do not suspend, so one step can start, stop and replace several things before the
// next co_await. That is how a task comes to run on after its own stop.
Task StressTask(StressWorld* w, int depth, int steps, int knownHandles) {
  Guard guard;
  for (int k = 0; k < steps; ++k) {
    switch (w->Rand(13)) {
      case 0:
        co_await NextFrame();
        break;
      case 1:
        co_await NextFixedStep();
        break;
      case 2:
        co_await GameSeconds(w->Rand(4) * 0.01);
        break;
      case 3:
        co_await RealSeconds(w->Rand(4) * 0.01);
        break;
      case 4: {
        // With Rand(3) == 0 the predicate is already true at its first check; otherwise it needs
        // one or two more frames.
        const int until = w->loop->frame + w->Rand(3);
        const FakeLoop* loop = w->loop;
        co_await Until([loop, until] { return loop->frame >= until; });
        break;
      }
      case 5: {
        // Only tasks started before this one (never itself), mostly recent ones.
        if (knownHandles > 0) {
          const int span = std::min(knownHandles, 40);
          // With 100 known handles the span is 40 and the index runs from 99 down to 60. The
          // handle is copied because the vector may reallocate while this task waits.
          const TaskHandle target = w->handles[knownHandles - 1 - w->Rand(span)];
          const TaskResult result = co_await target;
          ++w->joinResults[static_cast<int>(result)];
        }
        break;
      }
      case 6: {
        // Limits nesting to three sub-tasks below a top-level task; at depth 3 this case does
        // nothing.
        if (depth < 3) {
          try {
            co_await StressTask(w, depth + 1, w->Rand(5), static_cast<int>(w->handles.size()));
          } catch (const std::runtime_error&) {
            ++w->caught;
          }
        }
        break;
      }
      case 7:
        w->StartRandom();
        break;
      case 8:
        w->StopRandom();
        break;  // may stop this very task
      case 9: {
        if (w->Rand(4) == 0) w->ReplaceOwner(w->Rand(static_cast<int>(w->owners.size())));  // may be its own
        break;
      }
      case 10: {
        if (w->Rand(3) == 0) throw std::runtime_error("stress");
        break;
      }
      case 11: {
        // A second guard alive across the wait: a stop here has to destroy both, or Guard::live
        // stays above zero.
        Guard scratch;
        co_await NextFrame();
        break;
      }
      default: {
        const int kind = w->Rand(2);
        if (kind == 0) co_await NextFixedStep();
        co_await GameSeconds(0);
        break;
      }
    }
  }
  // Sub-tasks count here too, although started counts top-level tasks only.
  ++w->finished;
}

void StressWorld::StartRandom() {
  // A task's first step runs inside Start and may call this again, so syncDepth bounds the
  // recursion on the stack.
  if (!spawning || syncDepth > 16 || started >= 60000) return;
  ++syncDepth;
  // The first step may replace this very slot, so owner is not used after Start.
  std::unique_ptr<TaskScope>& owner = owners[Rand(static_cast<int>(owners.size()))];
  // Taken before Start, so the task cannot pick itself: with 10 handles it may join 0 to 9, a task
  // started within its first step lands at 10, and its own handle at 11.
  const int known = static_cast<int>(handles.size());
  const TaskHandle h = owner->Start(StressTask(this, 0, 1 + Rand(8), known), "stress");
  handles.push_back(h);
  ++started;
  --syncDepth;
}

TEST_F(TasksTest, RandomisedRunEndsBalanced) {
  FakeLoop& loop = Loop();
  StressWorld w{&loop};
  loop.sched.SetErrorHook([&w](std::string_view, std::string_view) { ++w.failures; });
  for (int k = 0; k < 8; ++k) w.owners.push_back(std::make_unique<TaskScope>(loop.sched));

  const double scales[] = {1.0, 0.5, 0.0, 2.0, 0.2};
  const double frameLengths[] = {1.0 / 60.0, 1.0 / 30.0, 1.0 / 120.0, 0.1};
  for (int frame = 0; frame < 500; ++frame) {
    if (frame % 40 == 0) loop.scale = scales[w.Rand(5)];
    // From here StartRandom returns at once, and the last 100 frames let the remaining tasks run
    // down.
    if (frame == 400) w.spawning = false;
    loop.Frame(frameLengths[w.Rand(4)], [&] {
      for (int n = w.Rand(160); n > 0; --n) w.StartRandom();
      for (int n = w.Rand(4); n > 0; --n) w.StopRandom();
      if (w.Rand(10) == 0) w.ReplaceOwner(w.Rand(8));
    });
    if (frame % 50 == 0) {
      // Every live task is owned by exactly one scope; dead handles by none.
      std::size_t owned = 0;
      for (const TaskHandle& h : w.handles) {
        int owners = 0;
        for (auto& o : w.owners) owners += o->Owns(h) ? 1 : 0;
        ASSERT_EQ(owners, loop.sched.Alive(h) ? 1 : 0);
        owned += static_cast<std::size_t>(owners);
      }
      std::size_t counted = 0;
      for (auto& o : w.owners) counted += o->Count();
      ASSERT_EQ(counted, owned);
      // Not equal, because LiveCount includes sub-tasks, which no scope lists.
      ASSERT_LE(counted, loop.sched.LiveCount());
    }
  }
  // Tasks still waiting, for instance on a join, end here with their scopes; only then must both
  // counts be zero.
  w.owners.clear();
  EXPECT_EQ(loop.sched.LiveCount(), 0u);
  EXPECT_EQ(Guard::live, 0);
  // The run really exercised the paths it is meant to.
  EXPECT_GT(w.started, 5000);
  EXPECT_GT(w.finished, 1000);
  EXPECT_GT(w.caught, 10);
  EXPECT_GT(w.failures, 10);
  EXPECT_GT(w.joinResults[static_cast<int>(TaskResult::Finished)], 20);
  EXPECT_GT(w.joinResults[static_cast<int>(TaskResult::Stopped)], 20);
  EXPECT_GT(w.joinResults[static_cast<int>(TaskResult::Failed)], 5);
  EXPECT_GT(w.replaced, 50);
}

}  // namespace
