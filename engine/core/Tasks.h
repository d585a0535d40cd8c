#pragma once
// Frame tasks: C++20 coroutines that wait for the next frame, the next fixed
// step, game or real seconds, a condition, another task or a sub-task, and
// that belong to the component (TaskScope) that started them.
//
//   Task Door::Open() {               // member coroutine; `this` lives as long as the scope
//     co_await GameSeconds(0.5);
//     while (angle_ < 90) { angle_ += 5; co_await NextFrame(); }
//   }
//   handle_ = tasks_.Start(Open(), "door-open");
//
// Timing rules (all resumes happen inside Scheduler::TickFixed/TickFrame):
//  - A frame wait (NextFrame, timers, Until polls) begun during frame F ends on
//    frame F+1 at the earliest; a frame starts at SetNow (or at TickFrame when
//    SetNow was not called). A fixed-step wait ends at the first TickFixed after
//    the next physics step, so a force added before the wait is integrated once.
//  - GameSeconds/RealSeconds(s) end on the first frame whose time is at least
//    the frame time at the start of the wait + s (1 µs tolerance). s <= 0 (or
//    NaN) takes exactly one frame, even at time scale 0.
//  - Tasks ready in one tick resume in the order they began waiting. A task
//    resumes at most once per tick, except that joiners and parents resume right
//    after the task they wait for ends, in the same tick. A joiner woken by
//    engine code outside a tick resumes at the start of the next tick.
//  - Stopping a suspended task destroys its frame at once (locals' destructors
//    run then). A task whose frame is on the call stack is only marked; it never
//    runs past its next co_await and is destroyed when control returns to the
//    scheduler.
//  - `co_await handle` returns how that task ended (at once if it already has).
//    An empty handle, or one whose slot has been reused twice since, reads Stopped.
//  - An exception nobody catches ends its task: joiners see Failed, the error
//    hook reports it, the other tasks go on. A sub-task's exception is rethrown
//    at the parent's `co_await`.
//
// House rules (g++ 12 coroutine bugs and C++ traps; see the scheduler notes):
//  - Parameters by value (`this` and long-lived engine objects excepted); no
//    capturing coroutine lambdas, use Hold(lambda).
//  - Never co_await inside an if/while/switch/for condition (scripts/lint-coawait.sh);
//    await into a local first. Never co_await inside a braced initialiser.
//  - Only the awaitables below can be awaited inside a task.
//  - Keep large scratch buffers out of task bodies: every local lives in the frame.
//
// Everything here is main-thread only (asserted in debug builds).
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Scheduler;
class Task;
class TaskScope;

enum class TaskResult : std::uint8_t { Finished, Stopped, Failed };

// Weak reference to a started task: {slot index, generation}. A stale or empty
// handle is harmless: Alive() is false and Stop() does nothing.
struct TaskHandle {
  std::uint32_t index = ~0u;
  std::uint32_t generation = 0;
  bool operator==(const TaskHandle&) const = default;
};

namespace detail {

struct TaskPromise;
using TaskCoro = std::coroutine_handle<TaskPromise>;

// What a task may co_await: small, trivially copyable and trivially
// destructible objects made by the factory functions below. Anything else
// fails to compile inside a task (g++ 12 double-destroys members of some
// awaiters that own resources).
template <class A>
concept FrameAwaiter =
    A::kFrameAwaiter && std::is_trivially_destructible_v<A> && std::is_trivially_copyable_v<A>;

class ChildAwaiter;
class JoinAwaiter;
struct WaitAccess;

struct TaskPromise {
  Scheduler* scheduler = nullptr;
  std::uint32_t slot = ~0u;
  std::exception_ptr error;

  Task get_return_object() noexcept;
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { error = std::current_exception(); }

  template <FrameAwaiter A>
  A await_transform(A awaiter) noexcept {
    return awaiter;
  }
  ChildAwaiter await_transform(Task&& child) noexcept;
  JoinAwaiter await_transform(TaskHandle target) noexcept;

  static void* operator new(std::size_t bytes);
  static void operator delete(void* frame, std::size_t bytes) noexcept;
};

}  // namespace detail

// Coroutine return type of every frame task (void result). Calling a task
// function only creates the frame; nothing runs until TaskScope::Start or
// `co_await` in another task. Destroying an unstarted Task destroys its frame.
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise;

  Task() = default;
  Task(Task&& other) noexcept : coro_(std::exchange(other.coro_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      coro_ = std::exchange(other.coro_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  // False for a default-made or moved-from task.
  explicit operator bool() const { return static_cast<bool>(coro_); }

 private:
  friend struct detail::TaskPromise;
  friend class Scheduler;
  explicit Task(detail::TaskCoro coro) : coro_(coro) {}
  detail::TaskCoro Release() { return std::exchange(coro_, {}); }
  void Reset() {
    if (coro_) std::exchange(coro_, {}).destroy();
  }
  detail::TaskCoro coro_;
};

// Owns every started frame of one world. The engine calls SetNow at the start
// of each frame, TickFixed once per physics step (before the step) and
// TickFrame once per frame (after the components' frame hooks). Times are
// absolute seconds: game time already includes the time scale (the scheduler
// never scales), real time is unscaled. Ticks must not be called from inside a
// task. Every TaskScope must be destroyed before its scheduler.
class Scheduler {
 public:
  Scheduler();
  ~Scheduler();  // stops whatever is left
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Start of a frame: the times that waits begun from now on measure from, and
  // the boundary for "next frame".
  void SetNow(double gameTime, double realTime);
  void TickFixed();
  void TickFrame(double gameTime, double realTime);

  // Alive: started, not yet ended and not stopped.
  bool Alive(TaskHandle handle) const;
  // Stops the task whatever its scope, and clears the handle. Safe on stale
  // and empty handles.
  void Stop(TaskHandle& handle);
  // Frames owned by the scheduler: tasks and sub-tasks, including stopped ones
  // whose frame is still on the call stack.
  std::size_t LiveCount() const { return live_; }

  // Called when a task ends with an exception nobody caught. By default the
  // line "Task '<name>' failed: <what>" goes to Log::Error. The hook must not throw.
  void SetErrorHook(std::function<void(std::string_view name, std::string_view what)> hook);

  // Coroutine frames allocated and not yet freed, over all schedulers (tests).
  static std::size_t LiveFrameCount();

 private:
  friend class TaskScope;
  friend class detail::ChildAwaiter;
  friend class detail::JoinAwaiter;
  friend struct detail::WaitAccess;

  static constexpr std::uint32_t kNone = ~0u;
  enum class WaitKind : std::uint8_t { None, Frame, Fixed, GameTimer, RealTimer, Until, Join, Child, Woken };
  enum class SlotState : std::uint8_t { Free, Live, Dying };

  struct Slot {
    detail::TaskCoro coro;
    std::exception_ptr error;  // a sub-task's exception, rethrown at the parent's co_await
    const char* name = "";
    TaskScope* scope = nullptr;
    bool (*pred)(void*) = nullptr;  // Until: thunk and the awaiter (inside the frame)
    void* predObj = nullptr;
    std::uint64_t waitSeq = 0;  // 0 when not waiting; queue entries with another seq are stale
    std::uint32_t generation = 0;
    std::uint32_t scopePrev = kNone, scopeNext = kNone;  // scopeNext links the free list too
    std::uint32_t joinHead = kNone, joinTail = kNone;    // tasks waiting for this one
    std::uint32_t joinPrev = kNone, joinNext = kNone;    // place in the target's joiner list
    std::uint32_t joinTarget = kNone;
    std::uint32_t parent = kNone, child = kNone;  // sub-task links
    WaitKind wait = WaitKind::None;
    SlotState state = SlotState::Free;
    bool running = false;  // frame is on the call stack (or its Until predicate runs)
    bool stopRequested = false;
    TaskResult lastResult = TaskResult::Stopped;  // how the previous occupant ended
    TaskResult endResult = TaskResult::Stopped;   // while Dying
    TaskResult joinResult = TaskResult::Finished;
  };
  struct Entry {
    std::uint64_t seq;
    std::uint32_t index;
  };
  struct TimerEntry {
    double deadline;
    std::uint64_t seq;
    std::uint32_t index;
  };

  // Used by the awaiters; each returns true to stay suspended.
  bool WaitFrame(std::uint32_t i);
  bool WaitFixed(std::uint32_t i);
  bool WaitTimer(std::uint32_t i, double seconds, bool real);
  void WaitUntil(std::uint32_t i, bool (*pred)(void*), void* predObj);
  bool WaitJoin(std::uint32_t i, TaskHandle target);
  bool WaitChild(std::uint32_t i, detail::TaskCoro child);
  bool StopRequested(std::uint32_t i) const { return slots_[i].stopRequested; }
  TaskResult JoinResult(std::uint32_t i) const { return slots_[i].joinResult; }
  std::exception_ptr TakeError(std::uint32_t i) { return std::exchange(slots_[i].error, nullptr); }

  TaskHandle StartIn(TaskScope* scope, Task task, const char* name);
  std::uint32_t Acquire(detail::TaskCoro coro, const char* name);
  void Resume(std::uint32_t i);
  void PollUntil(Entry e);
  void StopSlot(std::uint32_t i);
  void EndTask(std::uint32_t i, TaskResult result, std::exception_ptr error);
  void CancelWait(std::uint32_t i);
  void Wake(std::uint32_t i);
  void LinkScope(std::uint32_t i, TaskScope* scope);
  void UnlinkScope(std::uint32_t i);
  void UnlinkJoiner(std::uint32_t i);
  TaskResult EndedResult(TaskHandle handle) const;
  void Report(const char* name, const std::exception_ptr& error);
  void RunWoken();
  void RunBatch();
  void DrainImmediate();
  void BuildFrameBatch();
  void PopExpired(std::vector<TimerEntry>& heap, std::size_t& stale, double now, std::vector<Entry>& out);
  void CompactTimers(std::vector<TimerEntry>& heap, std::size_t& stale);
  void AssertMainThread() const;

  std::vector<Slot> slots_;
  std::uint32_t freeHead_ = kNone;
  std::size_t live_ = 0;
  std::uint64_t seq_ = 0;
  std::uint64_t frameSeal_ = 0;  // frame waits with seq <= this are due at the next TickFrame
  std::uint64_t fixedSeal_ = 0;  // the same for TickFixed
  double gameNow_ = 0, realNow_ = 0;
  bool nowSet_ = false;  // SetNow ran since the last TickFrame
  bool inTick_ = false;
  int depth_ = 0;  // task frames (and predicates) on the call stack

  std::vector<Entry> frame_, fixed_, conds_, condsKept_;
  std::vector<TimerEntry> gameTimers_, realTimers_;  // min-heaps on (deadline, seq)
  std::size_t fixedStale_ = 0, gameStale_ = 0, realStale_ = 0;
  std::vector<Entry> woken_, wokenRun_, immediate_, batch_, expiredGame_, expiredReal_;
  std::vector<TimerEntry> deferred_;
  std::size_t immHead_ = 0;

  std::function<void(std::string_view, std::string_view)> hook_;
  std::thread::id owner_;
};

// The tasks of one owner. Destroying or stopping the scope stops them. The
// engine's destroy/deactivate path calls StopAll before the owner's C++
// destructors run; the destructor is a safety net. Declare a scope last in its
// class, so it goes first. Not movable: tasks point at it.
class TaskScope {
 public:
  explicit TaskScope(Scheduler& scheduler) : scheduler_(&scheduler) {}
  ~TaskScope() { StopAll(); }
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;

  // Runs the task synchronously up to its first suspension, so the returned
  // handle may already be dead. `name` must outlive the task (a literal); it
  // names the task in failure reports. An empty Task gives an empty handle.
  TaskHandle Start(Task task, const char* name = "task") {
    return scheduler_->StartIn(this, std::move(task), name);
  }
  // Stops the task if this scope owns it; always clears the handle.
  void Stop(TaskHandle& handle);
  void StopAll();
  bool Owns(TaskHandle handle) const;
  std::size_t Count() const { return count_; }
  Scheduler& GetScheduler() { return *scheduler_; }

 private:
  friend class Scheduler;
  Scheduler* scheduler_;
  std::uint32_t head_ = ~0u;
  std::size_t count_ = 0;
};

// ---------------------------------------------------------------- awaitables

namespace detail {

// Grants the awaiters access to the scheduler's wait functions.
struct WaitAccess {
  static Scheduler& Of(detail::TaskCoro h) { return *h.promise().scheduler; }
  static bool Frame(detail::TaskCoro h) { return Of(h).WaitFrame(h.promise().slot); }
  static bool Fixed(detail::TaskCoro h) { return Of(h).WaitFixed(h.promise().slot); }
  static bool Timer(detail::TaskCoro h, double s, bool real) {
    return Of(h).WaitTimer(h.promise().slot, s, real);
  }
  static bool Stopped(detail::TaskCoro h) { return Of(h).StopRequested(h.promise().slot); }
  static void Until(detail::TaskCoro h, bool (*pred)(void*), void* obj) {
    Of(h).WaitUntil(h.promise().slot, pred, obj);
  }
};

struct AwaiterBase {
  static constexpr bool kFrameAwaiter = true;
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

class NextFrameAwaiter : public AwaiterBase {
 public:
  NextFrameAwaiter() = default;
  bool await_suspend(TaskCoro h) const { return WaitAccess::Frame(h); }
};

class NextFixedStepAwaiter : public AwaiterBase {
 public:
  NextFixedStepAwaiter() = default;
  bool await_suspend(TaskCoro h) const { return WaitAccess::Fixed(h); }
};

class SecondsAwaiter : public AwaiterBase {
 public:
  SecondsAwaiter(double seconds, bool real) : seconds_(seconds), real_(real) {}
  bool await_suspend(TaskCoro h) const { return WaitAccess::Timer(h, seconds_, real_); }

 private:
  double seconds_;
  bool real_;
};

template <class Pred>
class UntilAwaiter : public AwaiterBase {
 public:
  explicit UntilAwaiter(const Pred& pred) : pred_(pred) {}
  bool await_suspend(TaskCoro h) {
    if (WaitAccess::Stopped(h)) return true;
    // Checked at once; the predicate may stop its own task.
    if (pred_()) return WaitAccess::Stopped(h);
    WaitAccess::Until(h, &Thunk, this);
    return true;
  }

 private:
  static bool Thunk(void* self) { return static_cast<bool>(static_cast<UntilAwaiter*>(self)->pred_()); }
  Pred pred_;
};

class JoinAwaiter {
 public:
  static constexpr bool kFrameAwaiter = true;
  explicit JoinAwaiter(TaskHandle target) : target_(target) {}
  bool await_ready() const noexcept { return false; }
  bool await_suspend(TaskCoro h) {
    promise_ = &h.promise();
    return promise_->scheduler->WaitJoin(promise_->slot, target_);
  }
  TaskResult await_resume() const noexcept { return promise_->scheduler->JoinResult(promise_->slot); }

 private:
  TaskHandle target_;
  TaskPromise* promise_ = nullptr;
};

class ChildAwaiter {
 public:
  static constexpr bool kFrameAwaiter = true;
  explicit ChildAwaiter(TaskCoro child) : child_(child) {}
  bool await_ready() const noexcept { return false; }
  bool await_suspend(TaskCoro h) {
    promise_ = &h.promise();
    return promise_->scheduler->WaitChild(promise_->slot, child_);
  }
  void await_resume() const {
    if (std::exception_ptr error = promise_->scheduler->TakeError(promise_->slot))
      std::rethrow_exception(error);
  }

 private:
  TaskCoro child_;  // owned until WaitChild adopts or destroys it
  TaskPromise* promise_ = nullptr;
};

inline Task TaskPromise::get_return_object() noexcept { return Task(TaskCoro::from_promise(*this)); }
inline ChildAwaiter TaskPromise::await_transform(Task&& child) noexcept {
  return ChildAwaiter(child.Release());
}
inline JoinAwaiter TaskPromise::await_transform(TaskHandle target) noexcept { return JoinAwaiter(target); }

}  // namespace detail

// Resumes at the next frame tick.
inline detail::NextFrameAwaiter NextFrame() { return {}; }
// Resumes at the next fixed-step tick (before that physics step).
inline detail::NextFixedStepAwaiter NextFixedStep() { return {}; }
// Resumes once `seconds` of game time (scaled by the world) have passed.
inline detail::SecondsAwaiter GameSeconds(double seconds) { return {seconds, false}; }
// Resumes once `seconds` of real time (unscaled) have passed.
inline detail::SecondsAwaiter RealSeconds(double seconds) { return {seconds, true}; }

// Resumes when pred() is true: checked at once (no delay when already true),
// then once per frame at the task's turn. The predicate lives in the frame and
// must own nothing: capture by reference or pointer.
template <class Pred>
detail::UntilAwaiter<std::decay_t<Pred>> Until(Pred&& pred) {
  using P = std::decay_t<Pred>;
  static_assert(std::is_trivially_copyable_v<P> && std::is_trivially_destructible_v<P>,
                "Until() predicates must own nothing: capture by reference or pointer");
  static_assert(std::is_invocable_r_v<bool, P&>, "Until() needs a predicate callable as bool()");
  return detail::UntilAwaiter<P>(pred);
}

// Runs a lambda coroutine with its captures kept alive: the closure is taken by
// value into this wrapper's frame and awaited as a sub-task.
//   tasks_.Start(Hold([this, n]() -> Task { co_await NextFrame(); Use(n); }), "use");
template <class F>
Task Hold(F body) {
  static_assert(std::is_same_v<std::invoke_result_t<F&>, Task>, "Hold() takes a lambda that returns Task");
  Task task = body();
  co_await std::move(task);
}

}  // namespace engine
