#pragma once
// The live instances of a type that publishes "the current one" (the world,
// the renderer): the newest instance still alive. Instances may die in any
// order; a dead one is never returned. Add and Remove lock; Newest is one
// atomic read, cheap enough for hot paths.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace engine {

template <typename T>
class LiveInstances {
 public:
  void Add(T* instance) {
    std::lock_guard lock(mutex_);
    live_.push_back(instance);
    newest_.store(instance, std::memory_order_release);
  }
  void Remove(T* instance) {
    std::lock_guard lock(mutex_);
    std::erase(live_, instance);
    newest_.store(live_.empty() ? nullptr : live_.back(), std::memory_order_release);
  }
  T* Newest() const { return newest_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::vector<T*> live_;
  std::atomic<T*> newest_{nullptr};
};

}  // namespace engine
