/*
 * Drives the ragdoll figure from its pose through launch, ride, flight and rest, and reports
 * scores to the run controller. Awake collects the body parts by name and hooks their hit and tear
 * callbacks; AddArowForce_ starts the run by freeing the bodies, gripping the vehicle and pushing.
 * After that, FixedUpdate judges rest, air time, flips and nearness to the vehicle from the spine
 * and head, and chooses a muscle mode that SetAnim turns into joint springs. The callbacks record
 * hits and tears in BrokenBones_ and TearedParts, which influence the mode of later steps.
 */
#include "game/ragdoll/StickMan.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "game/progress/Func.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/PosePlayer.h"
#include "game/ragdoll/RandomAudio.h"
#include "game/ragdoll/StickManPart.h"
#include "game/run/GamePlayCTL.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehiclePart.h"

namespace {

// Every figure has these parts; the muscle modes address them by name.
constexpr const char* kRequiredParts[] = {"spine1", "spine2", "spine3", "head",  "armLU", "armLL", "armRU",
                                          "armRL",  "legLU",  "legLL",  "legRU", "legRL", "footL", "footR"};

// The vehicle part a collider belongs to: on the collider's own object or on
// its parent (colliders often sit on child objects of a part's body).
VehiclePart* VehiclePartOf(engine::GameObject& o) {
  if (auto* part = o.GetComponent<VehiclePart>()) return part;
  engine::GameObject* parent = o.Parent();
  return parent ? parent->GetComponent<VehiclePart>() : nullptr;
}

// The part's explicit link wins; the search up through its parents is the fallback.
Vehicle* OwnerOf(VehiclePart& part) {
  if (Vehicle* v = part._vehicle.Get()) return v;
  return part.gameObject().GetComponentInParent<Vehicle>();
}

GamePlayCTL* Ctl() { return GamePlayCTL::_instance; }

// Two spring settings for one limb, passed to StartSpring together with a duration for each.
struct FlySprings {
  const char* part;
  engine::JointSpring a, b;
};
// Left and right limbs hold the same two settings in opposite order (armLU 90 then -30, armRU -30
// then 90), so the two sides work against each other in flight.
const FlySprings kFly[] = {
    {"armLU", {35, 2, 90}, {35, 2, -30}}, {"armLL", {35, 2, 60}, {35, 2, 0}},
    {"armRU", {35, 2, -30}, {35, 2, 90}}, {"armRL", {35, 2, 0}, {35, 2, 60}},
    {"legLU", {45, 3, -25}, {45, 3, 75}}, {"legLL", {45, 3, 0}, {45, 3, -60}},
    {"legRU", {45, 3, 75}, {45, 3, -25}}, {"legRL", {45, 3, -60}, {45, 3, 0}},
};
constexpr float kFlyPhaseSeconds = 0.5f;

struct FixedSpring {
  const char* part;
  engine::JointSpring s;
};
const FixedSpring kDefend[] = {
    {"armLU", {100, 0, 25}},  {"armLL", {95, 0, 65}},   {"armRU", {100, 0, 35}},   {"armRL", {95, 0, 55}},
    {"legLU", {105, 0, 125}}, {"legLL", {105, 0, -95}}, {"legRU", {105, 0, 115}},  {"legRL", {105, 0, -105}},
    {"footL", {90, 0, 5}},    {"footR", {90, 0, -5}},   {"spine2", {120, 0, -25}}, {"spine3", {120, 0, -25}},
    {"head", {120, 0, -25}},
};

// Strength and damping only; unlike the tables above, it gives no third value.
struct HoldSpring {
  const char* part;
  float spring, damper;
};
const HoldSpring kOnVehicle[] = {
    {"armLU", 2000, 10},  {"armLL", 2000, 10},  {"armRU", 2000, 10}, {"armRL", 1000, 10}, {"legLU", 1000, 15},
    {"legLL", 1000, 15},  {"legRU", 1000, 15},  {"legRL", 1000, 15}, {"footL", 1000, 15}, {"footR", 1000, 10},
    {"spine2", 5000, 10}, {"spine3", 5000, 10}, {"head", 2000, 10},
};

constexpr float kRestSpeed = 3;       // m/s of "spine1"
constexpr float kAirInterval = 0.5f;  // seconds per air score
constexpr float kFlipTurn = 360;      // accumulated rad/s per flip (about one turn at 60 Hz)
constexpr float kLeaveVehicleRadius = 2.4f;
constexpr float kGroundProbeRadius = 1.6f;
constexpr float kDefendHeadSpeed = 3;
constexpr float kGripRadius = 0.15f;
constexpr int kSturdyVehicleId = 18;                         // grips to this vehicle hold more
constexpr float kGripBreak = 3000, kSturdyGripBreak = 4500;  // N and N·m
constexpr float kSlowScale = 0.2f;
// The eject jump: every part gets the same change of velocity, along the
// direction of a (10000, 50000) push, so the figure leaves whole (a push on
// one part would tear it) and clears the vehicle whatever its template's
// masses: about 3.5 m up and 2 m/s ahead of the vehicle.
const engine::Vec3 kEjectVelocity{1.65f, 8.25f, 0};  // m/s
// The body hinges take a few physics steps to share the launch push between
// the parts; their break limits are armed after that, so the launch itself
// never tears a limb.
constexpr int kArmBreakSteps = 6;
// While it leaves, the figure passes through the vehicle it sat in (a seated
// rider's legs sit under the tank or the dashboard and would hold it back).
constexpr int kEjectLayer = 10;             // "StickManEject": meets neither vehicles nor the figure
constexpr double kEjectPassSeconds = 0.35;  // game time, then it meets the vehicle again

}  // namespace

void StickMan::Describe(engine::FieldTable<StickMan>& t) {
  t.Field("ID", &StickMan::ID)
      .Field("_TargetFollowCam", &StickMan::TargetFollowCam_)
      .Field("_Holder", &StickMan::Holder_)
      .Field("_HolderFoot", &StickMan::HolderFoot_)
      .Field("_IsUseHolderFoot", &StickMan::IsUseHolderFoot_)
      .Field("_ArrowEnd", &StickMan::ArrowEnd_)
      .Field("_ArrowStart", &StickMan::ArrowStart_)
      .Field("_PosePlayer", &StickMan::PosePlayer_)
      .Field("_ColorTakeDmg", &StickMan::ColorTakeDmg_)
      .Field("MinDmg", &StickMan::MinDmg)
      .Field("BreakDmg", &StickMan::BreakDmg)
      .Field("HitTweenTime", &StickMan::HitTweenTime)
      .Field("BreakTweenTime", &StickMan::BreakTweenTime)
      .Field("BloodNameParticle", &StickMan::BloodNameParticle)
      .Field("BloodStrenght", &StickMan::BloodStrenght)
      .Field("_TearBlood", &StickMan::TearBlood_)
      .Field("_MaxForce", &StickMan::MaxForce_)
      .Field("_MinForce", &StickMan::MinForce_)
      .Field("_AirScore", &StickMan::AirScore_)
      .Field("_FlipScore", &StickMan::FlipScore_)
      .Field("_BreakForce", &StickMan::BreakForce_)
      .Field("BonesToSlowmo", &StickMan::BonesToSlowmo)
      .Field("_AudioScream", &StickMan::AudioScream_)
      .Field("_ScreamSoundMinPitch", &StickMan::ScreamSoundMinPitch_)
      .Field("_ScreamSoundMaxPitch", &StickMan::ScreamSoundMaxPitch_)
      .Field("_SoundOuch", &StickMan::SoundOuch_)
      .Field("_SoundBodyHit", &StickMan::SoundBodyHit_)
      .Field("_SoundBoneBreak", &StickMan::SoundBoneBreak_)
      .Field("_SoundOuchHit", &StickMan::SoundOuchHit_);
}

// ---------------------------------------------------------------- set-up

void StickMan::Awake() {
  // Starting as grounded makes a first step in the air count as a take-off, which sets the air
  // timer.
  IsGround_ = true;
  wasGround_ = true;
  CollectParts(transform());
  // The parts must be collected before this loop, since only parts in the table are initialised
  // and hooked up.
  for (auto& [name, part] : AllStickPart_) {
    part->Init(this);
    part->Hit_ = [this](StickManPart* p, int damage) { PartOnHit(p, damage); };
    part->Tear = [this](StickManPart* p) { PartOnTear(p); };
  }
  // A figure without one of these parts is removed at once, because the muscle modes and
  // FixedUpdate look them up by name.
  for (const char* name : kRequiredParts)
    if (!AllStickPart_.count(name)) {
      engine::Log::Error("StickMan '" + gameObject().Name() + "': missing body part '" + name +
                         "'; no figure");
      world().Destroy(&gameObject());
      return;
    }
}

void StickMan::CollectParts(engine::Transform& t) {
  for (int i = 0; i < t.ChildCount(); ++i) {
    engine::Transform* child = t.GetChild(i);
    auto* part = child->gameObject().GetComponent<StickManPart>();
    // A child that is no body part ends its branch: parts below it are not collected.
    if (!part) continue;
    const std::string& name = child->gameObject().Name();
    // The first part of a name is kept. A second one is not in the table, so it gets no Init and
    // no callbacks, though its children are still collected.
    if (!AllStickPart_.emplace(name, part).second)
      engine::Log::Warning("StickMan '" + gameObject().Name() + "': body part name '" + name +
                           "' is used twice");
    CollectParts(*child);
  }
}

void StickMan::OnDestroy() {
  // The callbacks hold a plain pointer to this figure, so a part that outlived it would otherwise
  // call into a destroyed object.
  for (auto& [name, part] : AllStickPart_) {
    part->Hit_ = nullptr;
    part->Tear = nullptr;
  }
}

StickManPart* StickMan::Part(const std::string& name) const {
  auto it = AllStickPart_.find(name);
  return it == AllStickPart_.end() ? nullptr : it->second;
}

bool StickMan::IsTorn(const std::string& name) const {
  return std::find(TearedParts.begin(), TearedParts.end(), name) != TearedParts.end();
}

// False when there is no run controller.
bool StickMan::Showcase() const { return Ctl() && Ctl()->IsAnimMainMenuIsPlay_; }
// Sound plays only while the setting is 1 (on); any other value is off.
bool StickMan::SoundOff() const { return Func::_instance && Func::_instance->Sound() != 1; }

// ---------------------------------------------------------------- pose and launch

void StickMan::SetPose(std::string name) {
  if (!PosePlayer_) {
    engine::Log::Error("StickMan '" + gameObject().Name() + "': no pose player for pose '" + name + "'");
    return;
  }
  if (!PosePlayer_->Enabled()) return;  // launched: the ragdoll moves on its own
  PosePlayer_->Play(name);
}

void StickMan::SetPartKinematic(bool kinematic) {
  for (auto& [name, part] : AllStickPart_)
    if (auto* rb = part->gameObject().GetComponent<engine::RigidBody>()) {
      rb->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
      // Must be read before SetKinematic overwrites the state. Bodies that were already free keep
      // their velocity.
      const bool release = rb->IsKinematic() && !kinematic;
      rb->SetKinematic(kinematic);
      // A posed part moved by the pose player carries the speed of that jump
      // (a pose can move it a metre in one frame); released, it starts still.
      if (release) {
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
      }
    }
}

// The order matters: the pose player is switched off so it cannot move the parts any more, the
// bodies are freed, the grips are made where the parts now are, and only then does the push act.
// With the arrow missing or hidden, the run still starts, but without a push.
void StickMan::AddArowForce_(float amount) {
  IsStart_ = true;
  if (PosePlayer_) PosePlayer_->SetEnabled(false);
  SetPartKinematic(false);
  StartTask(ArmBreakLimitsLater(), "arm-break-limits");
  SetHolder();
  if (!ArrowEnd_ || !ArrowEnd_->ActiveInHierarchy()) return;
  const engine::Vec3 end = ArrowEnd_->transform().Position();
  // Without a start marker the direction is zero, and so is the push.
  const engine::Vec3 start = ArrowStart_ ? ArrowStart_->transform().Position() : end;
  std::vector<engine::Collider*> found = engine::Physics::OverlapSphere(end, StickMan::kArrowRadius);
  if (!found.empty()) {
    const float r = engine::Random::Range(0.9f, 1.1f);
    // The force is shared among all colliders found. With a force range of 100 to 300, amount 0.5,
    // r = 1 and 4 colliders, f is (100 + 0.5 * 200) / 4 = 50.
    const float f = r * (MinForce_ + engine::math::Clamp01(amount) * (MaxForce_ - MinForce_)) /
                    static_cast<float>(found.size());
    // The direction is not normalised, so a longer arrow pushes harder: with f = 50, an arrow 2 m
    // long gives each share 2 * 2 * 50 = 200.
    engine::Vec3 dir = end - start;
    dir.z = 0;
    for (engine::Collider* c : found) {
      // Other colliders near the arrow tip get no push, yet they were counted in the divisor
      // above.
      if (!c->gameObject().GetComponent<StickManPart>()) continue;
      if (engine::RigidBody* rb = c->AttachedRigidbody())
        rb->AddForceAtPosition(dir * (2 * f), end, engine::ForceMode::Impulse);
    }
  }
  ArrowEnd_->SetActive(false);
}

// Fixes the body part that owns each grip point to the vehicle body found at that point. Points
// that are null, belong to no body part or touch no vehicle body are skipped, so a figure may end
// up with fewer grips than points, or none.
void StickMan::GripAll(const std::vector<engine::Transform*>& points, bool feet,
                       std::vector<engine::Ref<engine::FixedJoint>>& out) {
  for (engine::Transform* point : points) {
    if (!point) continue;
    StickManPart* owner = point->gameObject().GetComponentInParent<StickManPart>();
    if (!owner) continue;
    Vehicle* vehicle = nullptr;
    engine::RigidBody* body = GripTarget(point->Position(), &vehicle);
    if (!body) continue;
    auto* joint = owner->gameObject().AddComponent<engine::FixedJoint>();
    // The anchor is given in the part's own space, hence the conversion from the world position.
    joint->SetAnchor(owner->transform().InverseTransformPoint(point->Position()));
    joint->connectedBody = body;
    joint->SetEnablePreprocessing(false);
    // Only hand grips get the higher limit; feet use the normal one on any vehicle.
    const float limit = !feet && vehicle && vehicle->ID == kSturdyVehicleId ? kSturdyGripBreak : kGripBreak;
    joint->SetBreakForce(limit);
    joint->SetBreakTorque(limit);
    out.push_back(joint);
    // The grip is a ground link too: a rider is grounded through the vehicle.
    owner->AddLink(joint);
    // Only the hands count as holding on. Update clears IsHolderVehicle_ once the hand grips are
    // gone, while madeGrip_ stays set, so FixedUpdate can tell a rider who lost hold from one who
    // never had it.
    if (!feet) {
      IsHolderVehicle_ = true;
      madeGrip_ = true;
    }
  }
}

engine::RigidBody* StickMan::GripTarget(engine::Vec3 point, Vehicle** vehicle) {
  for (engine::Collider* c : engine::Physics::OverlapSphere(point, kGripRadius)) {
    VehiclePart* part = VehiclePartOf(c->gameObject());
    if (!part) continue;
    // The first vehicle collider decides; one without a body grips nothing.
    if (vehicle) *vehicle = OwnerOf(*part);
    return c->AttachedRigidbody();
  }
  return nullptr;
}

bool StickMan::IsVehicleCollider(const engine::Collider& c) {
  return VehiclePartOf(c.gameObject()) != nullptr;
}

void StickMan::SetHolder() {
  GripAll(Holder_, false, HolderJoint_);
  if (IsUseHolderFoot_) GripAll(HolderFoot_, true, HolderJoinFoot_);
}

// The list keeps its entries after joints break or are destroyed, so each one is tested. With two
// hand grips and one broken, the figure still holds on.
bool StickMan::CheckHolder_() const {
  return std::any_of(HolderJoint_.begin(), HolderJoint_.end(),
                     [](const auto& j) { return j && j->Exists(); });
}

bool StickMan::CheckHolderFoot_() const {
  return std::any_of(HolderJoinFoot_.begin(), HolderJoinFoot_.end(),
                     [](const auto& j) { return j && j->Exists(); });
}

void StickMan::Eject() {
  // The jump needs at least one living hand grip. The feet are let go in either case.
  if (CheckHolder_()) {
    for (auto& j : HolderJoint_)
      if (j) world().Destroy(j.Get());
    std::vector<std::pair<engine::Ref<engine::GameObject>, int>> layers;
    for (auto& [name, part] : AllStickPart_) {
      // Torn parts get neither the jump nor the layer change.
      if (IsTorn(name)) continue;
      if (part->_rigi) part->_rigi->AddForce(kEjectVelocity, engine::ForceMode::VelocityChange);
      // The old layer is saved before it is replaced; afterwards the eject layer would be restored
      // as if it were the original.
      layers.emplace_back(engine::Ref<engine::GameObject>(&part->gameObject()), part->gameObject().Layer());
      part->gameObject().SetLayer(kEjectLayer);
    }
    StartTask(RestoreLayersLater(std::move(layers)), "eject-pass");
  }
  BreakJoinFoot_();
}

engine::Task StickMan::RestoreLayersLater(
    std::vector<std::pair<engine::Ref<engine::GameObject>, int>> layers) {
  co_await engine::GameSeconds(kEjectPassSeconds);
  // A part can be destroyed during the wait, so each reference is tested first.
  for (auto& [object, layer] : layers)
    if (object) object->SetLayer(layer);
}

engine::Task StickMan::ArmBreakLimitsLater() {
  for (int i = 0; i < kArmBreakSteps; ++i) co_await engine::NextFixedStep();
  breakLimitsArmed_ = true;
  for (auto& [name, part] : AllStickPart_) part->ArmBreakLimits();
}

void StickMan::BreakJoinFoot_() {
  if (!IsUseHolderFoot_ || !CheckHolderFoot_()) return;
  for (auto& j : HolderJoinFoot_)
    if (j) world().Destroy(j.Get());
}

// ---------------------------------------------------------------- every step

bool StickMan::NearVehicle(engine::Vec3 center) {
  // A yes/no test that never looks at the figure's own parts (their layer is
  // left out before any contact is computed) and stops at the first vehicle part.
  const std::uint32_t mask = ~engine::layers::Bit(engine::layer_mask::NameToLayer("StickMan"));
  return engine::Physics::CheckSphere(center, kLeaveVehicleRadius, mask, true, [](const engine::Collider& c) {
    const engine::GameObject* parent = c.gameObject().Parent();
    return parent && parent->GetComponent<VehiclePart>();
  });
}

void StickMan::FixedUpdate() {
  // Nothing is judged or scored before the launch.
  if (!IsStart_) return;
  StickManPart* spine = Part("spine1");
  StickManPart* head = Part("head");
  if (!spine || !spine->_rigi || !head || !head->_rigi) return;
  GamePlayCTL* ctl = Ctl();

  // Rest.
  const float v = spine->_rigi->Velocity().Length();
  // The controller is told only when the state changes: End_ once on dropping below 3 m/s, StopEnd
  // on speeding up again. In the menu showcase a slow figure skips the rest of the step, so its
  // muscle mode stays as it was.
  if (v < kRestSpeed) {
    if (Showcase()) return;
    if (!IsSleep_) {
      IsSleep_ = true;
      if (ctl) ctl->End_();
    }
  } else if (IsSleep_) {
    IsSleep_ = false;
    // Past the run's time limit the count-down runs on whatever moves.
    if (ctl && !ctl->Overtime()) ctl->StopEnd();
  }

  // Ground and air.
  const float now = static_cast<float>(world().time().GameTime());
  IsGround_ = spine->CheckForGround();
  // Only the step that leaves the ground restarts the timer and the score ladder.
  if (wasGround_ && !IsGround_) {
    StartAirTime_ = now;
    AirCount_ = 0;
  }
  wasGround_ = IsGround_;
  if (IsGround_) {
    IsScreamPlay_ = false;
  } else {
    // The award grows while the figure stays up: with AirScore_ at 10, a flight of about 1.6 s
    // earns 10, 20 and 30. Landing and taking off again starts over at 10.
    if (now - StartAirTime_ > kAirInterval) {
      StartAirTime_ = now;
      if (ctl) ctl->AddScore(engine::math::RoundToInt(AirScore_ * (AirCount_ + 1)), ScoreEnum::Air);
      AirCount_ += 1;
      // Scream ignores further calls once IsScreamPlay_ is set, so the first call that gets
      // through decides the pitch for this flight.
      if (AirCount_ == static_cast<float>(engine::Random::Range(2, 4)) && AnimType_ == Type::Fly)
        Scream(engine::Random::Range(ScreamSoundMinPitch_, ScreamSoundMaxPitch_));
      Scream(1);
      // Feet still held after a full air interval are released.
      BreakJoinFoot_();
    }
    AirTime_ += world().time().FixedDeltaTime();
  }

  // Flips.
  _rotation += spine->_rigi->AngularVelocity().z;
  // Either spin direction counts. The sum restarts at zero after a flip, and each flip pays more
  // than the last: with FlipScore_ at 100, it is 100, then 200.
  if (std::fabs(_rotation) > kFlipTurn && !IsTorn("spine3") && !IsTorn("spine2")) {
    _rotation = 0;
    if (ctl) ctl->AddScore(engine::math::RoundToInt(FlipScore_ * (FlipCount_ + 1)), ScoreEnum::Flip);
    FlipCount_ += 1;
  }

  // Near the vehicle.
  bool near = false;
  // Once the figure has left, this stays so: the search is not repeated and OnVehicle cannot
  // return.
  if (!IsLeftVehicle_) {
    near = NearVehicle(spine->_rigi->Position());
    if (!near) IsLeftVehicle_ = true;
  }

  // Muscle mode.
  Type mode = Type::Fly;
  // The checks run in order of priority. A head with an entry in BrokenBones_ or a torn head or
  // upper spine leaves the body limp, wherever it is.
  if (BrokenBones_.count("head") || IsTorn("head") || IsTorn("spine3") || IsTorn("spine2")) {
    mode = Type::Relax;
  } else if (near && (IsHolderVehicle_ || !madeGrip_)) {
    // Reached while the hands hold on or when no hand grip was ever made. A rider who lost hold
    // goes on to the flight and ground checks even close to the vehicle.
    mode = Type::OnVehicle;
  } else {
    bool groundNear = IsGround_;
    if (!groundNear) {
      // Looks half a second ahead so that the figure braces before it lands: falling at 10 m/s,
      // the probe is 5 m below the head.
      const engine::Vec3 probe = head->_rigi->Position() + spine->_rigi->Velocity() * 0.5f;
      for (engine::Collider* c : engine::Physics::OverlapSphere(probe, kGroundProbeRadius))
        if (c->gameObject().GetComponent<Ground>()) {
          groundNear = true;
          break;
        }
    }
    // Near the ground, a fast head means bracing and a slow one means going limp. With no ground
    // near, the mode stays Fly.
    if (groundNear) mode = head->_rigi->Velocity().Length() > kDefendHeadSpeed ? Type::Defend : Type::Relax;
  }
  // Runs every step; SetAnim returns at once when the mode has not changed.
  SetAnim(mode);

  if (!CheckHolder_() && ctl) ctl->EnableEject(false);
}

void StickMan::Update() {
  // The voice slows with the game: at time scale 0.2, a pitch of 1 becomes 0.2.
  if (AudioScream_) AudioScream_->SetPitch(world().time().TimeScale() * _screamPitch);
  if (IsStart_ && IsHolderVehicle_ && !CheckHolder_()) IsHolderVehicle_ = false;
}

// ---------------------------------------------------------------- muscle modes

void StickMan::SetAnim(Type type) {
  // Without this check the springs would be cleared and started anew on every step, and the flight
  // phases would begin again each time.
  if (type == AnimType_) return;
  AnimType_ = type;
  // Clearing first matters for parts that the new mode does not name, which would keep their old
  // springs. For Relax, the clearing is the whole effect.
  for (auto& [name, part] : AllStickPart_) part->ClearSpring();
  switch (type) {
    case Type::Fly:
      for (const auto& f : kFly)
        if (StickManPart* p = Part(f.part)) p->StartSpring({f.a, f.b}, {kFlyPhaseSeconds, kFlyPhaseSeconds});
      for (const char* name : {"spine2", "spine3"})
        if (StickManPart* p = Part(name)) p->StartSpring(engine::JointSpring{100, 3, -10});
      break;
    case Type::Defend:
      for (const auto& d : kDefend)
        if (StickManPart* p = Part(d.part)) p->StartSpring(d.s);
      break;
    case Type::OnVehicle:
      for (const auto& h : kOnVehicle)
        if (StickManPart* p = Part(h.part)) p->StartSpring(h.spring, h.damper);
      break;
    case Type::Relax:
      break;
  }
}

// ---------------------------------------------------------------- hits and tears

void StickMan::PartOnHit(StickManPart* part, int damage) {
  // Contacts before the launch cost and score nothing.
  if (!IsStart_ || !part) return;
  GamePlayCTL* ctl = Ctl();
  const std::string& name = part->gameObject().Name();
  if (ctl) ctl->AddScore(damage, ScoreEnum::Regular);
  // The entry is made on the first hit, whether or not the bone broke. For the head this is enough
  // to switch FixedUpdate to Relax.
  if (!BrokenBones_.count(name)) {
    BrokenBones_[name] = 0;
    if (name == "head") {
      // The figure lets go of the vehicle: the hands, and the feet with them
      // (feet held on would keep a knocked-out rider pinned to the wreck).
      for (auto& j : HolderJoint_)
        if (j) world().Destroy(j.Get());
      BreakJoinFoot_();
    }
  }
  // Takes the part's multiplier out of the damage, so the voice below compares parts on one scale:
  // 30 at multiplier 1.5 counts as 20. A multiplier of 0 is treated as 1 to avoid dividing by
  // zero.
  const float mult = part->DmgMultiplier != 0 ? part->DmgMultiplier : 1.f;
  const float d = static_cast<float>(damage) / mult;
  if (part->LastHitBroke_ && !IsTorn(name)) {
    TotalBoneBreak_ += 1;
    const bool spineWhole = !IsTorn("head") && !IsTorn("spine3") && !IsTorn("spine2");
    const bool slowBone =
        std::find(BonesToSlowmo.begin(), BonesToSlowmo.end(), part->Desc()) != BonesToSlowmo.end();
    if (spineWhole && slowBone && !Showcase()) SlowMo();
    // This comes on top of the regular score above: with the entry at 0, a break of 40 damage adds
    // 40 there and 40 here.
    if (ctl) ctl->AddScore(damage * (BrokenBones_[name] + 1), ScoreEnum::BoneBreak);
  }
  const bool screaming = AudioScream_ && AudioScream_->IsPlaying();
  // The cry needs a strong enough hit on head or spine, no scream playing, a head without an
  // entry, a mode other than Fly, and a random draw of 1.
  if (!screaming && !BrokenBones_.count("head") && d > static_cast<float>(MinDmg) && AnimType_ != Type::Fly &&
      engine::Random::Range(0, 2) == 1 && (part->Desc() == "Head" || part->Desc() == "Spine") &&
      !Showcase() && SoundOuch_) {
    const float minDmg = MinDmg > 0 ? static_cast<float>(MinDmg) : 1.f;
    // With MinDmg at 20, d = 24 gives 24 / 30 = 0.8, and from 30 on the volume is full.
    SoundOuch_->Play(SoundOuchHit_, engine::math::Clamp01(d / (1.5f * minDmg)));
  }
}

void StickMan::PartOnTear(StickManPart* part) {
  if (!part) return;
  // Added before the points are computed, so this tear counts itself: at multiplier 1 the first
  // gives 75 * 5 = 375 and the second 75 * 6 = 450.
  TearedParts.push_back(part->gameObject().Name());
  const int points =
      static_cast<int>(part->DmgMultiplier * 75.f * static_cast<float>(TearedParts.size() + 4));
  if (GamePlayCTL* ctl = Ctl()) ctl->AddScore(points, ScoreEnum::Dismembered);
}

// ---------------------------------------------------------------- slow motion and voices

void StickMan::SlowMo() {
  if (Func::_instance && Func::_instance->Slow() == -1) return;
  world().time().SetTimeScale(kSlowScale);
  // The wait is in game time, which itself runs at a fifth of the speed, so 1/15 s lasts about a
  // third of a second for the player.
  StartTask(SlowTime(1.f / 15.f), "slow-time");
}

engine::Task StickMan::SlowTime(float time) {
  co_await engine::GameSeconds(time);
  // Returns to normal speed, whatever the scale was before.
  world().time().SetTimeScale(1);
}

void StickMan::Scream(float pitch) {
  if (SoundOff() || Showcase() || !AudioScream_ || AudioScream_->IsPlaying() || IsScreamPlay_) return;
  AudioScream_->SetVolume(0.4f);
  _screamPitch = pitch;
  // Stays set after the clip ends and is cleared on the ground, which limits the figure to one
  // scream per flight.
  IsScreamPlay_ = true;
  AudioScream_->Play();
}

void StickMan::StopScream() {
  if (SoundOff() || !AudioScream_ || !AudioScream_->IsPlaying()) return;
  AudioScream_->Stop();
}

TW_REGISTER_COMPONENT(StickMan)
