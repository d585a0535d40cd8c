#pragma once
// A spinning saw blade. It turns `_rotateSpeed` degrees per second about z;
// whatever touches it is dragged along the blade's edge (a force along the
// contact tangent in the direction the edge moves, and a torque the other
// way) on the first touch and every physics step it stays in contact, and a
// body part takes truncate(25 + |relative velocity| x _Damage) damage each
// time. It hums while idle and screams while cutting.
//
// Scene fields (content keys): "_force" (N), "_rotateSpeed" (degrees per
// second, negative turns clockwise), "_Damage", "_Pitch", "_IdleAudio",
// "ActiveAudio" (clips), "ActiveSoundTime" (s the cutting sound holds
// before the hum may come back).
//
// Main thread only.
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipField.h"
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"

namespace engine {
class AudioSource;
struct Collision;
}  // namespace engine

class Saw : public engine::Component {
 public:
  float _force = 100;
  float _rotateSpeed = -1000;
  float Damage_ = 0;
  float Pitch_ = 1;
  float time = 0;  // sound timer, s of game time
  engine::ClipPtr IdleAudio_, ActiveAudio;
  float ActiveSoundTime = 0.2f;

  static void Describe(engine::FieldTable<Saw>& t);

  // The unit push direction along the blade for a contact whose normal
  // points from the other body toward the saw; zero for a degenerate normal.
  static engine::Vec3 PushDirection(engine::Vec3 normal, float rotateSpeed);

  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;

 private:
  void Hit(const engine::Collision& collision);
  void PlayClip(const engine::ClipPtr& clip);
  engine::AudioSource* audio_ = nullptr;
  int touching_ = 0;
};
