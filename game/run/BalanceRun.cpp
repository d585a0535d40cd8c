// The balance command's worker: one run exactly as simulate plays it (the
// same set-up and play code, the same JSON), plus what simulate does not
// report: the bodies of the figure and the vehicle that ended below the map's
// floor. Each run of the grid is one such process.
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/core/CommandLine.h"
#include "game/props/Map.h"
#include "game/ragdoll/StickMan.h"
#include "game/run/BalanceFloor.h"
#include "game/run/GamePlayCTL.h"
#include "game/run/ScratchDataDir.h"
#include "game/run/SimulateRun.h"
#include "game/vehicles/Vehicle.h"

namespace {

// Active as far as `root`: the end panel hides the whole play root, so the
// usual "active in hierarchy" would see nothing once the run has ended.
bool ActiveUnder(const engine::GameObject& object, const engine::GameObject& root) {
  // Climbs from the object to the root and fails at the first one switched off. The root's own
  // switch counts, but nothing above it does. If the climb ends without meeting the root, each
  // object on the way was active and the answer is true.
  for (const engine::GameObject* o = &object; o; o = o->Parent()) {
    if (!o->ActiveSelf()) return false;
    if (o == &root) return true;
  }
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "tumblewreck balance-run: %s\n", message.c_str());
  return 2;
}

int RunBalanceRun(const CommandArgs& args) {
  SimulateRequest request;
  struct IntFlag {
    const char* name;
    int* out;
  };
  // One loop parses the four whole-number flags straight into the request. A flag that was not
  // given leaves the request's default in place.
  for (IntFlag f : {IntFlag{"map", &request.map}, IntFlag{"vehicle", &request.vehicle},
                    IntFlag{"character", &request.character}, IntFlag{"pose", &request.pose}}) {
    auto it = args.values.find(f.name);
    if (it != args.values.end() && !ParseFlagValue(it->second, *f.out))
      return Fail(std::string("--") + f.name + " needs a whole number, got '" + it->second + "'");
  }
  if (auto it = args.values.find("force");
      it != args.values.end() && !ParseFlagValue(it->second, request.force))
    return Fail("--force needs a number from 0 to 1, got '" + it->second + "'");
  if (auto it = args.values.find("max-seconds");
      it != args.values.end() && !ParseFlagValue(it->second, request.maxSeconds))
    return Fail("--max-seconds needs a number of seconds, got '" + it->second + "'");
  // The parsing above only checks that the texts are numbers; whether the values are allowed is
  // decided here, before the app is built.
  if (std::string bad = CheckSimulateRequest(request); !bad.empty()) return Fail(bad);

  engine::AppOptions options = args.options;
  options.headless = true;
  std::optional<ScratchDataDir> scratch;
  // A scratch folder is made only when no data folder was given. It is declared outside the block
  // of the app, so it is destroyed after the app that uses it.
  if (options.dataDir.empty()) options.dataDir = scratch.emplace("balance-run").Path();
  engine::Log::SetQuiet(true);
  std::string error, json;
  {
    engine::App app(options);
    InstallSimulationSystems(app);
    if (GamePlayCTL* gp = PrepareRun(app, request, error)) {
      engine::Json j = SimulateResultObject(PlayRun(app, *gp, request));
      // Has to come after PlayRun, to see where the bodies ended, and inside this block, while the
      // app and its objects still live. An unknown floor is reported as null, so that it cannot be
      // mistaken for a count of 0.
      const FloorCheck floor = CheckFloor(*gp);
      // Should simulate report these itself one day, its values win.
      if (!j.contains("below_floor"))
        j["below_floor"] = floor.known ? engine::Json(floor.below) : engine::Json();
      // Rounded to centimetres: a drop of 1.237 m is written as 1.24.
      if (!j.contains("floor_drop"))
        j["floor_drop"] = floor.known ? engine::Json(std::round(static_cast<double>(floor.drop) * 100) / 100)
                                      : engine::Json();
      json = j.dump();
    }
  }
  // The text stays empty only when PrepareRun gave no run, and error then holds the reason.
  if (json.empty()) return Fail(error);
  std::printf("%s\n", json.c_str());
  return 0;
}

}  // namespace

// First finds the lowest bottom edge among the map's solid static colliders, then compares the
// body centres of the figure and the vehicle with it. Without a map or such a collider, known
// stays false and the other fields mean nothing.
FloorCheck CheckFloor(GamePlayCTL& gp) {
  FloorCheck check;
  Map* map = gp.MapCurrent.Get();
  if (!map) return check;
  const engine::GameObject& mapRoot = map->gameObject();
  // Infinity is the start value for the minimum, and it is still there afterwards when no collider
  // qualified. Triggers hold nothing up and colliders with a rigid body can move, so neither
  // counts as floor.
  float floor = std::numeric_limits<float>::infinity();
  for (engine::Collider* c : mapRoot.GetComponentsInChildren<engine::Collider>(true))
    if (c->Enabled() && !c->IsTrigger() && !c->AttachedRigidbody() && ActiveUnder(c->gameObject(), mapRoot))
      floor = std::min(floor, c->GetBounds().Min().y);
  if (!std::isfinite(floor)) return check;
  check.known = true;
  check.floor = floor;
  auto look = [&](const engine::GameObject& root) {
    for (engine::RigidBody* body : root.GetComponentsInChildren<engine::RigidBody>(true)) {
      if (!ActiveUnder(body->gameObject(), root)) continue;
      const float y = body->Position().y;
      // NaN fails this comparison and so goes on to be counted as below.
      if (y >= floor) continue;
      ++check.below;
      // With the floor at -2 and a body at -5 the drop is 3. A place that is not finite is counted
      // but left out here, since it would spoil the maximum.
      if (std::isfinite(y)) check.drop = std::max(check.drop, floor - y);
    }
  };
  // Both calls add to the same result, so below is the sum over figure and vehicle and drop the
  // larger of the two. Either one may be missing, as in a run without a vehicle.
  if (StickMan* stick = gp.StickManCurrent_.Get()) look(stick->gameObject());
  if (Vehicle* vehicle = gp.CurrentVehicle_.Get()) look(vehicle->gameObject());
  return check;
}

TW_REGISTER_COMMAND(kBalanceRunCommand,
                    CommandInfo{"balance-run",
                                "one run of the balance grid: simulate's JSON plus below_floor (bodies that "
                                "ended under the map's floor) and floor_drop (m)",
                                {"--map ID  --vehicle ID  --character ID  --pose INDEX  --force VALUE",
                                 "--seed S  --max-seconds T   as for simulate"},
                                {"map", "vehicle", "character", "pose", "force", "max-seconds"},
                                {},
                                RunBalanceRun})
