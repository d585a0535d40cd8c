// What must hold for every shipped vehicle and every map: drives that cannot
// lift a vehicle or carry it up a wall, bodies that touch the world, and runs
// that end within a minute with nothing sunk through the floor or flown away.
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "game/props/ArrowShotZone.h"
#include "game/props/Map.h"
#include "game/props/Prop.h"
#include "game/props/Spawner.h"
#include "game/vehicles/Vehicle.h"
#include "tests/game/run/RunFixture.h"

namespace run_test {
namespace {

using Fleet = RunScene;

float MassOf(engine::GameObject& root) {
  float mass = 0;
  for (engine::RigidBody* b : root.GetComponentsInChildren<engine::RigidBody>(true)) mass += b->Mass();
  return mass;
}

// Colliders that move with `body`: on its object, and on children that have
// no body of their own.
int CollidersOf(engine::RigidBody& body) {
  int n = 0;
  std::vector<engine::GameObject*> open{&body.gameObject()};
  while (!open.empty()) {
    engine::GameObject* o = open.back();
    open.pop_back();
    n += static_cast<int>(o->GetComponents<engine::Collider>().size());
    for (int i = 0; i < o->transform().ChildCount(); ++i) {
      engine::GameObject& c = o->transform().GetChild(i)->gameObject();
      if (!c.GetComponent<engine::RigidBody>()) open.push_back(&c);
    }
  }
  return n;
}

// A body with colliders of its own, or one that cannot come off such a body
// (a drive point hinged to a deck with a joint that never breaks).
bool TouchesTheWorld(engine::RigidBody& body) {
  if (CollidersOf(body) > 0) return true;
  constexpr float kUnbreakable = 1e6f;  // N, far beyond any crash
  for (engine::Joint* j : body.gameObject().GetComponents<engine::Joint>())
    if (j->BreakForce() >= kUnbreakable && j->connectedBody && CollidersOf(*j->connectedBody) > 0)
      return true;
  return false;
}

// The drive keeps pushing for as long as the wheels hold, crash or not: it
// must stay well under the weight of vehicle and rider (so a crashed vehicle
// cannot climb the wall) and under the vehicle's own weight (so an empty one
// cannot lift off). The bodies that are pushed touch the world, or they sink
// through the floor once their wheels are gone.
TEST_F(Fleet, DrivesStayUnderTheWeightAndPushedBodiesTouchTheWorld) {
  OpenRun();
  StickMan* rider = Stick();
  ASSERT_NE(rider, nullptr);
  const float riderMass = MassOf(rider->gameObject());
  constexpr float kG = 9.81f;
  ASSERT_EQ(gp->ListVehicle_.size(), 19u);
  for (Vehicle* v : gp->ListVehicle_) {
    SCOPED_TRACE(v->gameObject().Name());
    const float mass = MassOf(v->gameObject());
    const float drive = v->MoveForce_.Length();
    EXPECT_LE(drive, 0.6f * kG * (mass + riderMass));
    EXPECT_LE(drive, 0.5f * kG * mass);
    for (engine::RigidBody* body : {v->MoveBody_.Get(), v->_pushBody.Get()}) {
      if (body) {
        EXPECT_TRUE(TouchesTheWorld(*body)) << body->gameObject().Name() << " has no collider";
      }
    }
  }
}

// A run is about ten times slower under the address sanitizer: there each map
// plays one of the three forces (it still changes from map to map, as does the
// vehicle), so the memory checks see every map's hazards in a third of the time.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kEveryForce = false;
#else
constexpr bool kEveryForce = true;
#endif

// A lean sweep of simulate's own code over every map: vehicles from the
// lightest to the heaviest and fastest, forces 0, 0.5 and 1, a seed per map;
// after each run a replay must put the map's hazards back as they started.
TEST_F(Fleet, EveryMapEveryForceEndsInAMinuteWithNothingSunkOrFlownAway) {
  const int vehicles[] = {0, 3, 10, 18, 19, 2};  // none, shopping cart, car, rocket, monster truck, bicycle
  const float forces[] = {0, 0.5f, 1};
  int runs = 0;
  for (int map = 1; map <= 12; ++map)
    for (int f = 0; f < 3; ++f) {
      if (!kEveryForce && f != map % 3) continue;
      SimulateRequest request;
      request.map = map;
      request.force = forces[f];
      request.vehicle = vehicles[(map + f) % 6];
      const std::string what =
          engine::Cat("map ", map, " vehicle ", request.vehicle, " force ", request.force);
      ReopenWithDefaultSeed();
      engine::Random::Seed(static_cast<unsigned>(map * 7 + f));
      std::string error;
      auto r = RunSimulation(*app(), request, error);
      ASSERT_TRUE(r) << what << ": " << error;
      ++runs;
      EXPECT_TRUE(r->ended) << what;
      EXPECT_LT(r->endTime, 60) << what;
      EXPECT_LT(r->sunk, 0.3f) << what << ": a body went through the floor";
      EXPECT_LT(r->vehicleTop, 40.f) << what << ": a vehicle body flew away";
      EXPECT_LT(r->score, 30000) << what;

      // After the crash (bombs gone off, walls knocked down, arrows shot,
      // drops fallen), a replay puts every map prop back once, stops the
      // spawners and re-arms the arrow zones.
      GamePlayCTL* run = GamePlayCTL::_instance;
      ASSERT_NE(run, nullptr) << what;
      run->RestartGame();
      Frame();
      Map* m = run->MapCurrent.Get();
      ASSERT_NE(m, nullptr) << what;
      EXPECT_EQ(m->AllProp_.size(), m->ResetCount()) << what;
      for (const auto& prop : m->AllProp_) EXPECT_TRUE(prop && !prop->IsDestroyed()) << what;
      int props = 0;
      for (auto& child : m->gameObject().Children())
        if (!child->IsDestroyed() && child->GetComponent<Prop>()) ++props;
      EXPECT_EQ(props, static_cast<int>(m->ResetCount())) << what << ": one copy of each map prop";
      for (Spawner* sp : m->gameObject().GetComponentsInChildren<Spawner>())
        EXPECT_FALSE(sp->Dropping()) << what;
      for (ArrowShotZone* z : m->AllArrowShotZone_) {
        EXPECT_FALSE(z->Firing()) << what;
        EXPECT_EQ(static_cast<int>(z->AllArrow_.size()), z->ArrowCount_) << what;
      }
    }
  EXPECT_EQ(runs, kEveryForce ? 36 : 12);
}

}  // namespace
}  // namespace run_test
