#pragma once
// The stick figure of a run: a tree of body parts (StickManPart), each a rigid
// body hinged to its parent with a spring. Before the launch the pose player
// holds it still (parts kinematic); _AddArowForce turns it into a ragdoll,
// grips it to the vehicle with breakable fixed joints and pushes it along the
// launch arrow. Every physics step it measures rest (ends the run), ground
// contact, air time, flips and the distance to the vehicle, and picks one of
// four muscle modes. Parts report hits and tears here; the figure turns them
// into score through GamePlayCTL::_instance.
//
// Lifetime: one per run, made from a character template under the play root
// and destroyed at every reset. A second one plays in the menu showcase, while
// GamePlayCTL::IsAnimMainMenuIsPlay_ is set: no score, end of run or scream.
// Main thread only.
//
// Scene fields (content keys): "ID", "_TargetFollowCam", "_Holder",
// "_HolderFoot", "_IsUseHolderFoot", "_ArrowStart", "_ArrowEnd", "_PosePlayer",
// "_ColorTakeDmg", "MinDmg", "BreakDmg", "HitTweenTime", "BreakTweenTime",
// "BloodNameParticle", "BloodStrenght", "_TearBlood", "_MaxForce", "_MinForce",
// "_AirScore", "_FlipScore", "_BreakForce", "BonesToSlowmo", "_AudioScream",
// "_ScreamSoundMinPitch", "_ScreamSoundMaxPitch", "_SoundOuch",
// "_SoundBodyHit", "_SoundBoneBreak", "_SoundOuchHit".
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"

namespace engine {
class FixedJoint;
class AudioSource;
class ParticleSystem;
class RigidBody;
class Collider;
}  // namespace engine

class StickManPart;
class Vehicle;
class PosePlayer;
class RandomAudio;

class StickMan : public engine::Component {
 public:
  // Reach of the launch arrow's end: the colliders it pushes (m).
  static constexpr float kArrowRadius = 0.1f;

  // Muscle mode.
  enum class Type { Fly = 0, Defend = 1, Relax = 2, OnVehicle = 3 };

  // ---- Parts and scene data -------------------------------------------------
  std::map<std::string, StickManPart*> AllStickPart_;            // every body part, by object name
  int ID = 1;                                                    // character ID (Func::StickManCurrent)
  engine::Transform* TargetFollowCam_ = nullptr;                 // the point the camera follows
  std::vector<engine::Transform*> Holder_;                       // grip points (hands, seat)
  std::vector<engine::Transform*> HolderFoot_;                   // foot points
  std::vector<engine::Ref<engine::FixedJoint>> HolderJoint_;     // grips made at launch
  std::vector<engine::Ref<engine::FixedJoint>> HolderJoinFoot_;  // foot grips made at launch
  bool IsHolderVehicle_ = false;
  bool IsUseHolderFoot_ = false;            // copied from the vehicle by GamePlayCTL
  engine::GameObject* ArrowEnd_ = nullptr;  // the push acts here, pointing from start to end
  engine::GameObject* ArrowStart_ = nullptr;
  PosePlayer* PosePlayer_ = nullptr;  // holds the figure in a pose; disabled at launch

  // ---- Run state --------------------------------------------------------------
  bool IsStart_ = false;        // launched
  bool IsGround_ = true;        // "spine1" is grounded, directly or through joints
  bool IsLeftVehicle_ = false;  // once farther than 2.4 from the vehicle

  // ---- Damage feedback (read by the parts) ------------------------------------
  engine::Color ColorTakeDmg_ = engine::Color::Red();
  int MinDmg = 0;               // smallest (unscaled) hit that flashes and is reported
  int BreakDmg = 0;             // a hit above this breaks the bone
  float HitTweenTime = 0.3f;    // seconds of the hit flash
  float BreakTweenTime = 1.0f;  // seconds of the bone picture's fade
  std::string BloodNameParticle = "Blood";
  float BloodStrenght = 1;
  engine::ParticleSystem* TearBlood_ = nullptr;  // copied to both ends of every joint

  // ---- Launch and score ----------------------------------------------------------
  int MaxForce_ = 500, MinForce_ = 100;  // launch force range
  float AirScore_ = 0, FlipScore_ = 0;   // base score of an air interval and of a flip
  float AirTime_ = 0;                    // seconds airborne this run
  int TotalBoneBreak_ = 0;
  float _rotation = 0;  // flip accumulator
  float StartAirTime_ = 0, AirCount_ = 0, FlipCount_ = 0;
  std::map<std::string, int> BrokenBones_;  // parts that took a scoring hit (count stays 0)
  std::vector<std::string> TearedParts;     // torn-off parts, in tearing order
  bool IsSleep_ = false;                    // at rest, the count-down runs
  float BreakForce_ = 30000;                // break force and torque of every body hinge (N, N·m)
  Type AnimType_ = Type::Fly;
  std::vector<std::string> BonesToSlowmo{"Head", "Spine"};

  // ---- Voices ------------------------------------------------------------------------
  engine::AudioSource* AudioScream_ = nullptr;
  float _screamPitch = 0;
  float ScreamSoundMinPitch_ = 0.75f, ScreamSoundMaxPitch_ = 1;
  RandomAudio* SoundOuch_ = nullptr;
  std::vector<engine::ClipPtr> SoundBodyHit_, SoundBoneBreak_, SoundOuchHit_;
  bool IsScreamPlay_ = false;

  static void Describe(engine::FieldTable<StickMan>& t);

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

  // ---- Operations ----------------------------------------------------------------------
  // Plays pose `name` (a pose-catalog name); unknown names log an error and keep the pose.
  void SetPose(std::string name);
  // The launch: `amount` is the force bar value (clamped to 0..1).
  void AddArowForce_(float amount);
  void SetHolder();
  // The body a grip point at `point` (world) would hold: that of the first
  // vehicle-part collider within reach (on a part's object or a child of it),
  // with its vehicle; null when none is in reach or it has no body.
  static engine::RigidBody* GripTarget(engine::Vec3 point, Vehicle** vehicle = nullptr);
  // The collider belongs to a vehicle part (on its object or a child of it).
  static bool IsVehicleCollider(const engine::Collider& c);
  void SetPartKinematic(bool kinematic);
  void SetAnim(Type type);
  // Lets go of the vehicle and jumps off.
  void Eject();
  void BreakJoinFoot_();
  bool CheckHolder_() const;      // a grip joint still exists
  bool CheckHolderFoot_() const;  // a foot joint still exists
  // Hit handler of every part: `damage` is already scaled by the part's DmgMultiplier.
  void PartOnHit(StickManPart* part, int damage);
  void PartOnTear(StickManPart* part);
  void Scream(float pitch);
  void StopScream();
  void SlowMo();

  // The part named `name`, or null.
  StickManPart* Part(const std::string& name) const;
  // A part with this name has been torn off.
  bool IsTorn(const std::string& name) const;
  // No grip joint was made at launch (none found a vehicle).
  bool NeverHeld() const { return !madeGrip_; }
  // The body hinges' break limits are armed (a few physics steps after the launch).
  bool BreakLimitsArmed() const { return breakLimitsArmed_; }

 private:
  engine::Task SlowTime(float time);
  engine::Task ArmBreakLimitsLater();
  engine::Task RestoreLayersLater(std::vector<std::pair<engine::Ref<engine::GameObject>, int>> layers);
  void CollectParts(engine::Transform& t);
  bool NearVehicle(engine::Vec3 center);
  void GripAll(const std::vector<engine::Transform*>& points, bool feet,
               std::vector<engine::Ref<engine::FixedJoint>>& out);
  bool Showcase() const;
  bool SoundOff() const;

  bool madeGrip_ = false;  // at least one grip joint was made at launch
  bool breakLimitsArmed_ = false;
  bool wasGround_ = true;
};
