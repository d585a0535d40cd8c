/*
 * Turns what physics does to one body part into damage, effects and tearing. Contacts enter
 * through OnCollisionEnter, become a damage number and pass through TakeDamage_, which plays
 * sounds, marks breaks and hands the scaled result to the owner through Hit_. Separately,
 * FixedUpdate polls the hinge and, once it has gone, detaches the part and raises Tear. The owner
 * must be set through Init before Start, because the tear emitters are built from its template and
 * tearing is detected only when they exist. The spring calls share one task handle and act only
 * while the hinge lives.
 */
#include "game/ragdoll/StickManPart.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Contact.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/live/AchievementManager.h"
#include "game/live/MissionSet.h"
#include "game/progress/Func.h"
#include "game/ragdoll/DontGoThroughThings.h"
#include "game/ragdoll/ParticlesManager.h"
#include "game/ragdoll/RandomAudio.h"
#include "game/ragdoll/SpriteTweens.h"
#include "game/ragdoll/StickMan.h"
#include "game/run/GamePlayCTL.h"

namespace {

// False when no GamePlayCTL exists, so a figure without one behaves as in a normal run.
bool Showcase() { return GamePlayCTL::_instance && GamePlayCTL::_instance->IsAnimMainMenuIsPlay_; }

// Default break limit of a body hinge when the part has no owner (N, N·m).
constexpr float kDefaultBreakForce = 30000;

}  // namespace

void StickManPart::Describe(engine::FieldTable<StickManPart>& t) {
  t.Field("DmgMultiplier", &StickManPart::DmgMultiplier)
      .Field("_desc", &StickManPart::_desc)
      .Field("_bone", &StickManPart::_bone)
      .Field("_ListTweenColor", &StickManPart::ListTweenColor_)
      .Field("_SoundBodyHit", &StickManPart::SoundBodyHit_)
      .Field("_SoundBoneBreak", &StickManPart::SoundBoneBreak_);
}

void StickManPart::Start() {
  _thisSprite = gameObject().GetComponent<engine::SpriteRenderer>();
  // Read before a flash can tint the sprite, since this is the colour that each later flash fades
  // back to.
  if (_thisSprite) ColorDefault_ = _thisSprite->color;

  if (auto* hinge = gameObject().GetComponent<engine::HingeJoint>()) {
    _hingleJoint = hinge;
    // Kept as the rest state: muscle modes overwrite the hinge's spring, and ClearSpring puts this
    // one back.
    Joint_ = hinge->Spring();
    IsHaveJoint_ = true;
    // A hinge between two kinematic (posed) bodies reports meaningless forces,
    // so the limits are armed by the figure shortly after the launch (or now,
    // when that has happened).
    if (!_stickMan || _stickMan->BreakLimitsArmed()) ArmBreakLimits();
  }

  _rigi = gameObject().GetComponent<engine::RigidBody>();
  if (_rigi) _rigi->SetInterpolation(engine::RigidbodyInterpolation::None);

  _tweenColor = gameObject().GetComponent<SpriteTweenColor>();
  if (!_tweenColor && _thisSprite) {
    // The flash needs a tween; a template without one gets a stopped one.
    _tweenColor = gameObject().AddComponent<SpriteTweenColor>();
    _tweenColor->SetEnabled(false);
  }
  _tweenAlphaBone = _bone ? _bone->GetComponent<SpriteTweenAlpha>() : nullptr;

  SetupLinks();
  MakeTearBlood();
  ready_ = true;
}

// Does nothing without a live hinge, so it can be called on the root too. One number serves as
// both the force and the torque limit.
void StickManPart::ArmBreakLimits() {
  engine::HingeJoint* hinge = _hingleJoint.Get();
  if (!hinge) return;
  const float f = _stickMan ? _stickMan->BreakForce_ : kDefaultBreakForce;
  hinge->SetBreakForce(f);
  hinge->SetBreakTorque(f);
}

// Places two emitters at the joint, facing opposite ways. With z = 30, an arm's own emitter is
// turned to 210 and its parent's to 30; for a "Leg" the two are swapped. Without a hinge, owner or
// template, _tearBlood stays null.
void StickManPart::MakeTearBlood() {
  engine::HingeJoint* hinge = _hingleJoint.Get();
  if (!hinge || !_stickMan || !_stickMan->TearBlood_) return;
  engine::World& w = world();
  const engine::GameObject& tpl = _stickMan->TearBlood_->gameObject();
  const engine::Vec3 pos = transform().Position();
  const float z = transform().EulerAngles().z;
  const bool leg = _desc == "Leg";

  engine::GameObject* own =
      w.Instantiate(tpl, &gameObject(), pos, engine::Quat::Euler({0, 0, leg ? z : z + 180}));
  if (own) {
    own->SetName("Tear Blood");
    _tearBlood = own->GetComponent<engine::ParticleSystem>();
  }
  engine::RigidBody* parentBody = hinge->connectedBody.Get();
  // A hinge with no connected body falls back to the parent in the scene tree.
  engine::GameObject* parentObj = parentBody ? &parentBody->gameObject() : gameObject().Parent();
  engine::GameObject* other =
      w.Instantiate(tpl, parentObj, pos, engine::Quat::Euler({0, 0, leg ? z + 180 : z}));
  if (other) {
    other->SetName(gameObject().Name() + " tear blood");
    _parentTearBlood = other->GetComponent<engine::ParticleSystem>();
  }
  // Overrides the template's own loop and autoplay settings, so that the emitters stay silent
  // until ShowTear plays them.
  for (engine::ParticleSystem* p : {_tearBlood, _parentTearBlood})
    if (p) {
      p->loop = false;
      p->playOnAwake = false;
      p->Stop(true, true);
    }
}

void StickManPart::OnCollisionEnter(const engine::Collision& collision) {
  // The base class sees the contact first, even when the part has no owner and takes no damage.
  GroundCheck::OnCollisionEnter(collision);
  if (!_stickMan) return;
  // The fraction is cut off: a relative speed of 5 gives 7.5, so 7 damage.
  const int dmg = static_cast<int>(1.5f * collision.relativeVelocity.Length());
  std::vector<engine::Vec3> points;
  points.reserve(collision.contacts.size());
  for (const auto& c : collision.contacts) points.push_back(c.point);
  TakeDamage_(dmg, points, 1);
}

void StickManPart::TakeDamage_(int dmg, const std::vector<engine::Vec3>& points, float bloodAmount) {
  StickMan* owner = _stickMan;
  if (!owner) return;
  const std::string& name = gameObject().Name();
  // The match is by object name, so part names must be unique within a figure.
  if (std::find(owner->TearedParts.begin(), owner->TearedParts.end(), name) != owner->TearedParts.end())
    return;
  const bool showcase = Showcase();
  // Only a divisor for the volumes, kept at 1 or more to avoid dividing by zero. The break test
  // below uses the raw BreakDmg.
  const float breakDmg = owner->BreakDmg > 0 ? static_cast<float>(owner->BreakDmg) : 1.f;

  // With BreakDmg 100, a hit of 50 plays at 0.3, while a hit of 16 gives 0.096 and makes no sound.
  const float hitVolume = dmg * 0.6f / breakDmg;
  if (hitVolume > 0.1f && !showcase && SoundBodyHit_) SoundBodyHit_->Play(owner->SoundBodyHit_, hitVolume);

  // Written anew for each hit before Hit_ is raised, so the owner's handler reads the value for
  // this very hit. Damage equal to BreakDmg does not break.
  LastHitBroke_ = dmg > owner->BreakDmg;
  if (LastHitBroke_) {
    if (!showcase && SoundBoneBreak_) SoundBoneBreak_->Play(owner->SoundBoneBreak_, dmg * 0.4f / breakDmg);
    if (_bone) {
      _bone->SetActive(true);
      if (_tweenAlphaBone) {
        _tweenAlphaBone->SetDuration(owner->BreakTweenTime);
        _tweenAlphaBone->PlayFromStart(true);
      }
    }
    if (name == "head") owner->StopScream();
    if (!showcase) {
      if (AchievementManager::instance) AchievementManager::instance->AddProcess(GoalType::Bones, 1, _desc);
      if (MissionSet::_instance) MissionSet::_instance->CheckAndSetProcessMissionBreakBone(_desc);
    }
    // The saved count moves only while the current mission is about bones and asks for this part's
    // _desc.
    if (MissionSet::_instance && MissionSet::_instance->MissionType_ == GoalType::Bones && Func::_instance &&
        Func::_instance->PartBreakBoneMission() == _desc && !showcase)
      Func::_instance->SetMissionSaveCurrentCount(Func::_instance->MissionSaveCurrentCount() + 1);
  }

  // Tests the unscaled damage. Sounds and break effects have already happened by now; flash, blood
  // and Hit_ are skipped.
  if (dmg < owner->MinDmg) return;

  if (_tweenColor) {
    _tweenColor->from = owner->ColorTakeDmg_;
    _tweenColor->to = ColorDefault_;
    _tweenColor->SetDuration(owner->HitTweenTime);
    _tweenColor->PlayFromStart(true);
  }
  // Only the start colour is set here, so each picture fades to the end colour it already holds.
  for (SpriteTweenColor* t : ListTweenColor_) {
    if (!t) continue;
    t->from = owner->ColorTakeDmg_;
    t->SetDuration(owner->HitTweenTime);
    t->PlayFromStart(true);
  }

  // Blood needs the scaled damage above MinDmg, but Hit_ does not. With MinDmg 20 and a multiplier
  // of 0.5, a hit of 24 becomes 12: it flashes and reports 12 without blood.
  const int scaled = engine::math::RoundToInt(DmgMultiplier * static_cast<float>(dmg));
  if (scaled > owner->MinDmg) {
    if (ParticleElement* blood = ParticlesManager::Get(owner->BloodNameParticle)) {
      const float amount = owner->BloodStrenght * bloodAmount * scaled * (DmgMultiplier + 1) / 10000.f;
      // Each contact point gets the full amount. Scaled damage 30 with multiplier 1.5 and both
      // blood factors at 1 gives 30 * 2.5 / 10000 = 0.0075.
      for (const engine::Vec3& p : points) blood->Emit(p, amount);
    }
  }
  if (Hit_) Hit_(this, scaled);
}

void StickManPart::FixedUpdate() {
  if (!_stickMan || !_stickMan->IsStart_ || !IsHaveJoint_ || IsTeared_ || !_tearBlood) return;
  engine::HingeJoint* hinge = _hingleJoint.Get();
  if (hinge && hinge->Exists()) return;
  // Set first, so later steps return early and the tear is handled once.
  IsTeared_ = true;
  // A running spring sequence has no hinge left to drive.
  StopSprings();
  if (auto* d = gameObject().GetComponent<DontGoThroughThings>()) d->SetEnabled(false);
  transform().SetParent(&_stickMan->transform(), true);
  if (_stickMan->TearBlood_) {
    ShowTear();
    if (Tear) Tear(this);
  }
}

void StickManPart::ShowTear() {
  if (_tearBlood) _tearBlood->Play();
  if (_parentTearBlood) _parentTearBlood->Play();
  if (ParticleElement* blood = ParticlesManager::Get("Blood")) blood->Emit(transform().Position(), 0.5f);
}

void StickManPart::StopSprings() { StopTask(springTask_); }

void StickManPart::ClearSpring() {
  engine::HingeJoint* hinge = _hingleJoint.Get();
  if (!hinge) return;
  // The sequence must end first, or its next step would overwrite the restored spring.
  StopSprings();
  hinge->SetSpring(Joint_);
}

void StickManPart::StartSpring(engine::JointSpring spring) {
  engine::HingeJoint* hinge = _hingleJoint.Get();
  if (!hinge) return;
  hinge->SetUseSpring(true);
  hinge->SetSpring(spring);
}

void StickManPart::StartSpring(float springForce, float damper) {
  engine::HingeJoint* hinge = _hingleJoint.Get();
  if (!hinge) return;
  StopSprings();
  hinge->SetUseSpring(true);
  // The target is the angle at the moment of the call, so the joint stiffens where it is instead
  // of swinging to a preset pose.
  hinge->SetSpring({springForce, damper, hinge->Angle()});
}

void StickManPart::StartSpring(std::vector<engine::JointSpring> springs, std::vector<float> durations) {
  // Checked before the running sequence is stopped, so a rejected call leaves that one going.
  if (!_hingleJoint || springs.size() != durations.size() || springs.empty()) return;
  StopSprings();
  springTask_ = StartTask(SpringSequence(std::move(springs), std::move(durations)), "part-springs");
}

// The lists are taken by value because the task outlives the call that started it. With durations
// 0.2 and 0.3, spring 0 is set at 0 s, spring 1 at 0.2 s and spring 0 again at 0.5 s.
engine::Task StickManPart::SpringSequence(std::vector<engine::JointSpring> springs,
                                          std::vector<float> durations) {
  if (engine::HingeJoint* h = _hingleJoint.Get()) h->SetUseSpring(true);
  size_t i = 0;
  for (;;) {
    // Looked up again after each wait, since the hinge may have broken meanwhile; that ends the
    // loop.
    engine::HingeJoint* hinge = _hingleJoint.Get();
    if (!hinge) break;
    hinge->SetSpring(springs[i]);
    const double wait = durations[i];
    co_await engine::GameSeconds(wait);
    i = (i + 1) % springs.size();
  }
}

TW_REGISTER_COMPONENT(StickManPart)
