// Named hit effects, ground dust and speed-up, hit sounds and slow-on-hit.
#include <cmath>

#include "RagdollFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/PrefStore.h"
#include "engine/physics/Contact.h"
#include "engine/render/ParticleSystem.h"
#include "game/progress/Func.h"
#include "game/ragdoll/ParticlesManager.h"
#include "game/ragdoll/RandomAudio.h"
#include "game/ragdoll/SlowOnHit.h"
#include "game/ragdoll/SoundHit.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehiclePart.h"

using namespace ragdoll_test;

namespace {

// Drives the hit feedback components in a small world that holds a particle manager with two
// effects, "dust" and "Blood". Several cases build a collision by hand with Hit and call the
// component's handler directly, so speed, contact count and the other object are exact; the
// falling-ball case goes through the physics instead. Outcomes are read from the dust system's
// particle count and start values, the vehicle's push count, the sound's play count and the
// world's time scale.
class HitFeedbackTest : public RagdollWorld {
 protected:
  // The preference store goes in before the base builds the world, so components created there
  // already run on an empty one. The effect children are made before the manager is added, and the
  // lookup comes last.
  void SetUp() override {
    engine::InstallPrefs(engine::PrefStore::InMemory());
    RagdollWorld::SetUp();
    auto* mng = World().CreateObject("ParticleMng");
    dustSystem = Effect(mng, "dust");
    Effect(mng, "Blood");
    manager = mng->AddComponent<ParticlesManager>();
    dust = ParticlesManager::Get("dust");
  }
  // The world goes first; the new store then drops whatever was written while the components lived
  // or shut down.
  void TearDown() override {
    RagdollWorld::TearDown();
    engine::InstallPrefs(engine::PrefStore::InMemory());
  }

  // With looping off and an emission rate of 0, particles come from explicit bursts alone, and the
  // 10000 cap lies far above any count tested. Lifetime 0.5, speed 2 and size 0.3 are the base
  // values that the scaling case multiplies, and they are set before the ParticleElement is added.
  engine::ParticleSystem* Effect(engine::GameObject* parent, const char* name) {
    auto* o = World().CreateObject(name, parent);
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->loop = false;
    ps->emissionRate = 0;
    ps->maxParticles = 10000;
    ps->startLifetime = 0.5f;
    ps->startSpeed = 2;
    ps->startSize = 0.3f;
    o->AddComponent<ParticleElement>();
    return ps;
  }

  // A contact event from a static surface's point of view.
  static engine::Collision Hit(engine::Vec3 relativeVelocity, int points, engine::GameObject* other = nullptr,
                               engine::RigidBody* body = nullptr) {
    engine::Collision c;
    c.gameObject = other;
    c.rigidbody = body;
    c.relativeVelocity = relativeVelocity;
    // The points lie at x = 0, 1, 2 and so on, each with an upward normal.
    for (int i = 0; i < points; ++i) c.contacts.push_back({{static_cast<float>(i), 0, 0}, {0, 1, 0}});
    return c;
  }

  // The world owns all three objects, so the pointers are good until TearDown resets it.
  ParticlesManager* manager = nullptr;
  ParticleElement* dust = nullptr;
  engine::ParticleSystem* dustSystem = nullptr;
};

TEST_F(HitFeedbackTest, LookupIgnoresLetterCase) {
  ASSERT_NE(dust, nullptr);
  EXPECT_EQ(ParticlesManager::Get("DUST"), dust);
  EXPECT_EQ(ParticlesManager::Get("Dust"), dust);
  EXPECT_NE(ParticlesManager::Get("blood"), nullptr);
  // SetUp creates no such effect, and the existing "dust" must not match as part of the longer
  // name.
  EXPECT_EQ(ParticlesManager::Get("wheeldust"), nullptr);
  EXPECT_EQ(ParticlesManager::_instance, manager);
  EXPECT_FALSE(dustSystem->playOnAwake);
}

TEST_F(HitFeedbackTest, BurstScalesWithClampedStrength) {
  ASSERT_NE(dust, nullptr);
  struct Case {
    float strength;
    int count;
    float scale;  // of lifetime, speed and size
  };
  // Strength is held within 0..5 before it scales the ten base particles. So 10 acts like 5 and
  // gives 50 particles, lifetime 2.5, speed 10 and size 1.5, while -2 acts like 0.
  const Case cases[] = {
      {1, 10, 1},        {10, 50, 5}, {5, 50, 5},
      {0, 0, 0},         {-2, 0, 0},  {0.25f, 2, 0.25f},  // 2.5 particles: halves go to even
      {0.75f, 8, 0.75f},                                  // 7.5 -> 8
  };
  for (const Case& c : cases) {
    // Particles of the previous case would add to this count. The start values are not reset here:
    // each burst must scale from the original ones, so 5 after 10 still gives a lifetime of 2.5.
    dustSystem->Clear();
    dust->Emit({1, 2, 0}, 30, c.strength);
    SCOPED_TRACE(c.strength);
    EXPECT_EQ(dust->Count(), c.count);
    EXPECT_EQ(dustSystem->ParticleCount(), c.count);
    EXPECT_FLOAT_EQ(dustSystem->startLifetime, 0.5f * c.scale);
    EXPECT_FLOAT_EQ(dustSystem->startSpeed, 2 * c.scale);
    EXPECT_FLOAT_EQ(dustSystem->startSize, 0.3f * c.scale);
  }
  EXPECT_NEAR(dust->transform().Position().x, 1, 1e-5);
  EXPECT_NEAR(dust->transform().Position().y, 2, 1e-5);
  // The second argument of Emit is a turn about z in degrees.
  EXPECT_NEAR(dust->transform().EulerAngles().z, 30, 1e-3);

  // Switched-off flags keep the start value; the count stays at the base.
  dust->_affectCount = false;
  dust->_affectSize = false;
  dustSystem->Clear();
  // Speed still has its flag on, so strength 2 doubles it from 2 to 4 while count and size stay at
  // 10 and 0.3.
  dust->Emit({0, 0, 0}, 0, 2);
  EXPECT_EQ(dustSystem->ParticleCount(), 10);
  EXPECT_FLOAT_EQ(dustSystem->startSize, 0.3f);
  EXPECT_FLOAT_EQ(dustSystem->startSpeed, 4);
}

TEST_F(HitFeedbackTest, ColourAndStop) {
  ASSERT_NE(dust, nullptr);
  dust->ChangeColor(true);
  EXPECT_NEAR(dustSystem->startColor.r, 0.686f, 1e-5);
  EXPECT_NEAR(dustSystem->startColor.g, 0.196f, 1e-5);
  dust->ChangeColor(false);
  EXPECT_EQ(dustSystem->startColor.r, 0);
  dustSystem->Play();
  ASSERT_TRUE(dustSystem->IsPlaying());
  manager->StopAllEffect();
  EXPECT_FALSE(dustSystem->IsPlaying());
}

TEST_F(HitFeedbackTest, GroundThrowsDustFromStrength26AtUpToThreePoints) {
  Ground* ground = MakeGround(0)->GetComponent<Ground>();
  struct Case {
    float relative;
    float bodySpeed;  // the other body's own speed adds to the strength
    int points;
    int particles;  // one per point at these strengths
  };
  // The two speeds are added before truncation: 13 + 13 = 26 throws dust, 13 + 12.5 = 25.5 becomes
  // 25 and does not.
  const Case cases[] = {
      {25.9f, 0, 2, 0},                 // truncated to 25
      {26, 0, 2, 2},    {26, 0, 5, 3},  // only the first three points
      {13, 13, 1, 1},   {13, 12.5f, 1, 0},
  };
  auto* ball = World().CreateObject("Ball");
  ball->AddComponent<engine::SphereCollider>();
  auto* rb = ball->AddComponent<engine::RigidBody>();
  // With almost no mass a burst stays at one particle per point, so the total shows how many
  // points were used.
  rb->SetMass(0.001f);
  rb->SetUseGravity(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative + c.bodySpeed);
    rb->SetVelocity({c.bodySpeed, 0, 0});
    dustSystem->Clear();
    // The body is passed only when it has speed of its own, so the other rows also cover a
    // collision without a rigid body.
    ground->OnCollisionEnter(Hit({0, c.relative, 0}, c.points, ball, c.bodySpeed > 0 ? rb : nullptr));
    EXPECT_EQ(dustSystem->ParticleCount(), c.particles);
  }

  // Heavier bodies throw more: 40 m/s, mass 2 -> 40 * 2.5 / 200 = 0.5 -> 5 particles.
  rb->SetMass(2);
  // The last case left 12.5 m/s on the body, which would otherwise be added to the 40.
  rb->SetVelocity({0, 0, 0});
  dustSystem->Clear();
  ground->OnCollisionEnter(Hit({0, 40, 0}, 1, ball, rb));
  EXPECT_EQ(dustSystem->ParticleCount(), 5);
}

TEST_F(HitFeedbackTest, AFastBallLandingThrowsDustAndASlowOneDoesNot) {
  MakeGround(0);
  // The ball's underside starts 0.38 m above the ground and covers that in about 12 frames, so 30
  // frames include the landing.
  Throw({-2, 0.5f, 0}, {0, -2, 0}, 2);
  Frames(30);
  EXPECT_EQ(dustSystem->ParticleCount(), 0);
  Throw({2, 1.5f, 0}, {0, -30, 0}, 2);
  ASSERT_TRUE(FramesUntil(30, [&] { return dustSystem->ParticleCount() > 0; }));
}

TEST_F(HitFeedbackTest, SpeedUpPushesIntactVehiclePartsOnceLaunched) {
  Ground* strip = MakeGround(0)->GetComponent<Ground>();
  strip->UseSpeedUp_ = true;
  strip->frame = 3;
  strip->time = 0;
  auto* root = World().CreateObject("Vehicle");
  Vehicle* vehicle = root->AddComponent<Vehicle>();
  auto* wheel = World().CreateObject("Wheel", root);
  VehiclePart* part = wheel->AddComponent<VehiclePart>();
  // The part has to find its vehicle before a contact can push it.
  Frames(1);
  ASSERT_EQ(part->_vehicle.Get(), vehicle);

  strip->OnCollisionStay(Hit({}, 1, wheel));
  EXPECT_EQ(vehicle->PushCount(), 0) << "not launched";

  ctl->IsStartGame_ = true;
  strip->OnCollisionStay(Hit({}, 1, wheel));
  strip->OnCollisionStay(Hit({}, 1, wheel));
  EXPECT_EQ(vehicle->PushCount(), 1) << "a running push ignores the next";
  // A push still running would swallow the next one, so it must end before the count can rise
  // again.
  ASSERT_TRUE(FramesUntil(20, [&] { return !vehicle->Pushing(); }));
  strip->OnCollisionStay(Hit({}, 1, wheel));
  EXPECT_EQ(vehicle->PushCount(), 2);
  ASSERT_TRUE(FramesUntil(20, [&] { return !vehicle->Pushing(); }));

  // The run is started and no push is active here, so the broken flag alone holds back the first
  // contact and the strip's switch alone the second.
  part->IsBroken_ = true;
  strip->OnCollisionStay(Hit({}, 1, wheel));
  strip->UseSpeedUp_ = false;
  part->IsBroken_ = false;
  strip->OnCollisionStay(Hit({}, 1, wheel));
  EXPECT_EQ(vehicle->PushCount(), 2) << "broken part, or not a speed-up strip";
}

TEST_F(HitFeedbackTest, SoundHitNeedsABodyPartFastEnoughAndSoundOn) {
  auto* funcObject = World().CreateObject("Func");
  Func* func = funcObject->AddComponent<Func>();
  StickMan* figure = MakeFigure({0, 5, 0});
  ASSERT_NE(figure, nullptr);
  engine::GameObject* part = nullptr;
  for (StickManPart* p : figure->gameObject().GetComponentsInChildren<StickManPart>(true)) {
    part = &p->gameObject();
    break;
  }
  ASSERT_NE(part, nullptr);
  auto* wall = World().CreateObject("Wall");
  SoundHit* sound = wall->AddComponent<SoundHit>();
  sound->AudioClip_ = {engine::AudioClip::Load("Sounds/Hit1")};
  ASSERT_NE(sound->AudioClip_[0], nullptr);

  // The limit lies between 9.9 and 10 m/s, and 10 itself already plays.
  sound->OnCollisionEnter(Hit({9.9f, 0, 0}, 1, part));
  sound->OnCollisionEnter(Hit({20, 0, 0}, 1, wall));  // not a body part
  EXPECT_EQ(sound->PlayCount(), 0);
  sound->OnCollisionEnter(Hit({10, 0, 0}, 1, part));
  EXPECT_EQ(sound->PlayCount(), 1);

  ctl->IsAnimMainMenuIsPlay_ = true;
  sound->OnCollisionEnter(Hit({20, 0, 0}, 1, part));
  // Cleared again so that the silence further down can come only from the sound setting.
  ctl->IsAnimMainMenuIsPlay_ = false;
  EXPECT_EQ(sound->PlayCount(), 1) << "silent during the showcase";

  func->SetSound(-1);
  sound->OnCollisionEnter(Hit({20, 0, 0}, 1, part));
  // The setting also mutes a direct Play call, not just collisions.
  sound->Play(sound->AudioClip_, 1);
  EXPECT_EQ(sound->PlayCount(), 1) << "sound off";
  func->SetSound(1);
  sound->Play(sound->AudioClip_, 1);
  EXPECT_EQ(sound->PlayCount(), 2);
}

TEST_F(HitFeedbackTest, SlowOnHitSlowsTimeAQuarterSecondLater) {
  auto* o = World().CreateObject("Slow");
  SlowOnHit* slow = o->AddComponent<SlowOnHit>();
  // No other object or body is given and the speed is just 1 m/s: the handler needs none of them
  // to start the delay.
  slow->OnCollisionEnter(Hit({1, 0, 0}, 1));
  Frames(13);  // 0.217 s
  EXPECT_EQ(World().time().TimeScale(), 1);
  // 16 frames make 0.267 s, just past the quarter second.
  Frames(3);
  EXPECT_FLOAT_EQ(World().time().TimeScale(), 0.01f);
}

}  // namespace
