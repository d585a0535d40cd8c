#pragma once
// Frame tasks that run one action after a delay, counted in game time (which
// stretches with slow motion and stops at time scale 0) or in real time (which
// doesn't). The caller starts the task on one of its own components, so the
// task ends early, without running the action, when that object is destroyed
// or deactivated:
//   StartTask(HalvekDelay::waitRealTime(0.28f, [this] { PayCoins(); }), "pay");
//
// An absent (empty) action makes the task end inside Start, without waiting.
// A delay of 0 or less waits exactly one frame. Everything is taken by value
// into the task's frame, so temporaries passed in are safe.
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Tasks.h"

namespace Corvane::Delay {

class HalvekDelay {
 public:
  HalvekDelay() = delete;

  // delay in seconds of game time.
  static engine::Task wait(float delay, std::function<void()> action);
  template <typename T>
  static engine::Task wait(float delay, std::type_identity_t<std::function<void(T)>> action, T argument);

  // delay in seconds of real time.
  static engine::Task waitRealTime(float delay, std::function<void()> action);
  template <typename T>
  static engine::Task waitRealTime(float delay, std::type_identity_t<std::function<void(T)>> action,
                                   T argument);
};

template <typename T>
engine::Task HalvekDelay::wait(float delay, std::type_identity_t<std::function<void(T)>> action, T argument) {
  if (!action) co_return;
  co_await engine::GameSeconds(delay);
  action(std::move(argument));
}

template <typename T>
engine::Task HalvekDelay::waitRealTime(float delay, std::type_identity_t<std::function<void(T)>> action,
                                       T argument) {
  if (!action) co_return;
  co_await engine::RealSeconds(delay);
  action(std::move(argument));
}

}  // namespace Corvane::Delay
