// Every vehicle of the catalog as the player gets it: its template, every pose
// of its pose list fitting it (a grip, no body part inside the vehicle), and a
// full-force run on the crash road that breaks it on the wall and throws the
// figure off.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/ui/UIButton.h"
#include "game/menus/BtnVehicle.h"
#include "game/menus/LevelCTL.h"
#include "game/ragdoll/PosePlayer.h"
#include "game/ragdoll/StickMan.h"
#include "game/ragdoll/StickManPart.h"
#include "game/run/PoseFit.h"
#include "game/vehicles/Vehicle.h"
#include "tests/game/run/RunFixture.h"

namespace run_test {
namespace {

// World x of the crash road's wall face (the wall is 1.2 m thick, centred on 24).
constexpr float kWallFace = 23.3f;

class VehicleFleet : public RunScene {
 protected:
  // Vehicle IDs of the catalog, without "None".
  std::vector<int> CatalogIds() {
    std::vector<int> ids;
    for (int id = 1; Func::_instance && Func::_instance->NodeVehicleShop(id); ++id) ids.push_back(id);
    return ids;
  }
};

TEST_F(VehicleFleet, EveryCatalogVehicleHasOneTemplate) {
  OpenRun();
  const std::vector<int> ids = CatalogIds();
  ASSERT_EQ(ids.size(), 19u);
  std::multiset<int> templates;
  for (Vehicle* t : gp->ListVehicle_) {
    ASSERT_NE(t, nullptr);
    templates.insert(t->ID);
  }
  for (int id : ids) EXPECT_EQ(templates.count(id), 1u) << "vehicle " << id;
  EXPECT_EQ(templates.size(), ids.size());
}

// A pinned template is built under the map's own ID (score, best and coins
// stay the map's); one that does not exist refuses the run.
TEST_F(VehicleFleet, APinnedMapTemplateIsPlayedUnderTheMapsIdOrRefused) {
  SimulateRequest request;
  request.mapTemplate = kCrashRoad;
  std::string error;
  GamePlayCTL* run = PrepareRun(*app(), request, error);
  ASSERT_NE(run, nullptr) << error;
  ASSERT_NE(run->MapCurrent.Get(), nullptr);
  EXPECT_EQ(run->MapCurrent->ID, 1);
  EXPECT_EQ(run->MapCurrent->gameObject().Name().rfind("Crash Road", 0), 0u)
      << run->MapCurrent->gameObject().Name();

  ReopenWithDefaultSeed();
  request.mapTemplate = "Test/No Such Road";
  EXPECT_EQ(PrepareRun(*app(), request, error), nullptr);
  EXPECT_NE(error.find("Test/No Such Road"), std::string::npos) << error;
}

TEST_F(VehicleFleet, EveryPoseFitsItsVehicle) {
  for (int id = 1; id <= 19; ++id) {
    SimulateRequest request;
    request.mapTemplate = kCrashRoad;
    request.vehicle = id;
    for (request.pose = 0;; ++request.pose) {
      std::string error;
      GamePlayCTL* run = PrepareRun(*app(), request, error);
      if (!run) {
        EXPECT_GT(request.pose, 0) << "vehicle " << id << ": " << error;
        break;
      }
      StickMan* figure = run->StickManCurrent_.Get();
      Vehicle* vehicle = run->CurrentVehicle_.Get();
      ASSERT_TRUE(figure && vehicle) << id;
      const PoseFit fit = CheckPoseFit(*figure, *vehicle);
      EXPECT_TRUE(fit.Good()) << "vehicle " << id << " pose " << request.pose << ": "
                              << PoseFitJson(fit).dump();
    }
  }
}

TEST_F(VehicleFleet, FullForceBreaksEveryVehicleOnTheWallAndThrowsTheFigureOff) {
  for (int id = 1; id <= 19; ++id) {
    SimulateRequest request;
    request.mapTemplate = kCrashRoad;
    request.vehicle = id;
    request.force = 1;
    request.maxSeconds = 30;
    std::string error;
    ReopenWithDefaultSeed();  // each run as `simulate --vehicle ID --force 1` plays it
    auto result = RunSimulation(*app(), request, error);
    ASSERT_TRUE(result) << id << ": " << error;
    EXPECT_GE(result->grips, 1) << "vehicle " << id;
    EXPECT_GE(result->vehicleBreaks, 1) << "vehicle " << id;
    EXPECT_GE(result->vehicleReach, kWallFace) << "vehicle " << id << " never reached the wall";
    EXPECT_GT(result->scores.at(ScoreEnum::VehicleBreak), 0) << "vehicle " << id;
    // Thrown off: at some point at least a metre farther from the vehicle's
    // main body than where it rode.
    EXPECT_GE(result->separation, 1.f) << "vehicle " << id;
  }
}

// Highest top of the vehicle's colliders, and lowest bottom of the figure's (world y).
float VehicleTop(Vehicle& v) {
  float top = -1e9f;
  for (engine::Collider* c : v.gameObject().GetComponentsInChildren<engine::Collider>())
    top = std::max(top, c->GetBounds().Max().y);
  return top;
}
float FigureBottom(StickMan& s) {
  float bottom = 1e9f;
  for (engine::Collider* c : s.gameObject().GetComponentsInChildren<engine::Collider>())
    bottom = std::min(bottom, c->GetBounds().Min().y);
  return bottom;
}

TEST_F(VehicleFleet, EjectLetsGoAndJumpsOffWhole) {
  // Riders with fixed feet and without, on light and heavy vehicles.
  for (int id : {2, 10, 14, 17}) {
    SimulateRequest request;
    request.mapTemplate = kCrashRoad;
    request.vehicle = id;
    request.force = 0.5f;
    request.maxSeconds = 30;
    std::string error;
    ReopenWithDefaultSeed();
    GamePlayCTL* run = PrepareRun(*app(), request, error);
    ASSERT_NE(run, nullptr) << id << ": " << error;
    StickMan* figure = run->StickManCurrent_.Get();
    ASSERT_NE(figure, nullptr);
    constexpr double kEjectAt = 0.25, kWatch = 1.0;  // on flat ground, before the ramp
    bool ejected = false, buttonHidden = false, stillHolding = true;
    float ejectY = 0, topY = -1e9f, farthest = 0, clearance = -1e9f;
    std::vector<std::string> tornSoon;
    SimulateResult result = PlayRun(*app(), *run, request, [&](double t) {
      StickManPart* spine = figure->Part("spine1");
      if (!spine) return;
      const engine::Vec3 at = spine->transform().Position();
      farthest = std::max(farthest, std::abs(at.x));
      if (!ejected && t >= kEjectAt) {
        ejected = true;
        ejectY = at.y;
        run->Eject();
        buttonHidden = !run->ButtonEject_->ActiveSelf();
        stillHolding = figure->CheckHolder_();
      } else if (ejected && t <= kEjectAt + kWatch) {
        topY = std::max(topY, at.y);
        tornSoon = figure->TearedParts;
        if (Vehicle* v = run->CurrentVehicle_.Get())
          clearance = std::max(clearance, FigureBottom(*figure) - VehicleTop(*v));
      }
    });
    ASSERT_TRUE(ejected) << id;
    EXPECT_FALSE(stillHolding) << "vehicle " << id;
    EXPECT_TRUE(buttonHidden) << "vehicle " << id;
    EXPECT_GE(topY - ejectY, 0.5f) << "vehicle " << id << ": the figure should jump";
    EXPECT_GT(clearance, 0.3f) << "vehicle " << id << ": the whole figure should clear the vehicle";
    EXPECT_TRUE(tornSoon.empty()) << "vehicle " << id << ": the eject tore " << tornSoon.front();
    EXPECT_LT(farthest, 75.f) << "vehicle " << id << ": the figure left the map";
    EXPECT_TRUE(result.ended) << "vehicle " << id;
  }
}

TEST_F(VehicleFleet, TheShopChoosesAnOwnedVehicleWithItsFirstPose) {
  OpenRun();
  LevelCTL* level = LevelCTL::_instance;
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->AllBtnVehicle_.size(), 20u);
  level->UnLockVehicleWithID(14);
  gp->ShowPnlVehicle();
  Frame();
  BtnVehicle* moto = level->VehicleButton(14);
  ASSERT_NE(moto, nullptr);
  moto->SetPoseString();
  EXPECT_EQ(gp->GetIdVehicle(), 14);
  ASSERT_NE(gp->CurrentVehicle_.Get(), nullptr);
  EXPECT_EQ(gp->CurrentVehicle_->ID, 14);
  EXPECT_EQ(Stick()->PosePlayer_->Current(), "1_Ride_Moto");
  EXPECT_FALSE(gp->PnlVehicle_->ActiveSelf()) << "choosing closes the panel";
}

}  // namespace
}  // namespace run_test
