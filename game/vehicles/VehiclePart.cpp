/*
 * Prepares a part's body and turns a joint break into score, particles, a layer change and sound.
 * SetUpBody is called from Awake, Start and OnJointBreak, and its flag makes the first call do the
 * work and later ones return at once. The owner comes from Init or from the parents in Start, and
 * a break looks it up again if it is still unset.
 */
#include "game/vehicles/VehiclePart.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/RigidBody.h"
#include "game/ragdoll/ParticlesManager.h"
#include "game/ragdoll/RandomAudio.h"
#include "game/run/GamePlayCTL.h"
#include "game/vehicles/Vehicle.h"

namespace {

// Break forces are scored above this many (force / 1e7) units only; below it
// a break is worth a quarter of the part's mass.
constexpr float kForceUnit = 10000000.f;
constexpr float kForceFloor = 110.f;

}  // namespace

void VehiclePart::Awake() { SetUpBody(); }

void VehiclePart::Init(Vehicle* owner) { _vehicle = owner; }

void VehiclePart::SetUpBody() {
  if (bodySet_) return;
  bodySet_ = true;
  _rigidbody = gameObject().GetComponent<engine::RigidBody>();
  if (_rigidbody && _centerMass) _rigidbody->SetCenterOfMass(_centerMass->LocalPosition());
}

void VehiclePart::Start() {
  SetUpBody();
  if (!_vehicle) _vehicle = gameObject().GetComponentInParent<Vehicle>();
  SetupLinks();
}

void VehiclePart::OnJointBreak(float breakForce) {
  IsBroken_ = true;
  SetUpBody();
  const float mass = _rigidbody ? _rigidbody->Mass() : 0.f;
  // With a break force of 1.2e9 (120 units, 10 above the floor) and mass 4 this is 2 * 10 + 0.25 *
  // 4 = 21, scored as 2100 points. The clamp keeps weaker breaks from going negative.
  const float amount = 2 * std::max(0.f, breakForce / kForceUnit - kForceFloor) + 0.25f * mass;
  GamePlayCTL* ctl = GamePlayCTL::_instance;
  if (ctl) ctl->AddScore(engine::math::RoundToInt(amount * 100), ScoreEnum::VehicleBreak);
  Vehicle* owner = _vehicle.Get();
  if (!owner) owner = gameObject().GetComponentInParent<Vehicle>();
  if (owner) {
    owner->TotalBreak_ += 1;
    if (ParticleElement* crash = ParticlesManager::Get(owner->CrashParticleName_))
      crash->Emit(transform().Position() + BreakPosition_, amount);
  }
  gameObject().SetLayer(kBrokenLayer);
  for (int i = 0; i < transform().ChildCount(); ++i)
    transform().GetChild(i)->gameObject().SetLayer(kBrokenLayer);
  const bool showcase = ctl && ctl->IsAnimMainMenuIsPlay_;
  if (!showcase && AudioCrash_) AudioCrash_->Play(AudioCrash_->AudioClip_, 1);
}

TW_REGISTER_COMPONENT(VehiclePart)

void VehiclePart::Describe(engine::FieldTable<VehiclePart>& t) { DescribePart(t); }
