#include "game/run/SimulateRun.h"

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Input.h"
#include "engine/ui/UISystem.h"
#include "game/menus/LevelCTL.h"
#include "game/progress/Func.h"
#include "game/ragdoll/StickMan.h"
#include "game/run/ForceBar.h"
#include "game/run/GamePlayCTL.h"
#include "game/vehicles/Vehicle.h"

namespace {

constexpr const char* kGameScene = "Scenes/Game";
constexpr float kFrame = 1.f / 60.f;

int FindScene(const engine::SceneManager& scenes) {
  for (int i = 0; i < scenes.SceneCount(); ++i)
    if (scenes.ScenePath(i) == kGameScene) return i;
  return -1;
}

}  // namespace

std::string CheckSimulateRequest(const SimulateRequest& r) {
  if (!(r.force >= 0 && r.force <= 1)) return "--force needs a bar value from 0 to 1";
  if (r.map < 1) return "--map needs a map ID of 1 or more";
  if (r.character < 1) return "--character needs a character ID of 1 or more";
  if (r.vehicle < 0) return "--vehicle needs a vehicle ID of 0 (none) or more";
  if (r.pose < 0) return "--pose needs a pose index of 0 or more";
  if (!(r.maxSeconds > 0) || !std::isfinite(r.maxSeconds))
    return "--max-seconds needs a number of seconds above 0";
  return "";
}

void InstallSimulationSystems(engine::App& app) {
  engine::World& world = app.world();
  world.AddSystem(std::make_unique<engine::Input>());
  auto* ui = world.AddSystem(std::make_unique<engine::ui::UISystem>());
  ui->SetScreenSize({static_cast<float>(app.Options().width), static_cast<float>(app.Options().height)});
  world.AddSystem(std::make_unique<engine::PhysicsWorld>(world));
}

std::optional<SimulateResult> RunSimulation(engine::App& app, const SimulateRequest& request,
                                            std::string& error) {
  error = CheckSimulateRequest(request);
  if (!error.empty()) return std::nullopt;
  engine::World& world = app.world();
  auto* scenes = world.GetSystem<engine::SceneManager>();
  if (!scenes) scenes = world.AddSystem(std::make_unique<engine::SceneManager>(world));
  const int sceneIndex = FindScene(*scenes);
  if (sceneIndex < 0 || !scenes->LoadSceneNow(sceneIndex)) {
    error = "the game scene could not be loaded; check the content folder";
    return std::nullopt;
  }
  GamePlayCTL* gp = GamePlayCTL::_instance;
  Func* func = Func::_instance;
  if (!gp || !func) {
    error = "the game scene has no run controller or progress store";
    return std::nullopt;
  }
  // The run is set up here, not by the scene's own start.
  if (LevelCTL::_instance) LevelCTL::_instance->AutoPlayMap_ = 0;
  if (!func->NodeMap(request.map)) {
    error = engine::Cat("--map ", request.map, ": no such map in the map catalog");
    return std::nullopt;
  }
  bool characterFound = false;
  for (StickMan* t : gp->_ListStickMan) characterFound |= t && t->ID == request.character;
  if (!characterFound) {
    error = engine::Cat("--character ", request.character, ": no such character template");
    return std::nullopt;
  }
  std::string vehicleName = "None";
  if (request.vehicle != 0) {
    Vehicle* found = nullptr;
    for (Vehicle* t : gp->_ListVehicle)
      if (t && t->ID == request.vehicle) found = t;
    const engine::Json* record = func->NodeVehicleShop(request.vehicle);
    if (!found || !record || !record->contains("NameVehicle")) {
      error = engine::Cat("--vehicle ", request.vehicle, ": no such vehicle (0 plays without one)");
      return std::nullopt;
    }
    vehicleName = (*record)["NameVehicle"].get<std::string>();
  }
  const std::vector<std::string> poses = func->StringNamePose(vehicleName);
  if (request.pose >= static_cast<int>(poses.size())) {
    error = engine::Cat("--pose ", request.pose, ": the poses of '", vehicleName, "' go from 0 to ",
                        static_cast<int>(poses.size()) - 1);
    return std::nullopt;
  }

  func->SetStickManCurrent(static_cast<float>(request.character));
  app.Step(kFrame);  // every controller starts
  if (!LevelCTL::_instance || !LevelCTL::_instance->PlayMap(request.map)) {
    error = engine::Cat("--map ", request.map, ": the map could not be built");
    return std::nullopt;
  }
  if (request.vehicle != 0) gp->SetPoseWhenSelectNewVehicle(request.vehicle, vehicleName, false, true);
  gp->numPose = request.pose;
  if (StickMan* stick = gp->StickManCurrent_.Get()) stick->SetPose(poses[request.pose]);
  if (!gp->StickManCurrent_) {
    error = engine::Cat("--character ", request.character, ": the figure could not be made");
    return std::nullopt;
  }
  app.Step(kFrame);  // the figure settles into its pose

  // Press, set the bar, release: the launch.
  gp->ClickForce();
  if (ForceBar* bar = gp->_forceBar.Get()) bar->SetValue(request.force);
  gp->UnClick();
  const double launch = world.time().GameTime();

  SimulateResult result;
  // Slow motion stretches game time over more frames; the frame cap only
  // guards against a time scale stuck at 0.
  const long long maxFrames = static_cast<long long>(request.maxSeconds * 60 * 20) + 600;
  for (long long frame = 0; frame < maxFrames; ++frame) {
    app.Step(kFrame);
    const double elapsed = world.time().GameTime() - launch;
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
  result.score = gp->Score;
  for (ScoreEnum kind : kAllScoreKinds) result.scores[kind] = gp->AllScores[kind];
  if (StickMan* stick = gp->StickManCurrent_.Get()) {
    result.airTime = stick->AirTime_;
    result.flips = static_cast<int>(stick->FlipCount_);
    result.boneBreaks = stick->TotalBoneBreak_;
    result.tornParts = stick->TearedParts;
  }
  if (Vehicle* v = gp->CurrentVehicle_.Get()) result.vehicleBreaks = v->TotalBreak_;
  return result;
}

std::string SimulateResultJson(const SimulateResult& r) {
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
  return j.dump();
}
