#pragma once
// A bomb. Hit hard enough (|relative velocity| >= _triggerForce) it arms
// once: after its fuse (_blowDelay, twice over for a direct hit) it hides its
// picture and collider, plays its particles and sound, and grows an explosion
// for _blowTime seconds: every physics step the radius grows from 0 to
// _blowRadius while the force falls from _blowForce to 0; every collider in
// the radius with a rigid body (not the bomb's own) gets an explosion impulse,
// untriggered bombs among them start their fuse (a random 0..0.2 s), and body
// parts take truncate(force x 0.5) damage. Two seconds later the bomb is gone.
//
// Scene fields (content keys): "_triggerForce", "_blowForce", "_blowRadius",
// "_blowTime", "_blowDelay" (s), "_blowParticles", "_BombChild" (the object
// whose picture and collider are switched off; the bomb's own when none),
// "_RocketChild" (objects hidden at the explosion).
//
// Main thread only; every fuse and explosion is a frame task of the bomb.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Tasks.h"

namespace engine {
class ParticleSystem;
class RigidBody;
class AudioSource;
struct Collision;
}  // namespace engine

class Bomb : public engine::Component {
 public:
  bool IsBum_ = false;  // triggered: its fuse runs or it has exploded
  float _triggerForce = 10;
  float _blowForce = 100;
  float _blowRadius = 15;
  float _blowTime = 0.1f;
  float _blowDelay = 0;
  float _radius = 0;  // current explosion radius
  float _force = 0;   // current explosion force
  engine::ParticleSystem* _blowParticles = nullptr;
  engine::GameObject* BombChild_ = nullptr;
  std::vector<engine::GameObject*> RocketChild_;
  engine::Vec3 _pos{};  // explosion centre

  static void Describe(engine::FieldTable<Bomb>& t);

  void Awake() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // Starts the fuse with `delay` seconds of game time; ignored once triggered.
  void Blow(float delay);
  // The explosion has started (picture and collider are off).
  bool Exploded() const { return exploded_; }
  // Fuses started so far (tests, diagnostics).
  int Fuses() const { return fuses_; }

 private:
  engine::Task Fuse(float delay);
  engine::Task Explode();
  void StartExplosion();
  void BlastStep();

  engine::RigidBody* body_ = nullptr;
  engine::AudioSource* audio_ = nullptr;
  bool exploded_ = false;
  bool hitFigure_ = false;  // this blast has reached the figure (counted once)
  int fuses_ = 0;
  double time_ = 0;
};
