// Frame-task costs: resume of a suspended task (goal < 100 ns), start up to the
// first suspension (goal < 300 ns), timed-wait resume, and the other basic
// operations. "per_*" counters are seconds per operation (printed with an SI
// prefix, e.g. 13.1n = 13.1 ns).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Tasks.h"

namespace {

using engine::GameSeconds;
using engine::NextFixedStep;
using engine::NextFrame;
using engine::Scheduler;
using engine::Task;
using engine::TaskHandle;
using engine::TaskScope;
using engine::Until;

constexpr double kDt = 1.0 / 60.0;

benchmark::Counter PerOp(double ops) {
  return benchmark::Counter(ops, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

Task FrameLoop() {
  for (;;) co_await NextFrame();
}
Task FixedLoop() {
  for (;;) co_await NextFixedStep();
}
Task TimerLoop(double seconds) {
  for (;;) co_await GameSeconds(seconds);
}
Task WaitOneFrame() { co_await NextFrame(); }
Task Empty() { co_return; }
Task Nothing() { co_return; }
Task ManyChildren(int perFrame) {
  for (;;) {
    for (int k = 0; k < perFrame; ++k) co_await Nothing();
    co_await NextFrame();
  }
}
Task Polls(const bool* flag) {
  co_await Until([flag] { return *flag; });
}

void BM_ResumeNextFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scheduler sched;
  {
    TaskScope scope(sched);
    for (int k = 0; k < n; ++k) scope.Start(FrameLoop());
    double t = 0;
    for (auto _ : state) {
      t += kDt;
      sched.SetNow(t, t);
      sched.TickFrame(t, t);
    }
    state.counters["per_resume"] = PerOp(static_cast<double>(state.iterations()) * n);
  }
}
BENCHMARK(BM_ResumeNextFrame)->Arg(1)->Arg(100)->Arg(10000)->Arg(100000);

void BM_ResumeFixedStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scheduler sched;
  {
    TaskScope scope(sched);
    for (int k = 0; k < n; ++k) scope.Start(FixedLoop());
    for (auto _ : state) sched.TickFixed();
    state.counters["per_resume"] = PerOp(static_cast<double>(state.iterations()) * n);
  }
}
BENCHMARK(BM_ResumeFixedStep)->Arg(100)->Arg(10000);

// Every task waits one frame's worth of game seconds, so all timers expire on
// every frame: heap pop, sort into wait order, resume, heap push.
void BM_ResumeGameSeconds(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scheduler sched;
  {
    TaskScope scope(sched);
    for (int k = 0; k < n; ++k) scope.Start(TimerLoop(kDt));
    double t = 0;
    for (auto _ : state) {
      t += kDt;
      sched.SetNow(t, t);
      sched.TickFrame(t, t);
    }
    state.counters["per_resume"] = PerOp(static_cast<double>(state.iterations()) * n);
  }
}
BENCHMARK(BM_ResumeGameSeconds)->Arg(100)->Arg(10000)->Arg(100000);

// Timed waits that expire while many other timers stay pending.
void BM_ResumeGameSecondsAmongPending(benchmark::State& state) {
  const int pending = static_cast<int>(state.range(0));
  Scheduler sched;
  {
    TaskScope scope(sched);
    for (int k = 0; k < pending; ++k) scope.Start(TimerLoop(1e9));
    for (int k = 0; k < 100; ++k) scope.Start(TimerLoop(kDt));
    double t = 0;
    for (auto _ : state) {
      t += kDt;
      sched.SetNow(t, t);
      sched.TickFrame(t, t);
    }
    state.counters["per_resume"] = PerOp(static_cast<double>(state.iterations()) * 100);
  }
}
BENCHMARK(BM_ResumeGameSecondsAmongPending)->Arg(1000)->Arg(100000);

void BM_UntilPoll(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scheduler sched;
  bool flag = false;
  {
    TaskScope scope(sched);
    for (int k = 0; k < n; ++k) scope.Start(Polls(&flag));
    double t = 0;
    for (auto _ : state) {
      t += kDt;
      sched.SetNow(t, t);
      sched.TickFrame(t, t);
    }
    state.counters["per_poll"] = PerOp(static_cast<double>(state.iterations()) * n);
  }
}
BENCHMARK(BM_UntilPoll)->Arg(100)->Arg(10000);

// Start: frame allocation, slot, scope link and the run up to the first wait.
// The started tasks are stopped outside the timed part every 4096 starts.
void BM_StartToFirstSuspension(benchmark::State& state) {
  Scheduler sched;
  TaskScope scope(sched);
  int batch = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scope.Start(WaitOneFrame()));
    if (++batch == 4096) {
      state.PauseTiming();
      scope.StopAll();
      batch = 0;
      state.ResumeTiming();
    }
  }
  scope.StopAll();
}
BENCHMARK(BM_StartToFirstSuspension);

void BM_StartRunEnd(benchmark::State& state) {
  Scheduler sched;
  TaskScope scope(sched);
  for (auto _ : state) benchmark::DoNotOptimize(scope.Start(Empty()));
}
BENCHMARK(BM_StartRunEnd);

// Stop of a waiting task: its frame is destroyed at once.
void BM_StopWaiting(benchmark::State& state) {
  Scheduler sched;
  TaskScope scope(sched);
  std::vector<TaskHandle> handles(4096);
  std::size_t next = handles.size();
  for (auto _ : state) {
    if (next == handles.size()) {
      state.PauseTiming();
      for (TaskHandle& h : handles) h = scope.Start(WaitOneFrame());
      next = 0;
      state.ResumeTiming();
    }
    scope.Stop(handles[next++]);
  }
  scope.StopAll();
}
BENCHMARK(BM_StopWaiting);

void BM_SubTaskEndingAtOnce(benchmark::State& state) {
  constexpr int kPerFrame = 1000;
  Scheduler sched;
  {
    TaskScope scope(sched);
    scope.Start(ManyChildren(kPerFrame));
    double t = 0;
    for (auto _ : state) {
      t += kDt;
      sched.SetNow(t, t);
      sched.TickFrame(t, t);
    }
    state.counters["per_child"] = PerOp(static_cast<double>(state.iterations()) * kPerFrame);
  }
}
BENCHMARK(BM_SubTaskEndingAtOnce);

}  // namespace

BENCHMARK_MAIN();
