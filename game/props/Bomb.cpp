/*
 * Runs a bomb from trigger to removal as a chain of tasks. A hard collision or a neighbour's blast
 * calls Blow, which starts Fuse, which starts Explode. That task switches off the picture through
 * StartExplosion, calls BlastStep once per physics step until _blowTime is over, and at last
 * destroys the object. IsBum_ is set at the first trigger and not cleared again, so the chain runs
 * once.
 */
#include "game/props/Bomb.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/props/PropUtil.h"
#include "game/ragdoll/StickManPart.h"
#include "game/run/GamePlayCTL.h"

void Bomb::Describe(engine::FieldTable<Bomb>& t) {
  t.Field("_triggerForce", &Bomb::_triggerForce)
      .Field("_blowForce", &Bomb::_blowForce)
      .Field("_blowRadius", &Bomb::_blowRadius)
      .Field("_blowTime", &Bomb::_blowTime)
      .Field("_blowDelay", &Bomb::_blowDelay)
      .Field("_blowParticles", &Bomb::_blowParticles)
      .Field("_BombChild", &Bomb::BombChild_)
      .Field("_RocketChild", &Bomb::RocketChild_);
}

void Bomb::Awake() {
  body_ = gameObject().GetComponent<engine::RigidBody>();
  audio_ = gameObject().GetComponent<engine::AudioSource>();
}

void Bomb::OnCollisionEnter(const engine::Collision& collision) {
  if (IsBum_ || collision.relativeVelocity.Length() < _triggerForce) return;
  if (props::Showcase() && GamePlayCTL::_instance) GamePlayCTL::_instance->ChangeSlowTime();
  Blow(_blowDelay);
}

void Bomb::Blow(float delay) {
  // Marked at once: a bomb reached by several steps of another explosion, or
  // hit twice, fuses only once.
  if (IsBum_) return;
  IsBum_ = true;
  ++fuses_;
  StartTask(Fuse(delay), "bomb-fuse");
}

engine::Task Bomb::Fuse(float delay) {
  co_await engine::GameSeconds(delay);
  StartTask(Explode(), "bomb-explode");
}

engine::Task Bomb::Explode() {
  // A second wait on top of the one in Fuse: a bomb set off by a neighbour with a delay of 0.1 s,
  // and with a _blowDelay of 0.5, explodes after about 0.6 s.
  co_await engine::GameSeconds(_blowDelay);
  StartExplosion();
  const float step = world().time().FixedDeltaTime();
  // With a _blowTime of 0 or less the loop is not entered, which keeps BlastStep from dividing by
  // zero.
  while (time_ < _blowTime) {
    BlastStep();
    time_ += step;
    co_await engine::NextFixedStep();
  }
  // The audio source sits on this object, so removing it at once would cut off the sound.
  co_await engine::GameSeconds(2);
  world().Destroy(&gameObject());
}

void Bomb::StartExplosion() {
  IsBum_ = true;
  exploded_ = true;
  const bool showcase = props::Showcase();
  engine::GameObject& picture = BombChild_ ? *BombChild_ : gameObject();
  for (auto* r : picture.GetComponents<engine::SpriteRenderer>()) r->SetEnabled(false);
  for (auto* c : picture.GetComponents<engine::Collider>()) c->SetEnabled(false);
  // Without its collider the body would fall through everything.
  if (body_) body_->SetKinematic(true);
  if (_blowParticles) {
    if (_blowParticles->transform().ChildCount() > 0)
      _blowParticles->transform().GetChild(0)->gameObject().SetActive(!showcase);
    _blowParticles->gameObject().SetActive(true);
    _blowParticles->Play(true);
  }
  for (engine::GameObject* o : RocketChild_)
    if (o) o->SetActive(false);
  if (!showcase && props::SoundOn() && audio_) audio_->Play();
  time_ = 0;
  // The centre is taken once, so the whole blast spreads from the same point.
  _pos = transform().Position();
}

void Bomb::BlastStep() {
  // Halfway through, with the default values, t is 0.5: the radius is 7.5, the force 50, and a
  // body part in reach takes 25 damage. In the first step t is 0, so the radius is 0 and nothing
  // is hit.
  const float t = engine::math::Clamp01(static_cast<float>(time_ / _blowTime));
  _radius = _blowRadius * t;
  _force = _blowForce * (1 - t);
  engine::PhysicsWorld* physics = engine::Physics::Current();
  if (!physics || _radius <= 0) return;
  const bool showcase = props::Showcase();
  for (engine::Collider* c : physics->OverlapSphere(_pos, _radius)) {
    engine::RigidBody* body = c ? c->AttachedRigidbody() : nullptr;
    if (!body || body == body_ || body->IsDestroyed()) continue;
    body->AddExplosionForce(_force, _pos, _radius, 0.25f, engine::ForceMode::Impulse);
    if (Bomb* other = body->gameObject().GetComponent<Bomb>()) {
      if (!other->IsBum_) other->Blow(showcase ? 0.f : engine::Random::Range(0.f, 0.2f));
    } else if (StickManPart* part = body->gameObject().GetComponent<StickManPart>()) {
      // Runs again in each step that reaches the part, while hitFigure_ lets the hazard hit be
      // noted only once for this bomb.
      part->TakeDamage_(static_cast<int>(_force * 0.5f), {part->transform().Position()}, 1);
      if (!hitFigure_) props::NoteHazardHit();
      hitFigure_ = true;
    }
  }
}

TW_REGISTER_COMPONENT(Bomb)
