/*
 * Turns collisions with the surface into two separate effects: entering throws particles scaled by
 * impact strength and mass, and staying hands a push to the vehicle. Neither keeps state between
 * calls, so the stay push is requested again on each such event.
 */
#include "game/ragdoll/Ground.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"
#include "game/props/Bomb.h"
#include "game/ragdoll/ParticlesManager.h"
#include "game/run/GamePlayCTL.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehiclePart.h"

void Ground::Describe(engine::FieldTable<Ground>& t) {
  t.Field("_particleName", &Ground::_particleName)
      .Field("_minForceToParticle", &Ground::_minForceToParticle)
      .Field("_UseSpeedUp", &Ground::UseSpeedUp_)
      .Field("_force", &Ground::_force)
      .Field("frame", &Ground::frame)
      .Field("time", &Ground::time);
}

int Ground::ImpactStrength(const engine::Collision& collision) {
  float s = collision.relativeVelocity.Length();
  if (collision.rigidbody) s += collision.rigidbody->Velocity().Length();
  // Truncation comes after the sum: 20.6 + 5.9 is 26.5, which becomes 26 and just reaches the
  // default threshold.
  return static_cast<int>(s);
}

void Ground::OnCollisionEnter(const engine::Collision& collision) {
  ParticleElement* dust = ParticlesManager::Get(_particleName);
  if (!dust) return;
  const int s = ImpactStrength(collision);
  if (static_cast<float>(s) < _minForceToParticle) return;
  const float mass = collision.rigidbody ? collision.rigidbody->Mass() : 0.f;
  // Strength 40 with mass 4 gives 40 x 4 / 200 = 0.8, or 0.08 for a bomb. Without a rigid body the
  // mass is 0, leaving 0.2.
  float amount = static_cast<float>(s) * (1 + 0.75f * mass) / 200;
  if (collision.gameObject && collision.gameObject->GetComponentInParent<Bomb>())
    amount *= 0.1f;  // bombs throw little dust
  const int points = std::min(3, collision.ContactCount());
  // Each point emits the full amount, so three contacts throw three times as much as one.
  for (int i = 0; i < points; ++i) dust->Emit(collision.GetContact(i).point, amount);
}

void Ground::OnCollisionStay(const engine::Collision& collision) {
  if (!UseSpeedUp_ || !collision.gameObject) return;
  GamePlayCTL* ctl = GamePlayCTL::_instance;
  if (!ctl || !ctl->IsStartGame_) return;
  VehiclePart* part = collision.gameObject->GetComponent<VehiclePart>();
  if (!part || part->IsBroken_) return;
  Vehicle* vehicle = part->_vehicle.Get();
  // A part with no live vehicle reference falls back on a Vehicle found up its hierarchy.
  if (!vehicle) vehicle = collision.gameObject->GetComponentInParent<Vehicle>();
  if (vehicle) vehicle->PushForce(_force, frame, time);
}

TW_REGISTER_COMPONENT(Ground)
