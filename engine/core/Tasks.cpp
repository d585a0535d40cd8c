#include "engine/core/Tasks.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/TaskPool.h"

#ifndef TW_TASK_POOL
#define TW_TASK_POOL 1
#endif

namespace engine {
namespace {

// Frame times are sums of float-ish deltas: 45 frames of 1/60 s fall just
// short of 0.75, so a deadline counts as reached 1 µs early.
constexpr double kTolerance = 1e-6;

std::size_t gLiveFrames = 0;

struct TimerLater {
  template <class T>
  bool operator()(const T& a, const T& b) const {
    return a.deadline > b.deadline || (a.deadline == b.deadline && a.seq > b.seq);
  }
};

std::string WhatOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

// ------------------------------------------------------------------ frames

void* detail::TaskPromise::operator new(std::size_t bytes) {
  ++gLiveFrames;
#if TW_TASK_POOL
  return taskpool::Allocate(bytes);
#else
  return ::operator new(bytes);
#endif
}

void detail::TaskPromise::operator delete(void* frame, std::size_t bytes) noexcept {
  --gLiveFrames;
#if TW_TASK_POOL
  taskpool::Free(frame, bytes);
#else
  ::operator delete(frame, bytes);
#endif
}

std::size_t Scheduler::LiveFrameCount() { return gLiveFrames; }

// --------------------------------------------------------------- scheduler

Scheduler::Scheduler() : owner_(std::this_thread::get_id()) {}

Scheduler::~Scheduler() {
  // Scopes normally stopped everything already. Frame destructors may start
  // tasks, so repeat until nothing is left.
  bool any = true;
  while (any) {
    any = false;
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].state == SlotState::Live && slots_[i].parent == kNone && !slots_[i].stopRequested) {
        StopSlot(i);
        any = true;
      }
    }
  }
}

void Scheduler::AssertMainThread() const {
  assert(std::this_thread::get_id() == owner_ && "frame tasks are main-thread only");
}

void Scheduler::SetErrorHook(std::function<void(std::string_view, std::string_view)> hook) {
  hook_ = std::move(hook);
}

void Scheduler::SetNow(double gameTime, double realTime) {
  AssertMainThread();
  gameNow_ = gameTime;
  realNow_ = realTime;
  frameSeal_ = seq_;
  nowSet_ = true;
}

bool Scheduler::Alive(TaskHandle handle) const {
  if (handle.index >= slots_.size()) return false;
  const Slot& s = slots_[handle.index];
  return s.generation == handle.generation && s.state == SlotState::Live && !s.stopRequested;
}

void Scheduler::Stop(TaskHandle& handle) {
  AssertMainThread();
  if (Alive(handle)) StopSlot(handle.index);
  handle = {};
}

TaskResult Scheduler::EndedResult(TaskHandle handle) const {
  if (handle.index >= slots_.size()) return TaskResult::Stopped;
  const Slot& s = slots_[handle.index];
  if (s.generation == handle.generation) {
    return s.state == SlotState::Dying ? s.endResult : TaskResult::Stopped;
  }
  // The slot keeps the outcome of its previous occupant until that one ends
  // too; older outcomes are forgotten and read as Stopped.
  if (s.generation == handle.generation + 1) return s.lastResult;
  return TaskResult::Stopped;
}

// ------------------------------------------------------------------- slots

std::uint32_t Scheduler::Acquire(detail::TaskCoro coro, const char* name) {
  std::uint32_t i;
  if (freeHead_ != kNone) {
    i = freeHead_;
    freeHead_ = slots_[i].scopeNext;
  } else {
    i = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[i];
  s.coro = coro;
  s.name = name ? name : "task";
  s.scope = nullptr;
  s.pred = nullptr;
  s.predObj = nullptr;
  s.waitSeq = 0;
  s.scopePrev = s.scopeNext = kNone;
  s.joinHead = s.joinTail = s.joinPrev = s.joinNext = s.joinTarget = kNone;
  s.parent = s.child = kNone;
  s.wait = WaitKind::None;
  s.state = SlotState::Live;
  s.running = false;
  s.stopRequested = false;
  coro.promise().scheduler = this;
  coro.promise().slot = i;
  ++live_;
  return i;
}

void Scheduler::LinkScope(std::uint32_t i, TaskScope* scope) {
  Slot& s = slots_[i];
  s.scope = scope;
  s.scopePrev = kNone;
  s.scopeNext = scope->head_;
  if (scope->head_ != kNone) slots_[scope->head_].scopePrev = i;
  scope->head_ = i;
  ++scope->count_;
}

void Scheduler::UnlinkScope(std::uint32_t i) {
  Slot& s = slots_[i];
  TaskScope* scope = s.scope;
  if (!scope) return;
  if (s.scopePrev != kNone) {
    slots_[s.scopePrev].scopeNext = s.scopeNext;
  } else {
    scope->head_ = s.scopeNext;
  }
  if (s.scopeNext != kNone) slots_[s.scopeNext].scopePrev = s.scopePrev;
  s.scope = nullptr;
  s.scopePrev = s.scopeNext = kNone;
  --scope->count_;
}

void Scheduler::UnlinkJoiner(std::uint32_t i) {
  Slot& s = slots_[i];
  if (s.joinTarget == kNone) return;
  Slot& t = slots_[s.joinTarget];
  if (s.joinPrev != kNone) {
    slots_[s.joinPrev].joinNext = s.joinNext;
  } else {
    t.joinHead = s.joinNext;
  }
  if (s.joinNext != kNone) {
    slots_[s.joinNext].joinPrev = s.joinPrev;
  } else {
    t.joinTail = s.joinPrev;
  }
  s.joinPrev = s.joinNext = s.joinTarget = kNone;
}

void Scheduler::CompactTimers(std::vector<TimerEntry>& heap, std::size_t& stale) {
  std::erase_if(heap, [this](const TimerEntry& e) { return slots_[e.index].waitSeq != e.seq; });
  std::make_heap(heap.begin(), heap.end(), TimerLater{});
  stale = 0;
}

void Scheduler::CancelWait(std::uint32_t i) {
  Slot& s = slots_[i];
  // Queue entries are dropped lazily (their seq no longer matches); the
  // timer heaps and the fixed list, which may sit untouched for long (time
  // scale 0), are compacted once they are mostly stale.
  switch (s.wait) {
    case WaitKind::Join:
      UnlinkJoiner(i);
      break;
    case WaitKind::GameTimer:
      ++gameStale_;
      break;
    case WaitKind::RealTimer:
      ++realStale_;
      break;
    case WaitKind::Fixed:
      ++fixedStale_;
      break;
    default:
      break;
  }
  Slot& s2 = slots_[i];
  s2.wait = WaitKind::None;
  s2.waitSeq = 0;
  s2.pred = nullptr;
  s2.predObj = nullptr;
  if (gameStale_ > 32 && gameStale_ * 2 > gameTimers_.size()) CompactTimers(gameTimers_, gameStale_);
  if (realStale_ > 32 && realStale_ * 2 > realTimers_.size()) CompactTimers(realTimers_, realStale_);
  if (fixedStale_ > 32 && fixedStale_ * 2 > fixed_.size()) {
    std::erase_if(fixed_, [this](const Entry& e) { return slots_[e.index].waitSeq != e.seq; });
    fixedStale_ = 0;
  }
}

void Scheduler::Wake(std::uint32_t i) {
  Slot& s = slots_[i];
  s.wait = WaitKind::Woken;
  (inTick_ ? immediate_ : woken_).push_back({s.waitSeq, i});
}

// ---------------------------------------------------------------- running

TaskHandle Scheduler::StartIn(TaskScope* scope, Task task, const char* name) {
  AssertMainThread();
  detail::TaskCoro coro = task.Release();
  if (!coro) return {};
  const std::uint32_t i = Acquire(coro, name);
  if (scope) LinkScope(i, scope);
  const TaskHandle handle{i, slots_[i].generation};
  Resume(i);
  return handle;
}

void Scheduler::Resume(std::uint32_t i) {
  detail::TaskCoro coro;
  {
    Slot& s = slots_[i];
    s.running = true;
    s.wait = WaitKind::None;
    s.waitSeq = 0;
    coro = s.coro;
  }
  ++depth_;
  coro.resume();
  --depth_;
  Slot& s = slots_[i];  // user code may have grown the slot table
  s.running = false;
  if (coro.done()) {
    std::exception_ptr error = std::exchange(coro.promise().error, nullptr);
    const TaskResult result =
        s.stopRequested ? TaskResult::Stopped : (error ? TaskResult::Failed : TaskResult::Finished);
    EndTask(i, result, std::move(error));
  } else if (s.stopRequested) {
    EndTask(i, TaskResult::Stopped, nullptr);
  } else {
    // A suspension that registered nothing is a g++ 12 frame-layout bug
    // (co_await inside a condition) or a foreign awaiter: the task would hang.
    assert(s.wait != WaitKind::None && "task suspended without registering a wait");
  }
}

void Scheduler::PollUntil(Entry e) {
  bool (*pred)(void*) = slots_[e.index].pred;
  void* obj = slots_[e.index].predObj;
  // The predicate lives inside the frame: mark it running so that a stop from
  // inside the predicate defers the destruction.
  slots_[e.index].running = true;
  ++depth_;
  bool ready = false;
  std::exception_ptr error;
  try {
    ready = pred(obj);
  } catch (...) {
    error = std::current_exception();
  }
  --depth_;
  Slot& s = slots_[e.index];
  s.running = false;
  if (s.stopRequested) {
    EndTask(e.index, TaskResult::Stopped, std::move(error));
  } else if (error) {
    EndTask(e.index, TaskResult::Failed, std::move(error));
  } else if (ready) {
    Resume(e.index);
  } else {
    condsKept_.push_back(e);
  }
}

void Scheduler::StopSlot(std::uint32_t i) {
  {
    Slot& s = slots_[i];
    if (s.state != SlotState::Live || s.stopRequested) return;
    s.stopRequested = true;
  }
  UnlinkScope(i);
  CancelWait(i);
  // Innermost first, as an unwinding stack would.
  const std::uint32_t child = slots_[i].child;
  if (child != kNone) StopSlot(child);
  const Slot& s = slots_[i];
  if (s.state == SlotState::Live && !s.running) EndTask(i, TaskResult::Stopped, nullptr);
}

void Scheduler::EndTask(std::uint32_t i, TaskResult result, std::exception_ptr error) {
  UnlinkScope(i);
  CancelWait(i);
  std::uint32_t parent, parentGeneration = 0;
  detail::TaskCoro coro;
  const char* name;
  {
    Slot& s = slots_[i];
    s.state = SlotState::Dying;
    s.endResult = result;
    if (s.child != kNone) {  // a stopped sub-task still on the stack outlives its parent
      slots_[s.child].parent = kNone;
      s.child = kNone;
    }
    parent = s.parent;
    s.parent = kNone;
    if (parent != kNone) {
      slots_[parent].child = kNone;
      parentGeneration = slots_[parent].generation;
    }
    coro = std::exchange(s.coro, {});
    name = s.name;
  }
  // Runs the destructors of the locals (when stopped) and of the parameters:
  // user code that may start and stop tasks and grow the slot table.
  coro.destroy();

  bool report = error != nullptr;
  if (parent != kNone) {
    Slot& p = slots_[parent];
    if (p.generation == parentGeneration && p.state == SlotState::Live && !p.stopRequested) {
      if (error) {
        p.error = error;
        report = false;
      }
      // A running parent is inside WaitChild and carries on by itself.
      if (!p.running) Wake(parent);
    }
    // Otherwise the parent is being stopped: the failure is reported under
    // the sub-task's name, which is its parent's.
  }

  std::uint32_t j = slots_[i].joinHead;
  slots_[i].joinHead = slots_[i].joinTail = kNone;
  while (j != kNone) {
    Slot& joiner = slots_[j];
    const std::uint32_t next = joiner.joinNext;
    joiner.joinPrev = joiner.joinNext = joiner.joinTarget = kNone;
    joiner.joinResult = result;
    Wake(j);
    j = next;
  }

  Slot& s = slots_[i];
  s.error = nullptr;
  s.lastResult = result;
  ++s.generation;
  s.state = SlotState::Free;
  s.name = "";
  s.scopeNext = freeHead_;
  freeHead_ = i;
  --live_;

  if (report) Report(name, error);
}

void Scheduler::Report(const char* name, const std::exception_ptr& error) {
  const std::string what = WhatOf(error);
  if (hook_) {
    hook_(name, what);
  } else {
    Log::Error(Cat("Task '", name, "' failed: ", what));
  }
}

// ------------------------------------------------------------------- waits

bool Scheduler::WaitFrame(std::uint32_t i) {
  Slot& s = slots_[i];
  if (s.stopRequested) return true;
  s.wait = WaitKind::Frame;
  s.waitSeq = ++seq_;
  frame_.push_back({s.waitSeq, i});
  return true;
}

bool Scheduler::WaitFixed(std::uint32_t i) {
  Slot& s = slots_[i];
  if (s.stopRequested) return true;
  s.wait = WaitKind::Fixed;
  s.waitSeq = ++seq_;
  fixed_.push_back({s.waitSeq, i});
  return true;
}

bool Scheduler::WaitTimer(std::uint32_t i, double seconds, bool real) {
  // Zero, negative and NaN waits take one frame (NaN would break the heap order).
  if (!(seconds > 0.0)) return WaitFrame(i);
  Slot& s = slots_[i];
  if (s.stopRequested) return true;
  s.wait = real ? WaitKind::RealTimer : WaitKind::GameTimer;
  s.waitSeq = ++seq_;
  std::vector<TimerEntry>& heap = real ? realTimers_ : gameTimers_;
  heap.push_back({(real ? realNow_ : gameNow_) + seconds, s.waitSeq, i});
  std::push_heap(heap.begin(), heap.end(), TimerLater{});
  return true;
}

void Scheduler::WaitUntil(std::uint32_t i, bool (*pred)(void*), void* predObj) {
  Slot& s = slots_[i];
  s.wait = WaitKind::Until;
  s.waitSeq = ++seq_;
  s.pred = pred;
  s.predObj = predObj;
  conds_.push_back({s.waitSeq, i});
}

bool Scheduler::WaitJoin(std::uint32_t i, TaskHandle target) {
  AssertMainThread();
  if (slots_[i].stopRequested) return true;
  if (!Alive(target)) {
    slots_[i].joinResult = EndedResult(target);
    return false;
  }
  assert(target.index != i && "a task cannot wait for itself");
  Slot& s = slots_[i];
  Slot& t = slots_[target.index];
  s.wait = WaitKind::Join;
  s.waitSeq = ++seq_;
  s.joinTarget = target.index;
  s.joinPrev = t.joinTail;
  s.joinNext = kNone;
  if (t.joinTail != kNone) {
    slots_[t.joinTail].joinNext = i;
  } else {
    t.joinHead = i;
  }
  t.joinTail = i;
  return true;
}

bool Scheduler::WaitChild(std::uint32_t i, detail::TaskCoro child) {
  AssertMainThread();
  if (!child) return slots_[i].stopRequested;  // an empty Task: nothing to wait for
  if (slots_[i].stopRequested) {
    child.destroy();
    return true;
  }
  const std::uint32_t c = Acquire(child, slots_[i].name);
  slots_[c].parent = i;
  {
    Slot& p = slots_[i];
    p.child = c;
    p.wait = WaitKind::Child;
    p.waitSeq = ++seq_;
  }
  // The sub-task runs at once, one nested level. Resuming the parent from
  // here would be symmetric transfer by another name: never done.
  Resume(c);
  Slot& p = slots_[i];
  if (p.child != kNone) return true;  // the sub-task waits; EndTask wakes this task
  p.wait = WaitKind::None;
  p.waitSeq = 0;
  return p.stopRequested;
}

// ------------------------------------------------------------------- ticks

void Scheduler::DrainImmediate() {
  while (immHead_ < immediate_.size()) {
    const Entry e = immediate_[immHead_++];
    if (slots_[e.index].waitSeq == e.seq) Resume(e.index);
  }
  immediate_.clear();
  immHead_ = 0;
}

void Scheduler::RunWoken() {
  if (woken_.empty()) return;
  wokenRun_.swap(woken_);
  for (const Entry e : wokenRun_) {
    if (slots_[e.index].waitSeq == e.seq) Resume(e.index);
    DrainImmediate();
  }
  wokenRun_.clear();
}

void Scheduler::RunBatch() {
  for (std::size_t k = 0; k < batch_.size(); ++k) {
    const Entry e = batch_[k];
    const Slot& s = slots_[e.index];
    if (s.waitSeq != e.seq) continue;  // stopped or already resumed
    if (s.wait == WaitKind::Until) {
      PollUntil(e);
    } else {
      Resume(e.index);
    }
    DrainImmediate();
  }
  batch_.clear();
}

void Scheduler::TickFixed() {
  AssertMainThread();
  assert(depth_ == 0 && !inTick_ && "TickFixed called from inside a task");
  if (depth_ != 0 || inTick_) return;
  inTick_ = true;
  RunWoken();
  std::size_t n = 0;
  while (n < fixed_.size() && fixed_[n].seq <= fixedSeal_) ++n;
  batch_.assign(fixed_.begin(), fixed_.begin() + static_cast<std::ptrdiff_t>(n));
  fixed_.erase(fixed_.begin(), fixed_.begin() + static_cast<std::ptrdiff_t>(n));
  fixedStale_ = std::min(fixedStale_, fixed_.size());
  RunBatch();
  // Waits begun so far are due after the physics step that follows this tick.
  fixedSeal_ = seq_;
  inTick_ = false;
}

void Scheduler::PopExpired(std::vector<TimerEntry>& heap, std::size_t& stale, double now,
                           std::vector<Entry>& out) {
  out.clear();
  deferred_.clear();
  const double limit = now + kTolerance;
  while (!heap.empty() && heap.front().deadline <= limit) {
    std::pop_heap(heap.begin(), heap.end(), TimerLater{});
    const TimerEntry e = heap.back();
    heap.pop_back();
    if (slots_[e.index].waitSeq != e.seq) {
      if (stale > 0) --stale;
    } else if (e.seq > frameSeal_) {
      deferred_.push_back(e);  // begun during this frame: due next frame at the earliest
    } else {
      out.push_back({e.seq, e.index});
    }
  }
  for (const TimerEntry& e : deferred_) {
    heap.push_back(e);
    std::push_heap(heap.begin(), heap.end(), TimerLater{});
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
}

void Scheduler::BuildFrameBatch() {
  PopExpired(gameTimers_, gameStale_, gameNow_, expiredGame_);
  PopExpired(realTimers_, realStale_, realNow_, expiredReal_);
  std::size_t nFrame = 0, nCond = 0;
  while (nFrame < frame_.size() && frame_[nFrame].seq <= frameSeal_) ++nFrame;
  while (nCond < conds_.size() && conds_[nCond].seq <= frameSeal_) ++nCond;

  // Every source is sorted by seq; merge them into one batch in wait order.
  struct Range {
    const Entry* it;
    const Entry* end;
  };
  Range ranges[5] = {{frame_.data(), frame_.data() + nFrame},
                     {conds_.data(), conds_.data() + nCond},
                     {condsKept_.data(), condsKept_.data() + condsKept_.size()},
                     {expiredGame_.data(), expiredGame_.data() + expiredGame_.size()},
                     {expiredReal_.data(), expiredReal_.data() + expiredReal_.size()}};
  batch_.clear();
  batch_.reserve(nFrame + nCond + condsKept_.size() + expiredGame_.size() + expiredReal_.size());
  for (;;) {
    Range* best = nullptr;
    for (Range& r : ranges) {
      if (r.it != r.end && (!best || r.it->seq < best->it->seq)) best = &r;
    }
    if (!best) break;
    // Copy the run of the best range that stays below every other head.
    std::uint64_t bound = UINT64_MAX;
    for (Range& r : ranges) {
      if (&r != best && r.it != r.end) bound = std::min(bound, r.it->seq);
    }
    while (best->it != best->end && best->it->seq < bound) batch_.push_back(*best->it++);
  }
  frame_.erase(frame_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(nFrame));
  conds_.erase(conds_.begin(), conds_.begin() + static_cast<std::ptrdiff_t>(nCond));
  condsKept_.clear();
}

void Scheduler::TickFrame(double gameTime, double realTime) {
  AssertMainThread();
  assert(depth_ == 0 && !inTick_ && "TickFrame called from inside a task");
  if (depth_ != 0 || inTick_) return;
  if (!nowSet_) frameSeal_ = seq_;
  nowSet_ = false;
  gameNow_ = gameTime;
  realNow_ = realTime;
  inTick_ = true;
  RunWoken();
  BuildFrameBatch();
  RunBatch();
  inTick_ = false;
}

// ------------------------------------------------------------------ scopes

void TaskScope::Stop(TaskHandle& handle) {
  if (Owns(handle)) scheduler_->StopSlot(handle.index);
  handle = {};
}

void TaskScope::StopAll() {
  // Unlink before stopping: a task on the call stack is only marked and must
  // still leave the list, or this loop would never end.
  while (head_ != Scheduler::kNone) {
    const std::uint32_t i = head_;
    scheduler_->UnlinkScope(i);
    scheduler_->StopSlot(i);
  }
}

bool TaskScope::Owns(TaskHandle handle) const {
  return scheduler_->Alive(handle) && scheduler_->slots_[handle.index].scope == this;
}

}  // namespace engine
