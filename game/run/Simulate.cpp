// The simulate command: one run played out headless, printed as JSON.
#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "game/core/CommandLine.h"
#include "game/run/ScratchDataDir.h"
#include "game/run/SimulateRun.h"

namespace {

// Messages go to stderr, so stdout carries nothing but the result's JSON.
int Fail(const std::string& message) {
  std::fprintf(stderr, "tumblewreck simulate: %s\n", message.c_str());
  return 2;
}

// Parses the flags over the defaults of SimulateRequest, checks the ranges, then builds a headless
// app, plays the run and prints it. Bad flags are refused before any app exists.
int RunSimulate(const CommandArgs& args) {
  SimulateRequest request;
  struct IntFlag {
    const char* name;
    int* out;
  };
  // An absent flag leaves its field at the default.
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
  // The parsing above only asks for a number; ranges are checked here, so --force 2 parses and is
  // refused at this step.
  if (std::string bad = CheckSimulateRequest(request); !bad.empty()) return Fail(bad);

  engine::AppOptions options = args.options;
  options.headless = true;
  // Declared outside the app's block, so the folder outlives the app that uses it and is removed
  // when the function returns.
  std::optional<ScratchDataDir> scratch;
  if (options.dataDir.empty()) options.dataDir = scratch.emplace().Path();
  engine::Log::SetQuiet(true);
  std::string error, json;
  {
    // The block ends the app before anything is printed and before the scratch folder goes.
    engine::App app(options);
    InstallSimulationSystems(app);
    auto result = RunSimulation(app, request, error);
    if (result) json = SimulateResultJson(*result);
  }
  // Empty text means RunSimulation returned no result, and error then holds the reason.
  if (json.empty()) return Fail(error);
  std::printf("%s\n", json.c_str());
  return 0;
}

}  // namespace

// The bare names in the second list are the keys RunSimulate looks up in args.values, so a renamed
// flag has to change in the help text, here and there.
TW_REGISTER_COMMAND(kSimulateCommand,
                    CommandInfo{"simulate",
                                "play one run headless at full speed and print its results as JSON",
                                {"--map ID          map to play (default 1)",
                                 "--vehicle ID      vehicle, 0 for none (default 0)",
                                 "--character ID    character (default 1)",
                                 "--pose INDEX      pose in the vehicle's pose list (default 0)",
                                 "--force VALUE     force bar value at the release, 0..1 (default 1)",
                                 "--seed S          random seed (general flag; same seed, same JSON)",
                                 "--max-seconds T   give up after T game seconds (default 60)"},
                                {"map", "vehicle", "character", "pose", "force", "max-seconds"},
                                {},
                                RunSimulate})
