/*
 * Passes functions between threads through two vectors: Post fills pending_ under the mutex, and
 * RunPending swaps it into running_ and calls the functions unlocked. Close discards pending_ but
 * leaves a batch that is already running to finish.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

bool MainThreadQueue::Post(Work work) {
  if (!work) return false;
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      pending_.push_back(std::move(work));
      return true;
    }
  }
  // Refused: `work` (and what it captured) is destroyed here, outside the lock.
  return false;
}

std::size_t MainThreadQueue::RunPending() {
  if (draining_) return 0;  // called from inside a posted function
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return 0;
    // The swap keeps the lock short and lets running functions post; their work lands in pending_
    // for the next call.
    running_.swap(pending_);
  }
  draining_ = true;
  const std::size_t n = running_.size();
  for (std::size_t i = 0; i < n; ++i) {
    try {
      running_[i]();
    } catch (const std::exception& e) {
      Log::Error(Cat("Main-thread work failed: ", e.what()));
    } catch (...) {
      Log::Error("Main-thread work failed with an unknown exception");
    }
    running_[i] = nullptr;  // release captures now, in order
  }
  running_.clear();
  draining_ = false;
  return n;
}

void MainThreadQueue::Close() {
  // Declared outside the locked scope so captured objects are destroyed after unlocking; their
  // destructors may then use the queue.
  std::vector<Work> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(pending_);
  }
}

bool MainThreadQueue::Closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace engine
