/*
 * Drives a tween from its timer: each advance yields a factor, the curve shapes it and OnSample
 * applies the result. Enabling registers the tween with the UI system, whose Step calls move it
 * on; Play also samples at once. Both paths end in Finish when the timer reports the end.
 */
#include "engine/ui/UITweener.h"

#include "engine/core/World.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

namespace {
UITweener* gCurrent = nullptr;
}

UITweener* UITweener::Current() { return gCurrent; }

void UITweener::OnEnable() {
  // Enabled without Play (content, or code setting the flag): play on in the
  // direction it last had.
  if (!timer_.Playing()) timer_.Play(timer_.Forward());
  if (!registered_)
    if (auto* ui = world().GetSystem<UISystem>()) ui->AddTween(*this);
}

void UITweener::OnDisable() {
  if (registered_)
    if (auto* ui = world().GetSystem<UISystem>()) ui->RemoveTween(*this);
}

void UITweener::Play(bool forward) {
  const float before = timer_.Factor();
  timer_.Play(forward);
  if (timer_.Factor() != before) Sample(timer_.Factor(), false);  // a pending reset turned round
  // Set before registering, so a Step later in this same frame is skipped and the first frame's
  // time isn't added to the run.
  playFrame_ = world().time().FrameCount();
  if (!Enabled()) {
    SetEnabled(true);
  } else if (!registered_ && IsActiveAndEnabled()) {
    if (auto* ui = world().GetSystem<UISystem>()) ui->AddTween(*this);
  }
  // A zero advance shows the starting value without waiting for Step, and may already finish the
  // run.
  TweenTimer::Step s = timer_.Advance(0);
  if (s.sample) Sample(s.factor, s.finished);
  if (s.finished) Finish();
}

void UITweener::ResetToBeginning() {
  timer_.ResetToBeginning();
  Sample(timer_.Factor(), false);
}

void UITweener::PlayFromStart(bool forward) {
  timer_.Play(forward);
  timer_.ResetToBeginning();
  Play(forward);
}

void UITweener::Sample(float factor, bool finished) {
  // Only the input is clamped: a factor of 1.2 is evaluated at 1, while the curve's result may
  // still overshoot.
  OnSample(curve.Evaluate(math::Clamp01(factor)), finished);
}

void UITweener::Step(float gameDelta, float realDelta, std::int64_t frame) {
  if (frame == playFrame_ || !IsActiveAndEnabled()) return;
  TweenTimer::Step s = timer_.Advance(ignoreTimeScale ? realDelta : gameDelta);
  if (s.sample) Sample(s.factor, s.finished);
  if (s.finished) Finish();
}

void UITweener::Finish() {
  // Disabled before the callbacks, so a handler that calls Play leaves the tween running.
  SetEnabled(false);
  // Finishes can nest when a handler's Play ends another tween at once; restoring the previous
  // pointer keeps Current() right for the outer handler.
  UITweener* previous = gCurrent;
  gCurrent = this;
  onFinished.Emit();
  if (!IsDestroyed()) Messages::SendAll(onFinishedMessages, gameObject());
  gCurrent = previous;
}

std::vector<UITweener*> UITweener::Find(GameObject& object, int group, bool includeChildren) {
  std::vector<UITweener*> all =
      includeChildren ? object.GetComponentsInChildren<UITweener>() : object.GetComponents<UITweener>();
  if (group < 0) return all;
  std::erase_if(all, [group](UITweener* t) { return t->tweenGroup != group; });
  return all;
}

}  // namespace engine::ui
