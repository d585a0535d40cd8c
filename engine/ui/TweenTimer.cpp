/*
 * Steps a tween's factor by dt / duration, signed by direction, once the delay is used up, then
 * applies the style at the ends. Play and ResetToBeginning only set state; Advance does the moving
 * and tells the caller whether to sample.
 */
#include "engine/ui/TweenTimer.h"

#include <cmath>

namespace engine::ui {

// After a forward reset the factor is 0, so Play(false) lifts it to 1 first. A run already playing
// only turns: its delay is not counted again.
void TweenTimer::Play(bool forward) {
  if (resetPending_ && forward != forward_) factor_ = forward ? 0.f : 1.f;
  forward_ = forward;
  if (!playing_) {
    playing_ = true;
    started_ = false;
  }
}

void TweenTimer::ResetToBeginning() {
  started_ = false;
  factor_ = forward_ ? 0.f : 1.f;
  resetPending_ = true;
}

TweenTimer::Step TweenTimer::Advance(float dt) {
  Step step;
  if (!playing_) return step;
  if (!(dt > 0)) dt = 0;  // also drops NaN
  if (!started_) {
    started_ = true;
    delayLeft_ = delay > 0 ? delay : 0;
  }
  if (delayLeft_ > 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return step;
    // Time left over from the delay goes into the run: 0.1 s of delay and a 0.25 s step leave 0.15
    // s.
    dt = -delayLeft_;
    delayLeft_ = 0;
  }
  if (dt > 0 || duration <= 0) resetPending_ = false;
  const float sign = forward_ ? 1.f : -1.f;
  if (duration <= 0) {
    factor_ = forward_ ? 1.f : 0.f;
  } else {
    factor_ += sign * dt / duration;
  }
  switch (style) {
    case TweenStyle::Once:
      if (duration <= 0 || (forward_ && factor_ >= 1) || (!forward_ && factor_ <= 0)) {
        factor_ = forward_ ? 1.f : 0.f;
        playing_ = false;
        step.finished = true;
      }
      break;
    case TweenStyle::Loop:
      if (duration <= 0) break;
      // Works both ways: 1.25 becomes 0.25, and -0.25 in reverse becomes 0.75.
      if (factor_ > 1 || factor_ < 0) factor_ -= std::floor(factor_);
      break;
    case TweenStyle::PingPong:
      if (duration <= 0) break;
      // Reflect at the ends; an odd number of crossed ends turns the direction.
      if (factor_ > 1 || factor_ < 0) {
        // 1.25 has crossed one end: it becomes 0.75 and the direction turns. 2.25 has crossed two:
        // it becomes 0.25 and the direction stays.
        float whole = std::floor(factor_);
        float frac = factor_ - whole;
        bool odd = std::fmod(std::fabs(whole), 2.f) == 1.f;
        factor_ = odd ? 1 - frac : frac;
        if (odd) forward_ = !forward_;
      }
      break;
  }
  step.sample = true;
  step.factor = factor_;
  return step;
}

}  // namespace engine::ui
