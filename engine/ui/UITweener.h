#pragma once
// A tween component: it moves one value of its object from `from` to `to`
// (the concrete tweens below) over `duration` seconds after `delay`, shaped by
// `curve`, once, looping or back and forth.
//
// The component's enabled flag is its playing flag: an enabled tween plays
// (content that leaves a tween enabled starts it with the scene), a finished
// Once tween disables itself, and enabling a tween again plays it on from
// where it stands. A tween on an inactive object waits until the object is
// active again.
//
// Play(forward) samples at once and then runs in the UI system's update (real
// time unless ignoreTimeScale is false). ResetToBeginning puts the tween at
// the start of its current direction (the `from` end forward, the `to` end in
// reverse) and restarts the delay; a Play in the other direction right after
// it starts from that direction's beginning instead, so "reset, then play
// forward" always runs from `from` to `to` and "reset, then play in reverse"
// from `to` to `from`. onFinished fires once each time a
// Once run reaches its end in either direction; Current() tells the callback
// which tween it was and Forward() which way it ran.
#include <vector>

#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Signal.h"
#include "engine/ui/TweenCurve.h"
#include "engine/ui/TweenTimer.h"
#include "engine/ui/UIEnumCodec.h"
#include "engine/ui/UIMessage.h"

TW_UI_ENUM_CODEC(engine::ui::TweenStyle, "Once", "Loop", "PingPong")

namespace engine::ui {

class UITweener : public Component {
 public:
  TweenCurve curve;
  bool ignoreTimeScale = true;
  int tweenGroup = 0;
  std::vector<UIMessage> onFinishedMessages;
  Signal<> onFinished;

  template <typename C>
  static void DescribeTween(FieldTable<C>& t) {
    t.Property("duration", &UITweener::Duration, &UITweener::SetDuration)
        .Property("delay", &UITweener::Delay, &UITweener::SetDelay)
        .Property("style", &UITweener::Style, &UITweener::SetStyle)
        .Field("curve", &UITweener::curve)
        .Field("ignoreTimeScale", &UITweener::ignoreTimeScale)
        .Field("tweenGroup", &UITweener::tweenGroup)
        .Field("onFinished", &UITweener::onFinishedMessages);
  }

  float Duration() const { return timer_.duration; }
  void SetDuration(float seconds) { timer_.duration = seconds; }
  float Delay() const { return timer_.delay; }
  void SetDelay(float seconds) { timer_.delay = seconds; }
  TweenStyle Style() const { return timer_.style; }
  void SetStyle(TweenStyle style) { timer_.style = style; }

  void Play(bool forward);
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  // Plays in the other direction from where it stands.
  void Toggle() { Play(!timer_.Forward()); }
  void ResetToBeginning();
  // Puts the tween at the start of `forward`'s direction and plays it from
  // there (no finish fires for where it stood before).
  void PlayFromStart(bool forward = true);
  // Shows the tween at `factor` (0 = from, 1 = to) without changing its run.
  void Sample(float factor, bool finished = false);

  float Factor() const { return timer_.Factor(); }
  bool Forward() const { return timer_.Forward(); }
  bool IsPlaying() const { return IsActiveAndEnabled() && timer_.Playing(); }

  // The tween whose onFinished is firing, or null.
  static UITweener* Current();

  // Sets from / to to the value the object shows now.
  virtual void SetStartToCurrentValue() = 0;
  virtual void SetEndToCurrentValue() = 0;

  // Tweens of an object (and, with includeChildren, of its active
  // descendants) in a group; group < 0 takes every group.
  static std::vector<UITweener*> Find(GameObject& object, int group = -1, bool includeChildren = false);

  // Advances by the frame (the UI system calls it).
  void Step(float gameDelta, float realDelta, std::int64_t frame);

 protected:
  // Applies the curve's value (0 = from, 1 = to; may go past either end).
  virtual void OnSample(float value, bool finished) = 0;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UISystem;
  void Finish();
  TweenTimer timer_;
  std::int64_t playFrame_ = -1;  // frame in which Play ran: no advance in it
  bool registered_ = false;
  int slot_ = -1;  // in the UI system's list
};

}  // namespace engine::ui
