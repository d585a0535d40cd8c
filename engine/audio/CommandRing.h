#pragma once
// A fixed-size lock-free queue for exactly one producer thread and one
// consumer thread (the game thread sends, the audio callback drains). No
// allocation after construction and no locks, so the audio thread never
// waits on the game thread.
#include <array>
#include <atomic>
#include <cstddef>

namespace engine {

template <typename T, std::size_t N>
class CommandRing {
  static_assert(N >= 2 && (N & (N - 1)) == 0, "capacity must be a power of two");

 public:
  // Producer side. False when the ring is full (the value is not queued).
  bool Push(const T& value) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    if (head - tail == N) return false;
    slots_[head & (N - 1)] = value;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Consumer side. False when empty.
  bool Pop(T& out) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t head = head_.load(std::memory_order_acquire);
    if (tail == head) return false;
    out = slots_[tail & (N - 1)];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  static constexpr std::size_t Capacity() { return N; }

 private:
  std::array<T, N> slots_{};
  // Kept on separate cache lines so the two threads don't share one.
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace engine
