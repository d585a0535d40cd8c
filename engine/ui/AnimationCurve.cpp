/*
 * Evaluates keyframed curves as cubic Hermite segments. The constructor sorts the keys, which the
 * binary search in Evaluate relies on, and Smooth builds through it so that slopes join true
 * neighbours in time.
 */
#include "engine/ui/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Keys with equal times keep their given order, so two keys at one time make a jump.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Smooth(std::vector<Keyframe> keys) {
  AnimationCurve c(std::move(keys));
  auto& k = c.keys_;
  const size_t n = k.size();
  auto slope = [&](size_t i) {  // slope of the segment i -> i+1
    float dt = k[i + 1].time - k[i].time;
    return dt > 0 ? (k[i + 1].value - k[i].value) / dt : 0.f;
  };
  for (size_t i = 0; i < n; ++i) {
    float s;
    if (n < 2)
      s = 0;
    else if (i == 0)
      s = slope(0);
    else if (i == n - 1)
      s = slope(n - 2);
    else
      s = (slope(i - 1) + slope(i)) / 2;
    k[i].inTangent = k[i].outTangent = s;
  }
  return c;
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  auto it =
      std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  // Blending an infinite slope would yield infinity or NaN.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  // Tangents are per unit time, hence the factor dt below. Linear01 at 0.25: 0.140625 + 0.15625 -
  // 0.046875 = 0.25.
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine::ui
