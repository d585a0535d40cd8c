#pragma once
// The clock of one tween: where it is in its run (the factor, 0 = start,
// 1 = end), which way it plays, its delay and its style. It knows nothing of
// what is tweened; UITweener samples a value from the factor.
//
// A play starts without advancing: the first Advance after Play (or after
// ResetToBeginning) begins the delay, and the rest of that step's time goes
// into the run, so a tween of duration d sits exactly at factor t/d after t
// seconds of steps.
namespace engine::ui {

enum class TweenStyle {
  Once,      // runs to the end and stops (the tween disables itself)
  Loop,      // wraps back to the start
  PingPong,  // runs back and forth, turning at each end
};

class TweenTimer {
 public:
  float duration = 1;  // seconds; 0 or less jumps straight to the end
  float delay = 0;     // seconds before the run starts, counted from each (re)start
  TweenStyle style = TweenStyle::Once;

  struct Step {
    bool sample = false;    // the factor changed or must be shown
    bool finished = false;  // a Once run reached its end during this step
    float factor = 0;
  };

  // Starts (or turns) the run in a direction. A run that is not playing
  // starts over: its delay counts again. The factor is kept, except right
  // after ResetToBeginning: then the run starts at the beginning of the new
  // direction, so "reset, then play in reverse" runs from the end.
  void Play(bool forward);
  // Puts the factor at the start of the current direction (0 forward, 1 in
  // reverse) and restarts the delay.
  void ResetToBeginning();
  // Moves the run by dt seconds.
  Step Advance(float dt);
  void Stop() { playing_ = false; }

  bool Playing() const { return playing_; }
  bool Forward() const { return forward_; }
  bool InDelay() const { return started_ && delayLeft_ > 0; }
  float Factor() const { return factor_; }
  void SetFactor(float f) {
    factor_ = f;
    resetPending_ = false;
  }

 private:
  float factor_ = 0;
  float delayLeft_ = 0;
  bool forward_ = true;
  bool playing_ = false;
  bool started_ = false;
  bool resetPending_ = false;  // reset, and the run has not moved since
};

}  // namespace engine::ui
