#pragma once
// A small keyframe animation that content can put on an object: tracks of
// keys that move, turn or scale the object itself or objects below it, once
// or looping, in game time (slow motion slows it, time scale 0 stops it).
//
//   { "type": "KeyframeAnimation", "loop": true, "length": 2,
//     "tracks": [ { "target": "Rod", "property": "position", "interpolation": "smooth",
//                   "keys": [[0, 0, 0], [1, 0, 1.5], [2, 0, 0]] } ] }
//
// A key is [time, values...] with time in seconds from the start:
//   "position"  [t, x, y] sets the local x and y (z kept), [t, x, y, z] all three;
//   "rotation"  [t, z] turns about z (degrees; 0 to 360 is a full turn, not none),
//               [t, x, y, z] sets every Euler angle;
//   "scale"     [t, s] sets a uniform scale, [t, x, y] x and y (z kept), [t, x, y, z].
// Interpolation: "linear" (default), "smooth" (eases in and out of every key)
// or "step" (holds a key's value until the next). Before the first key and
// after the last a track holds the end values.
//
// Fields: "tracks"; "length" (seconds of one run; 0 or less: the time of the
// latest key); "loop"; "playOnAwake" (default true); "speed" (time factor,
// >= 0); "timeOffset" (seconds the first run starts into the animation, so
// copies can run out of step); "animatePhysics" (default true: advance in
// fixed steps, so kinematic bodies on animated objects move with the physics
// and push what they meet; false: every frame).
//
// Bad content logs one warning and is survived: a track with no keys, a key
// with the wrong number of values or a non-finite value is skipped; an
// unknown property or interpolation falls back to position / linear.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"

namespace engine {

struct AnimationKey {
  float time = 0;
  Vec3 value{};
  int count = 0;  // values given after the time (0: unreadable key)
};

template <>
struct FieldCodec<AnimationKey> {
  static bool Read(const Json& v, AnimationKey& out, LoadContext& ctx, const std::string& where);
  static void Copy(AnimationKey& d, const AnimationKey& s, const RefMap&) { d = s; }
};

enum class AnimationProperty { Position, Rotation, Scale };
enum class AnimationInterpolation { Linear, Smooth, Step };

struct AnimationTrack {
  Transform* target = nullptr;  // null: the animation's own object
  std::string property = "position";
  std::string interpolation = "linear";
  std::vector<AnimationKey> keys;

  static void Describe(RecordTable<AnimationTrack>& t) {
    t.Field("target", &AnimationTrack::target)
        .Field("property", &AnimationTrack::property)
        .Field("interpolation", &AnimationTrack::interpolation)
        .Field("keys", &AnimationTrack::keys);
  }

  AnimationProperty Property() const;
  AnimationInterpolation Interpolation() const;
  // The value at `time` (seconds). Keys must be sorted by time (the
  // component sorts them when it wakes); an empty track gives zero.
  Vec3 Evaluate(float time) const;
  // Time of the last key (0 without keys).
  float EndTime() const { return keys.empty() ? 0.f : keys.back().time; }
};

class KeyframeAnimation : public Component {
 public:
  std::vector<AnimationTrack> tracks;
  float length = 0;
  bool loop = true;
  bool playOnAwake = true;
  float speed = 1;
  float timeOffset = 0;
  bool animatePhysics = true;
  // Called once when a run that does not loop reaches its end.
  std::function<void()> onFinished;

  static void Describe(FieldTable<KeyframeAnimation>& t);

  // Plays from the start (the time offset is not applied again).
  void Play();
  // Plays on from where it stands.
  void Resume() { playing_ = true; }
  void Stop() { playing_ = false; }
  bool IsPlaying() const { return playing_; }
  // Seconds into the current run.
  float Time() const { return time_; }
  // Seconds of one run: `length`, or the latest key when that is 0 or less.
  float Length() const;
  // Shows the animation at `time` (seconds, wrapped when looping, clamped
  // otherwise) without changing whether it plays.
  void Sample(float time);
  // Moves the animation on by `seconds` of its own time (speed applied by the caller).
  void Advance(float seconds);

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  void Prepare();
  void Apply();

  float time_ = 0;
  bool playing_ = false;
  bool prepared_ = false;
};

}  // namespace engine
