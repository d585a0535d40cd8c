#pragma once
// A curve through keyframes with Hermite segments, as content authors draw
// them: each key has a time, a value and the slopes that leave and enter it.
// Outside the first and last key the curve holds the end values.
#include <vector>

namespace engine::ui {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key (value per unit time)
  float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are sorted by time. A non-finite tangent makes the
  // segment a step (it holds the earlier key's value).
  explicit AnimationCurve(std::vector<Keyframe> keys);
  // Keys given as (time, value) only: tangents follow the neighbouring
  // segments (the average of both slopes, the one slope at the ends), so two
  // keys make a straight line.
  static AnimationCurve Smooth(std::vector<Keyframe> keys);
  static AnimationCurve Linear01() { return Smooth({{0, 0}, {1, 1}}); }

  float Evaluate(float time) const;
  bool Empty() const { return keys_.empty(); }
  const std::vector<Keyframe>& Keys() const { return keys_; }
  bool operator==(const AnimationCurve&) const = default;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine::ui
