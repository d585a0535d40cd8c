/*
 * Suspends a task for the delay, in game or real seconds, then calls the action held in its frame.
 */
#include "game/util/HalvekDelay.h"

namespace Corvane::Delay {

engine::Task HalvekDelay::wait(float delay, std::function<void()> action) {
  if (!action) co_return;
  co_await engine::GameSeconds(delay);
  action();
}

engine::Task HalvekDelay::waitRealTime(float delay, std::function<void()> action) {
  if (!action) co_return;
  co_await engine::RealSeconds(delay);
  action();
}

}  // namespace Corvane::Delay
