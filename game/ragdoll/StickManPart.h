#pragma once
// One body part of the stick figure: a sprite on a rigid body hinged to its
// parent part. Every contact turns into damage: sounds, a bone break above the
// owner's BreakDmg, and at or above MinDmg a colour flash, blood and the hit
// event (the owner's PartOnHit). When its hinge breaks under load the part is
// torn off: blood from both ends and the tear event, once. It also carries the
// spring operations of the figure's muscle modes. The root part has no hinge
// and never tears.
//
// Lifetime: destroyed with its figure. Main thread only.
//
// Scene fields (content keys): "DmgMultiplier", "_desc", "_bone",
// "_ListTweenColor", "_SoundBodyHit", "_SoundBoneBreak".
#include <functional>
#include <string>
#include <vector>

#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"
#include "engine/physics/Joint.h"
#include "game/ragdoll/GroundCheck.h"

namespace engine {
class SpriteRenderer;
class HingeJoint;
class RigidBody;
class ParticleSystem;
}  // namespace engine

class StickMan;
class RandomAudio;
class SpriteTweenColor;
class SpriteTweenAlpha;
class DontGoThroughThings;

class StickManPart : public GroundCheck {
 public:
  // ---- Set when the part starts ------------------------------------------------
  engine::SpriteRenderer* _thisSprite = nullptr;
  engine::Color ColorDefault_ = engine::Color::White();
  engine::Ref<engine::HingeJoint> _hingleJoint;  // joint to the parent; null for the root
  engine::JointSpring Joint_;                    // the hinge's spring at start
  engine::RigidBody* _rigi = nullptr;
  StickMan* _stickMan = nullptr;  // owner, set by Init
  // Raised for every hit at or above MinDmg with the scaled damage.
  std::function<void(StickManPart*, int)> Hit_;
  // Whether the hit being raised broke the bone (its unscaled damage above
  // BreakDmg): the owner counts the same breaks the missions and achievements
  // were told of, not a figure re-derived from the rounded scaled damage.
  bool LastHitBroke_ = false;
  // Raised once when the part is torn off.
  std::function<void(StickManPart*)> Tear;
  bool IsTeared_ = false;
  bool IsHaveJoint_ = false;
  SpriteTweenColor* _tweenColor = nullptr;
  SpriteTweenAlpha* _tweenAlphaBone = nullptr;
  engine::ParticleSystem* _tearBlood = nullptr;        // at this part's end of the joint
  engine::ParticleSystem* _parentTearBlood = nullptr;  // at the parent's end

  // ---- Scene ------------------------------------------------------------------------
  engine::GameObject* _bone = nullptr;  // broken-bone picture, hidden until a break
  float DmgMultiplier = 1;
  std::vector<SpriteTweenColor*> ListTweenColor_;  // further pictures flashed with the part
  RandomAudio* SoundBodyHit_ = nullptr;
  RandomAudio* SoundBoneBreak_ = nullptr;
  std::string _desc;  // "Head", "Spine", "Leg", "Arm", ...

  static void Describe(engine::FieldTable<StickManPart>& t);

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  const std::string& Desc() const { return _desc; }
  void Init(StickMan* owner) { _stickMan = owner; }

  // dmg is the unscaled damage; points are the contact points of the hit
  // (world); bloodAmount scales the blood.
  void TakeDamage_(int dmg, const std::vector<engine::Vec3>& points, float bloodAmount);

  // Endless sequence: spring i for durations[i] seconds of game time, wrapping.
  // Ignored unless both lists have the same, non-zero length.
  void StartSpring(std::vector<engine::JointSpring> springs, std::vector<float> durations);
  void StartSpring(engine::JointSpring spring);
  // Holds the hinge's current angle with this stiffness.
  void StartSpring(float springForce, float damper);
  void ClearSpring();
  void ShowTear();
  // Gives the hinge the owner's break force and torque (done at the launch).
  void ArmBreakLimits();

  // Set up (Start ran); the figure may call the spring operations.
  bool Ready() const { return ready_; }

 private:
  engine::Task SpringSequence(std::vector<engine::JointSpring> springs, std::vector<float> durations);
  void MakeTearBlood();
  void StopSprings();

  engine::TaskHandle springTask_;
  bool ready_ = false;
};
