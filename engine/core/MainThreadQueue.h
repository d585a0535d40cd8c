#pragma once
// Work handed to the main thread: any thread posts a function, the world runs
// everything posted so far at the start of its next frame, in the order it
// was posted. Service results (HTTP responses, SDK callbacks) come back to
// game code this way, so game state is only ever touched on the main thread.
//
// Lifetime: the world owns its queue through a shared_ptr; workers keep a
// copy, so posting never touches freed memory. Once the queue is closed (the
// world is gone) a post is refused and its function destroyed on the posting
// thread without running. Work posted while the queue runs waits for the next
// frame, so a function that posts itself again runs once per frame.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  using Work = std::function<void()>;

  // Any thread. False (and `work` dropped) when the queue is closed or
  // `work` is empty.
  bool Post(Work work);
  // Main thread: runs what was posted before the call, in order; returns how
  // many ran. An exception escaping one function is logged and the rest
  // still run. A call from inside a posted function does nothing.
  std::size_t RunPending();
  // Drops what is waiting and refuses later posts. Any thread; idempotent.
  void Close();
  bool Closed() const;
  // Functions waiting (any thread; a snapshot).
  std::size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Work> pending_;
  std::vector<Work> running_;  // main thread only; kept to reuse its storage
  bool draining_ = false;      // main thread only
  bool closed_ = false;
};

}  // namespace engine
