/*
 * Turns the blade each frame, pushes and damages what touches it, and switches one audio source
 * between the hum and the cutting clip. Enter and stay events both go through Hit; the sound
 * depends on the time countdown, set on enter and run down in Update, and on the touching_ count.
 */
#include "game/props/Saw.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"
#include "game/props/PropUtil.h"
#include "game/ragdoll/StickManPart.h"

void Saw::Describe(engine::FieldTable<Saw>& t) {
  t.Field("_force", &Saw::_force)
      .Field("_rotateSpeed", &Saw::_rotateSpeed)
      .Field("_Damage", &Saw::Damage_)
      .Field("_Pitch", &Saw::Pitch_)
      .Field("_IdleAudio", &Saw::IdleAudio_)
      .Field("ActiveAudio", &Saw::ActiveAudio)
      .Field("ActiveSoundTime", &Saw::ActiveSoundTime);
}

engine::Vec3 Saw::PushDirection(engine::Vec3 n, float rotateSpeed) {
  // The normal turned a quarter clockwise in the xy plane. A body below the blade has normal (0,
  // 1, 0), giving (1, 0, 0); at -1000 degrees per second this flips to (-1, 0, 0), the way the
  // lower edge moves. A normal along z has no tangent here and gives zero.
  engine::Vec3 tangent{n.y, -n.x, 0};
  const float len = tangent.Length();
  if (len <= 0.00001f) return {};
  tangent = tangent / len;
  return rotateSpeed >= 0 ? tangent : tangent * -1.f;
}

void Saw::Awake() {
  audio_ = gameObject().GetComponent<engine::AudioSource>();
  if (audio_ && IdleAudio_ && !props::Showcase()) PlayClip(IdleAudio_);
}

void Saw::PlayClip(const engine::ClipPtr& clip) {
  if (!audio_ || !clip || props::SoundOff()) return;
  audio_->SetClip(clip);
  audio_->SetLoop(true);
  audio_->Play();
}

void Saw::Update() {
  const float dt = world().time().DeltaTime();
  transform().Rotate({0, 0, _rotateSpeed * dt});
  // The pitch follows the time scale through the source itself.
  if (audio_ && !props::SoundOff()) audio_->SetPitch(Pitch_);
  // The cutting sound holds for ActiveSoundTime of game time; once it has run
  // out with nothing touching, the blade hums again.
  if (time > 0) {
    time = std::max(0.f, time - dt);
    if (time <= 0 && touching_ == 0) PlayClip(IdleAudio_);
  }
}

void Saw::Hit(const engine::Collision& c) {
  if (c.contacts.empty()) return;
  engine::RigidBody* body = c.rigidbody;
  if (body) {
    body->AddForce(PushDirection(c.contacts.front().normal, _rotateSpeed) * _force);
    body->AddTorque({0, 0, -_rotateSpeed >= 0 ? _force : -_force});
  }
  if (StickManPart* part = props::PartOf(c.gameObject)) {
    // With Damage_ 2 and a relative speed of 10.4, this is 25 + 20.8, cut to 45.
    part->TakeDamage_(static_cast<int>(25 + c.relativeVelocity.Length() * Damage_),
                      {c.contacts.front().point}, 3);
    props::NoteHazardHit();
  }
}

void Saw::OnCollisionEnter(const engine::Collision& c) {
  ++touching_;
  Hit(c);
  if (time <= 0) {
    PlayClip(ActiveAudio);
    time = ActiveSoundTime;
  }
}

void Saw::OnCollisionStay(const engine::Collision& c) {
  if (world().time().TimeScale() > 0) Hit(c);
}

void Saw::OnCollisionExit(const engine::Collision&) {
  // Clamped so that an unmatched exit cannot leave a negative count, which would fail the zero
  // test in Update. While the countdown still runs, going back to the hum is left to Update.
  touching_ = std::max(0, touching_ - 1);
  if (time <= 0) PlayClip(IdleAudio_);
}

TW_REGISTER_COMPONENT(Saw)
