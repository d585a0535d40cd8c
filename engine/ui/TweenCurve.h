#pragma once
// The shape of a tween over its run: a named easing, optionally followed by a
// keyframed curve that maps the eased progress to the value used (0 = from,
// 1 = to; keys may go past 0 and 1 to overshoot).
//
// Content forms: "OutBack"; [[t, v], [t, v, in, out], ...] (keys only);
// {"ease": "EaseIn", "keys": [...]}.
#include "engine/core/FieldCodecFwd.h"
#include "engine/ui/AnimationCurve.h"
#include "engine/ui/Easing.h"

namespace engine::ui {

struct TweenCurve {
  Ease ease = Ease::Linear;
  AnimationCurve keys;  // empty: the eased value is used as is

  TweenCurve() = default;
  TweenCurve(Ease e) : ease(e) {}
  TweenCurve(Ease e, AnimationCurve k) : ease(e), keys(std::move(k)) {}

  // t is the progress in [0, 1] (clamped).
  float Evaluate(float t) const {
    float v = ui::Evaluate(ease, t);
    return keys.Empty() ? v : keys.Evaluate(v);
  }
  bool operator==(const TweenCurve&) const = default;
};

}  // namespace engine::ui

namespace engine {

template <>
struct FieldCodec<ui::TweenCurve> {
  static bool Read(const Json& v, ui::TweenCurve& out, LoadContext& ctx, const std::string& where);
  static void Copy(ui::TweenCurve& d, const ui::TweenCurve& s, const RefMap&) { d = s; }
};

}  // namespace engine
