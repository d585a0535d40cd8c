/*
 * Plays keyed position, rotation and scale changes on transforms. JSON arrays become
 * AnimationKeys; Prepare filters and sorts them once, and Evaluate and EndTime rely on that order.
 * Per frame or fixed step, Advance moves time_ and Apply writes the values at time_ into the
 * targets' local transforms, while Sample sets time_ directly.
 */
#include "engine/core/KeyframeAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

// The array size gives the count: [1, 0, 1.5] becomes time 1, value (0, 1.5, 0), count 2. The
// output is written only after every element proved to be a number, so a failed read leaves it
// alone.
bool FieldCodec<AnimationKey>::Read(const Json& v, AnimationKey& out, LoadContext& ctx,
                                    const std::string& where) {
  if (!v.is_array() || v.size() < 2 || v.size() > 4) {
    ctx.Error(where, "expected a key [time, values...] with one to three values, got " + JsonTypeName(v));
    return false;
  }
  float values[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) {
      ctx.Error(where, "expected numbers in a key, got " + JsonTypeName(v[i]));
      return false;
    }
    values[i] = v[i].get<float>();
  }
  out.time = values[0];
  out.value = {values[1], values[2], values[3]};
  out.count = static_cast<int>(v.size()) - 1;
  return true;
}

AnimationProperty AnimationTrack::Property() const {
  if (property == "rotation") return AnimationProperty::Rotation;
  if (property == "scale") return AnimationProperty::Scale;
  return AnimationProperty::Position;
}

AnimationInterpolation AnimationTrack::Interpolation() const {
  if (interpolation == "smooth") return AnimationInterpolation::Smooth;
  if (interpolation == "step") return AnimationInterpolation::Step;
  return AnimationInterpolation::Linear;
}

Vec3 AnimationTrack::Evaluate(float time) const {
  if (keys.empty()) return {};
  // The negated test also sends a NaN time to the first key. With the next exit it leaves only
  // times inside the range, so the search below finds a key that has a neighbour before it.
  if (!(time > keys.front().time)) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // First key after `time`; the one before it starts the segment.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimationKey& k) { return t < k.time; });
  const AnimationKey& b = *next;
  const AnimationKey& a = *(next - 1);
  const float span = b.time - a.time;
  if (!(span > 0)) return b.value;
  float f = (time - a.time) / span;
  switch (Interpolation()) {
    case AnimationInterpolation::Step:
      return a.value;
    case AnimationInterpolation::Smooth:
      // The slope is zero at both keys: f 0.25 becomes 0.15625, while 0.5 stays 0.5.
      f = f * f * (3 - 2 * f);
      break;
    case AnimationInterpolation::Linear:
      break;
  }
  // Rotation keys are blended as plain Euler degrees, so 0 to 360 turns once around.
  return Vec3::Lerp(a.value, b.value, f);
}

void KeyframeAnimation::Describe(FieldTable<KeyframeAnimation>& t) {
  t.Field("tracks", &KeyframeAnimation::tracks)
      .Field("length", &KeyframeAnimation::length)
      .Field("loop", &KeyframeAnimation::loop)
      .Field("playOnAwake", &KeyframeAnimation::playOnAwake)
      .Field("speed", &KeyframeAnimation::speed)
      .Field("timeOffset", &KeyframeAnimation::timeOffset)
      .Field("animatePhysics", &KeyframeAnimation::animatePhysics);
}

namespace {

bool FiniteKey(const AnimationKey& k) {
  return std::isfinite(k.time) && std::isfinite(k.value.x) && std::isfinite(k.value.y) &&
         std::isfinite(k.value.z);
}

// Values a key of this property may carry.
bool CountFits(AnimationProperty p, int count) {
  switch (p) {
    case AnimationProperty::Position:
      return count == 2 || count == 3;
    case AnimationProperty::Rotation:
      return count == 1 || count == 3;
    case AnimationProperty::Scale:
      return count >= 1 && count <= 3;
  }
  return false;
}

}  // namespace

// Works on the first call only; tracks or speed changed later are not checked or sorted again.
void KeyframeAnimation::Prepare() {
  if (prepared_) return;
  prepared_ = true;
  const std::string where = gameObject().Path();
  if (!(speed >= 0) || !std::isfinite(speed)) {
    Log::Warning(Cat("KeyframeAnimation on ", where, ": speed ", speed, " is not a number >= 0; using 1"));
    speed = 1;
  }
  for (size_t i = 0; i < tracks.size(); ++i) {
    AnimationTrack& track = tracks[i];
    if (track.property != "position" && track.property != "rotation" && track.property != "scale")
      Log::Warning(Cat("KeyframeAnimation on ", where, ": track ", i, " has unknown property '",
                       track.property, "'; animating the position"));
    if (track.interpolation != "linear" && track.interpolation != "smooth" && track.interpolation != "step")
      Log::Warning(Cat("KeyframeAnimation on ", where, ": track ", i, " has unknown interpolation '",
                       track.interpolation, "'; using linear"));
    const AnimationProperty property = track.Property();
    // Every key of a track must give the same values, or the track would jump
    // between writing some axes and all of them.
    const int count = track.keys.empty() ? 0 : track.keys.front().count;
    const size_t before = track.keys.size();
    // The first key in content order sets the count: with counts 2, 3, 2 the middle key goes.
    // Apply depends on this, as it reads the count from the first key alone.
    std::erase_if(track.keys, [&](const AnimationKey& k) {
      return !FiniteKey(k) || k.count != count || !CountFits(property, k.count);
    });
    if (track.keys.size() != before)
      Log::Warning(Cat("KeyframeAnimation on ", where, ": track ", i, " skips ", before - track.keys.size(),
                       " key(s) with a wrong number of values or a non-finite value"));
    if (track.keys.empty())
      Log::Warning(
          Cat("KeyframeAnimation on ", where, ": track ", i, " has no usable keys; it does nothing"));
    // Stable, so keys with the same time stay in content order; between the outer keys such a pair
    // makes a jump to the later one.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
  }
}

float KeyframeAnimation::Length() const {
  // A given length may differ from the last key: length 2 with a last key at 1.5 holds that value
  // for the final 0.5 seconds.
  if (length > 0 && std::isfinite(length)) return length;
  float end = 0;
  for (const AnimationTrack& t : tracks) end = std::max(end, t.EndTime());
  return end;
}

void KeyframeAnimation::Awake() {
  Prepare();
  time_ = 0;
  playing_ = false;
  if (playOnAwake) {
    playing_ = true;
    // Going through Advance wraps the offset when looping. Without looping, an offset at or past a
    // positive length ends the run here and calls onFinished from within Awake.
    Advance(std::isfinite(timeOffset) ? std::max(0.f, timeOffset) : 0.f);
  } else {
    Sample(0);
  }
}

void KeyframeAnimation::Play() {
  Prepare();
  playing_ = true;
  time_ = 0;
  Apply();
}

void KeyframeAnimation::Sample(float time) {
  Prepare();
  const float len = Length();
  if (!std::isfinite(time)) time = 0;
  if (len <= 0)
    time = 0;
  else if (loop)
    time = std::fmod(std::fmod(time, len) + len, len);
  else
    time = std::clamp(time, 0.f, len);
  time_ = time;
  Apply();
}

void KeyframeAnimation::Advance(float seconds) {
  if (!playing_ || !(seconds >= 0)) return;
  const float len = Length();
  // Without a length the pose at 0 is shown; fmod by zero below would give NaN.
  if (len <= 0) {
    time_ = 0;
    Apply();
    return;
  }
  time_ += seconds;
  if (loop) {
    time_ = std::fmod(time_, len);
    Apply();
    return;
  }
  if (time_ >= len) {
    time_ = len;
    playing_ = false;
    Apply();
    // The callback comes last, after playing_ is cleared and the end pose applied, so it can call
    // Play and the restart is kept.
    if (onFinished) onFinished();
    return;
  }
  Apply();
}

// animatePhysics picks either this or Update to drive the clock; a speed of 2 turns a 0.02 second
// step into 0.04.
void KeyframeAnimation::FixedUpdate() {
  if (animatePhysics) Advance(world().time().FixedDeltaTime() * speed);
}

void KeyframeAnimation::Update() {
  if (!animatePhysics) Advance(world().time().DeltaTime() * speed);
}

// Tracks run in order, so when two write the same value of one target, the later wins.
void KeyframeAnimation::Apply() {
  for (const AnimationTrack& track : tracks) {
    if (track.keys.empty()) continue;
    Transform& t = track.target ? *track.target : transform();
    if (t.gameObject().IsDestroyed()) continue;
    const Vec3 v = track.Evaluate(time_);
    const int count = track.keys.front().count;
    switch (track.Property()) {
      case AnimationProperty::Position: {
        Vec3 p = t.LocalPosition();
        p.x = v.x;
        p.y = v.y;
        if (count == 3) p.z = v.z;
        t.SetLocalPosition(p);
        break;
      }
      case AnimationProperty::Rotation:
        t.SetLocalEulerAngles(count == 1 ? Vec3{0, 0, v.x} : v);
        break;
      case AnimationProperty::Scale: {
        Vec3 s = t.LocalScale();
        if (count == 1) {
          s = {v.x, v.x, v.x};
        } else {
          s.x = v.x;
          s.y = v.y;
          if (count == 3) s.z = v.z;
        }
        t.SetLocalScale(s);
        break;
      }
    }
  }
}

}  // namespace engine

TW_REGISTER_COMPONENT_AS(engine::KeyframeAnimation, "KeyframeAnimation")
