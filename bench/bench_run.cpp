// One whole simulated run on the first map at full force, the argument being
// the vehicle ID (0: none), played headless as the simulate command plays it:
// scene load, set-up, launch, the tumble, rest and the 3 s count-down until
// the end panel opens.
// Counters: wall_ms (whole run, scene load included), game_s (game seconds
// from the launch to the end panel), ratio (game time / wall time).
// Goal: ratio >= 100 without a vehicle (a run plays at least 100x faster than
// real time); a vehicle adds ten to twenty bodies and their contacts.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "game/run/SimulateRun.h"

namespace {

void BM_SimulatedRun(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  auto dir = std::filesystem::temp_directory_path() / ("tw-bench-run-" + std::to_string(getpid()));
  double wallTotal = 0, gameTotal = 0;
  int runs = 0;
  bool ended = true;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    o.seed = 1;
    o.seedGiven = true;
    engine::App app(o);
    InstallSimulationSystems(app);
    SimulateRequest request;
    request.vehicle = static_cast<int>(state.range(0));
    std::string error;
    auto t0 = std::chrono::steady_clock::now();
    auto result = RunSimulation(app, request, error);
    auto t1 = std::chrono::steady_clock::now();
    if (!result) {
      state.SkipWithError(error.c_str());
      break;
    }
    ended &= result->ended;
    wallTotal += std::chrono::duration<double>(t1 - t0).count();
    gameTotal += result->endTime;
    ++runs;
  }
  std::filesystem::remove_all(dir);
  if (runs == 0) return;
  const double wall = wallTotal / runs, game = gameTotal / runs;
  state.counters["wall_ms"] = wall * 1000;
  state.counters["game_s"] = game;
  state.counters["ratio"] = game / wall;
  state.counters["ended"] = ended ? 1 : 0;
}
BENCHMARK(BM_SimulatedRun)->Arg(0)->Arg(14)->Arg(17)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
