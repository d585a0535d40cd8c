/*
 * Adds a remembered scale and hazard reporting to the ground behaviour. Awake stores the scale,
 * and each later enable restores it, undoing changes made in between.
 */
#include "game/props/Piston.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Contact.h"
#include "game/props/PropUtil.h"

void Piston::Describe(engine::FieldTable<Piston>& t) {
  // The member pointers name Ground because the fields are inherited from it.
  t.Field("_particleName", &Ground::_particleName)
      .Field("_minForceToParticle", &Ground::_minForceToParticle)
      .Field("_UseSpeedUp", &Ground::UseSpeedUp_)
      .Field("_force", &Ground::_force)
      .Field("frame", &Ground::frame)
      .Field("time", &Ground::time);
}

void Piston::Awake() {
  scale_ = transform().LocalScale();
  hasScale_ = true;
}

void Piston::OnEnable() {
  // Until Awake has stored a scale, scale_ is just (1, 1, 1), and applying it would overwrite the
  // template's own.
  if (hasScale_) transform().SetLocalScale(scale_);
}

void Piston::OnCollisionEnter(const engine::Collision& collision) {
  Ground::OnCollisionEnter(collision);
  props::NoteHazardHit(collision.gameObject);
}

TW_REGISTER_COMPONENT(Piston)
