#pragma once
// Named easing curves for tweens. Each maps progress t in [0, 1] to a value
// that starts at 0 and ends at 1; Back and Elastic curves overshoot in
// between. "EaseIn", "EaseOut", "EaseInOut", "BounceIn" and "BounceOut" are
// the short names content uses for the common sine and bounce curves.
#include <optional>
#include <string_view>

namespace engine::ui {

enum class Ease {
  Linear,
  EaseIn,     // sine in
  EaseOut,    // sine out
  EaseInOut,  // t - sin(2 pi t) / (2 pi): a soft S without the sine curve's flat ends
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Value of the curve at t; t is clamped to [0, 1] first.
float Evaluate(Ease ease, float t);

// Case-insensitive name lookup ("OutBack", "outback", "BounceOut"); nullopt
// for an unknown name.
std::optional<Ease> ParseEase(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace engine::ui
