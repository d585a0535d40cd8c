/*
 * Drives whatever body stays in contact by overwriting its velocity.
 */
#include "game/props/Conveyor.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"

void Conveyor::Describe(engine::FieldTable<Conveyor>& t) {
  t.Field("_Dir", &Conveyor::Dir_).Field("_Force", &Conveyor::Force_);
}

void Conveyor::OnCollisionStay(const engine::Collision& c) {
  // This replaces the velocity on every axis: direction (1, 0, 0), force 100 and a 0.02 s step
  // give (2, 0, 0).
  if (c.rigidbody) c.rigidbody->SetVelocity(Dir_ * (Force_ * world().time().DeltaTime()));
}

TW_REGISTER_COMPONENT(Conveyor)
