// Particle systems: counts and lifetimes, emission over a cycle, looping
// bursts, simulation space, gravity, children, and drawing.
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include "RenderFixture.h"

namespace engine {
namespace {

using namespace engine::testing;

// Checks particle systems mostly by count and position, stepping time by hand with Simulate() so
// that each expected number can be worked out. Make() returns a system that is awake but idle, and
// a test then turns on only the settings it needs. Two tests do without it: one needs the default
// start on waking and runs whole world frames, the other draws through a RenderScene and reads
// pixels. The rest call Emit() or Play() first, since an idle system has nothing to simulate.
class ParticleTest : public ::testing::Test {
 protected:
  ParticleSystem* Make(const char* name = "Fx", GameObject* parent = nullptr) {
    // Built inactive-safe: playOnAwake is switched off before the object wakes.
    world_.BeginBuild();
    GameObject* o = world_.CreateObject(name, parent);
    ParticleSystem* p = o->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    // With no speed and no rate, a particle appears or moves only because of what the test sets
    // afterwards.
    p->startSpeed = 0;
    p->emissionRate = 0;
    world_.EndBuild();
    world_.Wake(*o);
    return p;
  }
  World world_;
};

TEST_F(ParticleTest, EmittedParticlesLiveTheirLifetimeThenGo) {
  ParticleSystem* p = Make();
  p->startLifetime = 1;
  p->Emit(12);
  EXPECT_EQ(p->ParticleCount(), 12);
  EXPECT_FALSE(p->IsPlaying());  // emitting alone is not playing
  // The ages reached are 0.5, 0.99 and 1.01 against a lifetime of 1, so only the last step may
  // remove them.
  p->Simulate(0.5f);
  EXPECT_EQ(p->ParticleCount(), 12);
  p->Simulate(0.49f);
  EXPECT_EQ(p->ParticleCount(), 12);
  p->Simulate(0.02f);
  EXPECT_EQ(p->ParticleCount(), 0);

  // The cap cuts an emission short instead of refusing it: 8 asked for, 5 made. Zero and negative
  // counts change nothing.
  p->maxParticles = 5;
  p->Emit(8);
  EXPECT_EQ(p->ParticleCount(), 5);
  p->Emit(0);
  p->Emit(-3);
  EXPECT_EQ(p->ParticleCount(), 5);
}

TEST_F(ParticleTest, RateFillsOneCycleThenAFinishedSystemStopsPlaying) {
  ParticleSystem* p = Make();
  p->emissionRate = 16;  // 2 per 1/8 s step
  p->duration = 1;
  p->loop = false;
  // Chosen to fall between whole steps: four steps take 0.5 s and five take 0.625 s, so no
  // particle expires exactly on a step and rounding cannot change the counts.
  p->startLifetime = 0.55f;
  p->Play();
  EXPECT_TRUE(p->IsPlaying());
  for (int i = 0; i < 4; ++i) p->Simulate(0.125f);
  EXPECT_EQ(p->ParticleCount(), 8);
  for (int i = 0; i < 4; ++i) p->Simulate(0.125f);  // the cycle ends after one second
  EXPECT_FALSE(p->IsEmitting());
  EXPECT_TRUE(p->IsPlaying());       // its particles still live
  EXPECT_EQ(p->ParticleCount(), 8);  // the last half second's worth
  p->Simulate(0.125f);
  EXPECT_EQ(p->ParticleCount(), 6);  // nothing new comes
  // Longer than a whole lifetime, so the six that are left die in one step, and only then does the
  // system stop playing.
  p->Simulate(0.6f);
  EXPECT_EQ(p->ParticleCount(), 0);
  EXPECT_FALSE(p->IsPlaying());
}

TEST_F(ParticleTest, LoopingSystemBurstsEveryCycleUntilStopped) {
  ParticleSystem* p = Make();
  p->burstCount = 5;
  p->duration = 0.5f;
  p->loop = true;
  p->startLifetime = 10;
  p->Play();
  // The first burst comes with Play() itself, before any time passes. Later ones come at 0.5 s and
  // 1 s, and the long lifetime keeps them all countable.
  EXPECT_EQ(p->ParticleCount(), 5);
  p->Simulate(0.5f);
  EXPECT_EQ(p->ParticleCount(), 10);
  p->Simulate(0.25f);
  EXPECT_EQ(p->ParticleCount(), 10);
  p->Simulate(0.25f);
  EXPECT_EQ(p->ParticleCount(), 15);
  p->Stop();
  EXPECT_FALSE(p->IsPlaying());
  p->Simulate(1.f);
  EXPECT_EQ(p->ParticleCount(), 15);  // stopping lets them live on
  // The second argument also removes the particles that are still alive.
  p->Stop(true, true);
  EXPECT_EQ(p->ParticleCount(), 0);
}

TEST_F(ParticleTest, LocalParticlesFollowTheEmitterWorldOnesStay) {
  for (ParticleSpace space : {ParticleSpace::Local, ParticleSpace::World}) {
    SCOPED_TRACE(space == ParticleSpace::Local ? "local" : "world");
    ParticleSystem* p = Make();
    p->simulationSpace = space;
    p->startSpeed = 1;
    p->spreadAngle = 0;
    p->startLifetime = 10;
    p->Emit(1);
    p->Simulate(1.f);  // one unit up
    p->transform().SetPosition({3, 0, 0});
    p->transform().SetEulerAngles({0, 0, 90});
    p->PrepareFrame(0);
    Vec3 w = p->ParticleWorldPosition(0);
    // The particle rose to (0, 1, 0). In local space the quarter turn about z makes that (-1, 0,
    // 0), and the move by 3 gives (2, 0, 0); in world space it stays where it was.
    Vec3 want = space == ParticleSpace::Local ? Vec3{3 - 1, 0, 0} : Vec3{0, 1, 0};
    EXPECT_NEAR(w.x, want.x, 1e-4f);
    EXPECT_NEAR(w.y, want.y, 1e-4f);
  }
}

TEST_F(ParticleTest, EmitterTurnAimsTheParticlesAndGravityPullsDown) {
  ParticleSystem* p = Make();
  p->simulationSpace = ParticleSpace::World;
  p->transform().SetEulerAngles({0, 0, -90});  // local up points along +x
  p->startSpeed = 2;
  p->spreadAngle = 0;
  p->startLifetime = 10;
  p->gravityModifier = 1;
  p->Emit(1);
  for (int i = 0; i < 100; ++i) p->Simulate(0.01f);
  Vec3 w = p->ParticleWorldPosition(0);
  EXPECT_NEAR(w.x, 2.f, 1e-3f);
  // Gravity alone gives 0.5 * 9.81 = 4.905 after one second. Moving in steps of 0.01 s can differ
  // from that by about 0.5 * 9.81 * 0.01 = 0.049, hence the wide tolerance.
  EXPECT_NEAR(w.y, -0.5f * 9.81f, 0.06f);
}

TEST_F(ParticleTest, PlayAndStopReachChildrenAndDeactivationClears) {
  ParticleSystem* parent = Make("Parent");
  ParticleSystem* child = Make("Child", &parent->gameObject());
  // The argument decides whether the call reaches the children: false starts the parent alone.
  parent->Play(false);
  EXPECT_FALSE(child->IsPlaying());
  parent->Play(true);
  EXPECT_TRUE(child->IsPlaying());
  parent->Stop(true);
  EXPECT_FALSE(child->IsPlaying());

  child->Emit(4);
  parent->Emit(4);
  // Only the parent is switched off, but the child becomes inactive with it, so both must lose
  // their particles.
  parent->gameObject().SetActive(false);
  EXPECT_EQ(parent->ParticleCount(), 0);
  EXPECT_EQ(child->ParticleCount(), 0);
}

TEST_F(ParticleTest, PlayOnAwakeStartsWhenTheObjectWakesAndUpdatesOnGameTime) {
  GameObject* o = world_.CreateObject("Auto");
  world_.time().SetTimeScale(0.5f);
  ParticleSystem* p = o->AddComponent<ParticleSystem>();  // playOnAwake by default
  EXPECT_TRUE(p->IsPlaying());
  p->emissionRate = 60;
  p->startLifetime = 100;
  for (int i = 0; i < 60; ++i) world_.Frame(1.f / 60.f);  // one real second, half a game second
  // 60 particles a second over half a game second make 30. One either way allows for rounding of
  // the summed frame times.
  EXPECT_NEAR(p->ParticleCount(), 30, 1);
}

TEST(ParticleDraw, ParticlesAreDrawnAtTheirPositionInTheirColour) {
  RenderScene s;
  ASSERT_TRUE(s.Ok());
  s.AddCamera();
  GameObject* o = s.world->CreateObject("Fx");
  o->transform().SetPosition({4, 0, 0});
  ParticleSystem* p = o->AddComponent<ParticleSystem>();
  // Adding the component has already started it, so it is stopped to leave the emitted particle as
  // the only one.
  p->Stop();
  p->startSpeed = 0;
  p->startSize = 2;
  p->startColor = {0, 1, 0, 1};
  p->fadeOut = false;
  p->Emit(1);
  s.Frame();
  // The view is 16 units high on 180 pixels, or 11.25 pixels a unit, so x = 4 lands 45 pixels
  // right of the centre. A particle of size 2 reaches 11.25 pixels to each side, which leaves the
  // point 14 pixels further out black.
  EXPECT_PIXEL(s, 160 + 45, 90, kGreen);
  EXPECT_PIXEL(s, 160 + 45 + 14, 90, kBlack);
  EXPECT_PIXEL(s, 160, 90, kBlack);
}

}  // namespace
}  // namespace engine
