#pragma once
// A list of callbacks fired together (button clicks, tween ends). Callbacks
// may connect or disconnect others, or themselves, while the signal fires:
// the ones connected during a firing wait for the next one, and the ones
// disconnected are skipped.
#include <functional>
#include <utility>
#include <vector>

namespace engine::ui {

template <typename... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;
  using Id = int;

  // An empty callback is ignored (returns 0, which Disconnect ignores).
  Id Connect(Callback fn, bool once = false) {
    if (!fn) return 0;
    slots_.push_back({++lastId_, std::move(fn), once});
    return lastId_;
  }
  // Fires once, then disconnects itself.
  Id ConnectOnce(Callback fn) { return Connect(std::move(fn), true); }
  void Disconnect(Id id) {
    for (auto& s : slots_)
      if (s.id == id) s.fn = nullptr;
    if (firing_ == 0) Compact();
  }
  void Clear() {
    for (auto& s : slots_) s.fn = nullptr;
    if (firing_ == 0) slots_.clear();
  }
  bool Empty() const {
    for (auto& s : slots_)
      if (s.fn) return false;
    return true;
  }

  void Emit(Args... args) {
    ++firing_;
    const size_t n = slots_.size();  // later connections wait for the next firing
    for (size_t i = 0; i < n; ++i) {
      if (!slots_[i].fn) continue;
      Callback fn = slots_[i].fn;  // the slot may be cleared while it runs
      if (slots_[i].once) slots_[i].fn = nullptr;
      fn(args...);
    }
    if (--firing_ == 0) Compact();
  }

 private:
  struct Slot {
    Id id;
    Callback fn;
    bool once;
  };
  void Compact() {
    std::erase_if(slots_, [](const Slot& s) { return !s.fn; });
  }
  std::vector<Slot> slots_;
  Id lastId_ = 0;
  int firing_ = 0;
};

}  // namespace engine::ui
