// The figure in the shipped game: the launch itself tears nothing, a rider on
// flat ground is on the ground (no air score, feet held), and the eject
// clears the vehicle.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Random.h"
#include "game/ragdoll/StickManPart.h"
#include "game/vehicles/Vehicle.h"
#include "tests/game/run/RunFixture.h"

namespace run_test {
namespace {

using Ride = RunScene;

// A full-force launch without a vehicle: whatever the seed, no limb comes off
// before the figure has met anything (the first 0.3 s fly through the air).
TEST_F(Ride, AFullForceLaunchTearsNothingByItself) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    ReopenWithDefaultSeed();
    engine::Random::Seed(seed);
    SimulateRequest request;
    request.force = 1;
    request.maxSeconds = 0.3;
    std::string error;
    auto result = RunSimulation(*app(), request, error);
    ASSERT_TRUE(result) << error;
    EXPECT_TRUE(result->tornParts.empty()) << result->tornParts.front() << " torn by the launch";
  }
}

// Riding on flat ground before the ramp, the rider is grounded through the
// grips and the vehicle's wheels: no air time, no air score, and the feet
// stay fixed where the vehicle fixes them.
TEST_F(Ride, ARiderOnFlatGroundIsOnTheGround) {
  for (int id : {3, 5, 7, 10}) {  // shopping cart, wheelchair, go-kart, car
    SCOPED_TRACE(id);
    ReopenWithDefaultSeed();
    SimulateRequest request;
    request.vehicle = id;
    request.force = 0;
    std::string error;
    GamePlayCTL* run = PrepareRun(*app(), request, error);
    ASSERT_NE(run, nullptr) << error;
    StickMan* rider = run->StickManCurrent_.Get();
    Vehicle* vehicle = run->CurrentVehicle_.Get();
    run->ClickForce();
    run->UnClick();
    const bool feet = vehicle->IsUseHolderFoot_ && !rider->HolderJoinFoot_.empty();
    int airborne = 0, steps = 0;
    float x0 = 0;
    for (int i = 0; i < 60; ++i) {
      Frame();
      if (i == 0) x0 = rider->Part("spine1")->transform().Position().x;
      ++steps;
      airborne += !rider->IsGround_;
    }
    EXPECT_GT(rider->Part("spine1")->transform().Position().x, x0 + 0.5f) << "it rode";
    EXPECT_LT(rider->Part("spine1")->transform().Position().x, 1.f) << "still before the ramp";
    EXPECT_LE(airborne, steps / 10) << "airborne steps while riding on flat ground";
    EXPECT_EQ(run->AllScores[ScoreEnum::Air], 0);
    EXPECT_TRUE(rider->CheckHolder_());
    if (feet) {
      EXPECT_TRUE(rider->CheckHolderFoot_()) << "the feet let go on flat ground";
    }
  }
}

}  // namespace
}  // namespace run_test
