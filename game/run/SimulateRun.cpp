#include "game/run/SimulateRun.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Input.h"
#include "engine/ui/UISystem.h"
#include "game/menus/BtnLevel.h"
#include "game/menus/LevelCTL.h"
#include "game/progress/Func.h"
#include "game/props/Map.h"
#include "game/props/PropUtil.h"
#include "game/ragdoll/StickMan.h"
#include "game/ragdoll/StickManPart.h"
#include "game/run/ForceBar.h"
#include "game/run/GamePlayCTL.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehiclePart.h"

namespace {

constexpr const char* kGameScene = "Scenes/Game";
constexpr float kFrame = 1.f / 60.f;
// The end panel's count takes about three seconds; this is a generous cap.
constexpr int kEndPanelFrames = 20 * 60;

int FindScene(const engine::SceneManager& scenes) {
  for (int i = 0; i < scenes.SceneCount(); ++i)
    if (scenes.ScenePath(i) == kGameScene) return i;
  return -1;
}

// Distance from the figure's root part to the vehicle's main body (the drive
// body, else the push body, else its first part); 0 without either.
float Separation(GamePlayCTL& gp) {
  StickMan* stick = gp.StickManCurrent_.Get();
  Vehicle* vehicle = gp.CurrentVehicle_.Get();
  StickManPart* spine = stick ? stick->Part("spine1") : nullptr;
  if (!spine || !vehicle) return 0;
  engine::RigidBody* body = vehicle->MoveBody_.Get();
  if (!body) body = vehicle->_pushBody.Get();
  if (!body && !vehicle->AllPart_.empty() && !vehicle->AllPart_.front()->IsDestroyed())
    body = vehicle->AllPart_.front()->_rigidbody;
  return body ? (spine->transform().Position() - body->Position()).Length() : 0.f;
}

// The floor under the figure at the launch: straight down from "spine1",
// the first collider that no body carries (the figure's and the vehicle's
// child colliders sit on the default layer, so a layer mask alone would take
// the seat or the deck for the floor). Its top and its width (world x range).
struct Floor {
  bool found = false;
  float top = 0, minX = 0, maxX = 0;
};

Floor FloorUnder(GamePlayCTL& gp) {
  Floor floor;
  StickMan* stick = gp.StickManCurrent_.Get();
  StickManPart* spine = stick ? stick->Part("spine1") : nullptr;
  if (!spine) return floor;
  const std::uint32_t mask = ~(engine::layers::Bit(2) | engine::layers::Bit(8) | engine::layers::Bit(9) |
                               engine::layers::Bit(10) | engine::layers::Bit(VehiclePart::kBrokenLayer));
  for (const engine::RaycastHit& hit :
       engine::Physics::RaycastAll(spine->transform().Position(), {0, -1, 0}, 100, mask, false)) {
    if (!hit.collider || hit.collider->AttachedRigidbody()) continue;
    const engine::Bounds b = hit.collider->GetBounds();
    floor.found = true;
    floor.top = hit.point.y;
    floor.minX = b.Min().x;
    floor.maxX = b.Max().x;
    break;
  }
  return floor;
}

std::vector<engine::RigidBody*> BodiesOf(engine::Component* c) {
  return c ? c->gameObject().GetComponentsInChildren<engine::RigidBody>(true)
           : std::vector<engine::RigidBody*>{};
}

// Rightmost point of these colliders (world x); destroyed ones are skipped.
float Reach(const std::vector<engine::Ref<engine::Collider>>& colliders) {
  float reach = -std::numeric_limits<float>::infinity();
  for (const auto& c : colliders)
    if (c) reach = std::max(reach, c->GetBounds().Max().x);
  return reach;
}

}  // namespace

std::string CheckSimulateRequest(const SimulateRequest& r) {
  if (!(r.force >= 0 && r.force <= 1)) return "--force needs a bar value from 0 to 1";
  if (r.map < 1) return "--map needs a map ID of 1 or more";
  if (r.character < 1) return "--character needs a character ID of 1 or more";
  if (r.vehicle < 0) return "--vehicle needs a vehicle ID of 0 (none) or more";
  if (r.pose < 0) return "--pose needs a pose index of 0 or more";
  if (!(r.maxSeconds > 0 && r.maxSeconds <= kMaxSimulateSeconds))
    return engine::Cat("--max-seconds needs a number of seconds above 0 and at most ", kMaxSimulateSeconds);
  return "";
}

void InstallSimulationSystems(engine::App& app) {
  engine::World& world = app.world();
  world.AddSystem(std::make_unique<engine::Input>());
  auto* ui = world.AddSystem(std::make_unique<engine::ui::UISystem>());
  ui->SetScreenSize({static_cast<float>(app.Options().width), static_cast<float>(app.Options().height)});
  world.AddSystem(std::make_unique<engine::PhysicsWorld>(world));
}

GamePlayCTL* PrepareRun(engine::App& app, const SimulateRequest& request, std::string& error) {
  error = CheckSimulateRequest(request);
  if (!error.empty()) return nullptr;
  engine::World& world = app.world();
  auto* scenes = world.GetSystem<engine::SceneManager>();
  if (!scenes) scenes = world.AddSystem(std::make_unique<engine::SceneManager>(world));
  const int sceneIndex = FindScene(*scenes);
  if (sceneIndex < 0 || !scenes->LoadSceneNow(sceneIndex)) {
    error = "the game scene could not be loaded; check the content folder";
    return nullptr;
  }
  GamePlayCTL* gp = GamePlayCTL::_instance;
  Func* func = Func::_instance;
  if (!gp || !func) {
    error = "the game scene has no run controller or progress store";
    return nullptr;
  }
  // The run is set up here, not by the scene's own start.
  if (LevelCTL::_instance) LevelCTL::_instance->AutoPlayMap_ = 0;
  if (!func->NodeMap(request.map)) {
    error = engine::Cat("--map ", request.map, ": no such map in the map catalog");
    return nullptr;
  }
  if (!gp->StickTemplate(request.character)) {
    error = engine::Cat("--character ", request.character, ": no such character template");
    return nullptr;
  }
  std::string vehicleName = "None";
  if (request.vehicle != 0) {
    Vehicle* found = gp->VehicleTemplate(request.vehicle);
    const engine::Json* record = func->NodeVehicleShop(request.vehicle);
    if (!found || !record || !record->contains("NameVehicle")) {
      error = engine::Cat("--vehicle ", request.vehicle, ": no such vehicle (0 plays without one)");
      return nullptr;
    }
    vehicleName = (*record)["NameVehicle"].get<std::string>();
  }
  const std::vector<std::string> poses = func->StringNamePose(vehicleName);
  if (request.pose >= static_cast<int>(poses.size())) {
    error = engine::Cat("--pose ", request.pose, ": the poses of '", vehicleName, "' go from 0 to ",
                        static_cast<int>(poses.size()) - 1);
    return nullptr;
  }

  func->SetStickManCurrent(static_cast<float>(request.character));
  app.Step(kFrame);  // every controller starts
  if (!request.mapTemplate.empty()) {
    // Played under the map's own button, so score, best and coins stay the map's.
    Map* pinned = LevelCTL::LoadMapTemplate(request.map, request.mapTemplate);
    BtnLevel* button = LevelCTL::_instance ? LevelCTL::_instance->LevelButton(request.map) : nullptr;
    if (!pinned || !button) {
      error =
          engine::Cat("map template '", request.mapTemplate, "' could not be built for map ", request.map);
      return nullptr;
    }
    button->ThisMap_ = pinned;
  }
  if (!LevelCTL::_instance || !LevelCTL::_instance->PlayMap(request.map)) {
    error = engine::Cat("--map ", request.map, ": the map could not be built");
    return nullptr;
  }
  if (request.vehicle != 0) gp->SetPoseWhenSelectNewVehicle(request.vehicle, vehicleName, false, true);
  gp->numPose = request.pose;
  if (StickMan* stick = gp->StickManCurrent_.Get()) stick->SetPose(poses[request.pose]);
  if (!gp->StickManCurrent_) {
    error = engine::Cat("--character ", request.character, ": the figure could not be made");
    return nullptr;
  }
  app.Step(kFrame);  // the figure settles into its pose

  return gp;
}

std::optional<SimulateResult> RunSimulation(engine::App& app, const SimulateRequest& request,
                                            std::string& error) {
  GamePlayCTL* gp = PrepareRun(app, request, error);
  if (!gp) return std::nullopt;
  return PlayRun(app, *gp, request);
}

SimulateResult PlayRun(engine::App& app, GamePlayCTL& run, const SimulateRequest& request,
                       const std::function<void(double)>& onFrame) {
  engine::World& world = app.world();
  GamePlayCTL* gp = &run;
  // Press, set the bar, release: the launch.
  props::ResetHazardHits();
  gp->ClickForce();
  if (ForceBar* bar = gp->_forceBar.Get()) bar->SetValue(request.force);
  gp->UnClick();
  int launchGrips = 0;
  const double launch = world.time().GameTime();
  if (StickMan* stick = gp->StickManCurrent_.Get())
    launchGrips = static_cast<int>(stick->HolderJoint_.size());

  SimulateResult result;
  result.grips = launchGrips;
  const float seated = Separation(*gp);  // the rider's own distance from the main body
  std::vector<engine::Ref<engine::Collider>> vehicleColliders;
  if (Vehicle* v = gp->CurrentVehicle_.Get())
    for (engine::Collider* c : v->gameObject().GetComponentsInChildren<engine::Collider>())
      vehicleColliders.emplace_back(c);
  const Floor floor = FloorUnder(*gp);
  std::vector<engine::Ref<engine::RigidBody>> figureBodies, vehicleBodies;
  for (engine::RigidBody* b : BodiesOf(gp->StickManCurrent_.Get())) figureBodies.emplace_back(b);
  for (engine::RigidBody* b : BodiesOf(gp->CurrentVehicle_.Get())) vehicleBodies.emplace_back(b);
  // Slow motion stretches game time over more frames; the frame cap only
  // guards against a time scale stuck at 0.
  const long long maxFrames = static_cast<long long>(request.maxSeconds * 60 * 20) + 600;
  for (long long frame = 0; frame < maxFrames; ++frame) {
    app.Step(kFrame);
    const double elapsed = world.time().GameTime() - launch;
    if (onFrame) onFrame(elapsed);
    result.separation = std::max(result.separation, Separation(*gp) - seated);
    if (!vehicleColliders.empty())
      result.vehicleReach = std::max(result.vehicleReach, Reach(vehicleColliders));
    for (const auto& b : figureBodies)
      if (b) result.topSpeed = std::max(result.topSpeed, b->Velocity().Length());
    if (floor.found)
      for (const auto& b : vehicleBodies)
        if (b) result.vehicleTop = std::max(result.vehicleTop, b->Position().y - floor.top);
    // Below the floor it started on, above that floor's width: through it.
    // A part lying in a pit against the floor's side wall is beside the floor,
    // not through it (the floor's bounds reach a little past its faces), so a
    // strip along each edge is left out.
    // Measured while the run shows (the end panel hides the bodies).
    if (floor.found && gp->ParentInstantiate_ && gp->ParentInstantiate_->ActiveInHierarchy()) {
      constexpr float kEdge = 0.15f;  // m
      float sunk = 0;
      for (const auto* list : {&figureBodies, &vehicleBodies})
        for (const auto& b : *list) {
          if (!b) continue;
          const engine::Vec3 at = b->Position();
          if (at.x >= floor.minX + kEdge && at.x <= floor.maxX - kEdge)
            sunk = std::max(sunk, floor.top - at.y);
        }
      result.sunk = sunk;
    }
    if (gp->IsComplete_) {
      result.ended = true;
      result.endTime = elapsed;
      break;
    }
    if (elapsed >= request.maxSeconds) {
      result.endTime = elapsed;
      break;
    }
  }
  // The end panel counts its lines and pays the coins on real time.
  for (int frame = 0; result.ended && gp->CountingText() && frame < kEndPanelFrames; ++frame)
    app.Step(kFrame);
  result.hazardHits = props::HazardHits();
  result.coins = gp->CoinsEarned_;
  result.best = gp->RunWasBest_ || gp->isBestScore;
  result.leftPlayArea = gp->LeftPlayArea();
  result.score = gp->Score;
  for (ScoreEnum kind : kAllScoreKinds) result.scores[kind] = gp->AllScores[kind];
  if (StickMan* stick = gp->StickManCurrent_.Get()) {
    result.airTime = stick->AirTime_;
    result.flips = static_cast<int>(stick->FlipCount_);
    result.boneBreaks = stick->TotalBoneBreak_;
    result.tornParts = stick->TearedParts;
    result.leftVehicle = stick->IsLeftVehicle_;
    result.holding = stick->CheckHolder_();
  }
  if (Vehicle* v = gp->CurrentVehicle_.Get()) result.vehicleBreaks = v->TotalBreak_;
  return result;
}

engine::Json SimulateResultObject(const SimulateResult& r) {
  engine::Json scores = engine::Json::object();
  for (ScoreEnum kind : kAllScoreKinds) {
    auto it = r.scores.find(kind);
    scores[ScoreEnumName(kind)] = it == r.scores.end() ? 0 : it->second;
  }
  engine::Json j = engine::Json::object();
  j["ended"] = r.ended;
  j["end_time"] = std::round(r.endTime * 1e4) / 1e4;
  j["score"] = r.score;
  j["scores"] = scores;
  j["air_time"] = std::round(static_cast<double>(r.airTime) * 1e4) / 1e4;
  j["flips"] = r.flips;
  j["bone_breaks"] = r.boneBreaks;
  j["torn_parts"] = r.tornParts;
  j["vehicle_breaks"] = r.vehicleBreaks;
  j["grips"] = r.grips;
  j["left_vehicle"] = r.leftVehicle;
  j["holding"] = r.holding;
  j["separation"] = std::round(static_cast<double>(r.separation) * 100) / 100;
  j["vehicle_reach"] = std::round(static_cast<double>(r.vehicleReach) * 100) / 100;
  j["left_play_area"] = r.leftPlayArea;
  j["sunk"] = std::round(static_cast<double>(r.sunk) * 100) / 100;
  j["vehicle_top"] = std::round(static_cast<double>(r.vehicleTop) * 100) / 100;
  j["top_speed"] = std::round(static_cast<double>(r.topSpeed) * 10) / 10;
  j["coins"] = r.coins;
  j["best"] = r.best;
  j["hazard_hits"] = r.hazardHits;
  return j;
}

std::string SimulateResultJson(const SimulateResult& r) { return SimulateResultObject(r).dump(); }
