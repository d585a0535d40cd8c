// The pose-check command: for every vehicle (or one) and every pose of its
// pose list, sets the run up on the first map as a player would and reports
// as JSON lines which grip points reach the vehicle and which body parts sit
// inside vehicle colliders (they would be thrown apart at the launch). With
// --shots it also draws each set-up, and with --launch a frame that many
// game seconds after a launch, into PNG files. A tool for making vehicles
// and poses; the content tests use the same checks.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "game/core/CommandLine.h"
#include "game/progress/Func.h"
#include "game/run/GamePlayCTL.h"
#include "game/run/PoseFit.h"
#include "game/run/RunSystems.h"
#include "game/run/ScratchDataDir.h"
#include "game/run/SimulateRun.h"
#include "game/vehicles/Vehicle.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "tumblewreck pose-check: %s\n", message.c_str());
  return 2;
}

int RunPoseCheck(const CommandArgs& args) {
  int only = -1;
  double launchAt = -1;
  float force = 1;
  if (auto it = args.values.find("vehicle"); it != args.values.end() && !ParseFlagValue(it->second, only))
    return Fail("--vehicle needs a vehicle ID, got '" + it->second + "'");
  if (auto it = args.values.find("launch");
      it != args.values.end() && (!ParseFlagValue(it->second, launchAt) || launchAt < 0))
    return Fail("--launch needs a number of seconds, got '" + it->second + "'");
  if (auto it = args.values.find("force");
      it != args.values.end() && (!ParseFlagValue(it->second, force) || !(force >= 0 && force <= 1)))
    return Fail("--force needs a number from 0 to 1, got '" + it->second + "'");
  std::string shots;
  if (auto it = args.values.find("shots"); it != args.values.end()) {
    shots = it->second;
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    if (ec) return Fail("cannot make the folder '" + shots + "': " + ec.message());
  }

  engine::AppOptions options = args.options;
  options.headless = true;
  std::optional<ScratchDataDir> scratch;
  if (options.dataDir.empty()) options.dataDir = scratch.emplace("pose-check").Path();
  engine::Log::SetQuiet(true);
  engine::App app(options);
  if (shots.empty()) {
    InstallSimulationSystems(app);
  } else if (!InstallGameSystems(app)) {
    return Fail("no renderer for --shots");
  }

  int problems = 0;
  for (int id = 1; id < 100; ++id) {
    if (only >= 0 && id != only) continue;
    SimulateRequest request;
    request.vehicle = id;
    request.force = force;
    request.maxSeconds = launchAt > 0 ? launchAt : 1;
    for (int pose = 0;; ++pose) {
      request.pose = pose;
      std::string error;
      GamePlayCTL* gp = PrepareRun(app, request, error);
      if (!gp) {
        if (pose == 0 && only >= 0) return Fail(error);
        break;  // past the last pose, or past the last vehicle
      }
      const std::string name =
          Func::_instance ? Func::_instance->StringNamePose("")[static_cast<size_t>(pose)] : "";
      StickMan* stick = gp->StickManCurrent_.Get();
      Vehicle* vehicle = gp->CurrentVehicle_.Get();
      const PoseFit fit = stick && vehicle ? CheckPoseFit(*stick, *vehicle) : PoseFit{};
      if (!fit.Good()) ++problems;
      if (!shots.empty()) {
        app.Step(1.f / 60.f);
        if (engine::Renderer* r = engine::Renderer::Current())
          r->Screenshot(engine::Cat(shots, "/v", id, "_p", pose, ".png"));
      }
      engine::Json line = PoseFitJson(fit);
      line["vehicle"] = id;
      line["pose"] = pose;
      line["name"] = name;
      if (launchAt >= 0) {
        bool taken = false;
        const SimulateResult result = PlayRun(app, *gp, request, [&](double elapsed) {
          if (taken || elapsed < launchAt || shots.empty()) return;
          taken = true;
          if (engine::Renderer* r = engine::Renderer::Current())
            r->Screenshot(engine::Cat(shots, "/v", id, "_p", pose, "_launch.png"));
        });
        line["run"] = SimulateResultObject(result);
      }
      std::printf("%s\n", line.dump().c_str());
      std::fflush(stdout);
    }
    if (only < 0 && !(Func::_instance && Func::_instance->NodeVehicleShop(id + 1))) break;
  }
  return problems == 0 ? 0 : 1;
}

}  // namespace

TW_REGISTER_COMMAND(kPoseCheckCommand,
                    CommandInfo{
                        "pose-check",
                        "check every vehicle's poses: grips, body parts inside the vehicle (JSON lines)",
                        {"--vehicle ID      only this vehicle",
                         "--shots DIR       draw every set-up into DIR/v<ID>_p<pose>.png",
                         "--launch T        also launch and play T game seconds (a frame at T with --shots)",
                         "--force VALUE     bar value of that launch, 0..1 (default 1)"},
                        {"vehicle", "shots", "launch", "force"},
                        {},
                        RunPoseCheck})
