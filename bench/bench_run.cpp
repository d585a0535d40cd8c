// One whole simulated run on the first map at full force, the argument being
// the vehicle ID (0: none), played headless as the simulate command plays it:
// scene load, set-up, launch, the tumble, rest and the 3 s count-down until
// the end panel opens.
// Counters: wall_ms (whole run, scene load included), game_s (game seconds
// from the launch to the end panel), ratio (game time / wall time), setup_ms
// (scene load and set-up alone), play_ratio (game time / wall time of the
// play after the set-up), panel_ms (the end panel's count after the run,
// included in wall_ms).
// Goal: ratio >= 100 without a vehicle (a run plays at least 100x faster than
// real time); a vehicle adds ten to twenty bodies and their contacts.
//
// BM_BusiestMapRun plays the same on the busiest map (the factory: two
// pistons, a saw, a conveyor, a steam vent, a bomb, a brick wall, a pistol
// turret and a spawner of barrels and crates), the argument being the vehicle
// (none, the car, the truck, the rocket); goal ratio >= 200.
// BM_EveryMapRun plays every map (the argument) with the car.
// BM_SimulateProcess runs the game's own simulate command as a process
// (start-up, run, end panel, exit), the arguments being map and vehicle:
// wall_ms, game_s (the run's end_time) and ratio; goal ratio >= 100 for a
// run of about 7 s. The game binary is found beside this one (../app) or
// through TW_GAME.
// BM_BusiestMapPhysicsStep times one physics step there, a second after the
// launch, while the crash is under way (step_us, bodies, contacts, and what
// Bullet works on: awake bodies, kinematic objects, constraints and their
// rows, broadphase pairs, manifolds with points).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cstdlib>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "game/run/ForceBar.h"
#include "game/run/GamePlayCTL.h"
#include "game/run/SimulateRun.h"

namespace {

constexpr int kBusiestMap = 6;
constexpr int kCar = 10, kTruck = 17, kRocket = 18;
constexpr int kMapCount = 12;

// A headless game with its own data folder and seed 1, as simulate plays it.
engine::AppOptions HeadlessOptions(const std::filesystem::path& dir) {
  engine::AppOptions o;
  o.headless = true;
  o.dataDir = dir.string();
  o.seed = 1;
  o.seedGiven = true;
  return o;
}

void PlayRuns(benchmark::State& state, int map, int vehicle) {
  engine::Log::SetQuiet(true);
  auto dir = std::filesystem::temp_directory_path() / ("tw-bench-run-" + std::to_string(getpid()));
  double wallTotal = 0, gameTotal = 0, setupTotal = 0, panelTotal = 0;
  int runs = 0;
  bool ended = true;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    engine::App app(HeadlessOptions(dir));
    InstallSimulationSystems(app);
    SimulateRequest request;
    request.map = map;
    request.vehicle = vehicle;
    std::string error;
    auto t0 = std::chrono::steady_clock::now();
    GamePlayCTL* run = PrepareRun(app, request, error);
    if (!run) {
      state.SkipWithError(error.c_str());
      break;
    }
    auto t1 = std::chrono::steady_clock::now();
    // The last frame of the run proper: what follows is the end panel's count.
    auto runEnd = t1;
    auto result =
        PlayRun(app, *run, request, [&runEnd](double) { runEnd = std::chrono::steady_clock::now(); });
    auto t2 = std::chrono::steady_clock::now();
    panelTotal += std::chrono::duration<double>(t2 - runEnd).count();
    ended &= result.ended;
    setupTotal += std::chrono::duration<double>(t1 - t0).count();
    wallTotal += std::chrono::duration<double>(t2 - t0).count();
    gameTotal += result.endTime;
    ++runs;
  }
  std::filesystem::remove_all(dir);
  if (runs == 0) return;
  const double wall = wallTotal / runs, game = gameTotal / runs;
  state.counters["wall_ms"] = wall * 1000;
  state.counters["game_s"] = game;
  state.counters["ratio"] = game / wall;
  state.counters["setup_ms"] = setupTotal / runs * 1000;
  state.counters["play_ratio"] = game / (wall - setupTotal / runs);
  state.counters["panel_ms"] = panelTotal / runs * 1000;
  state.counters["ended"] = ended ? 1 : 0;
}
void BM_SimulatedRun(benchmark::State& state) { PlayRuns(state, 1, static_cast<int>(state.range(0))); }
BENCHMARK(BM_SimulatedRun)->Arg(0)->Arg(14)->Arg(17)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BusiestMapRun(benchmark::State& state) {
  PlayRuns(state, kBusiestMap, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_BusiestMapRun)
    ->Arg(0)
    ->Arg(kCar)
    ->Arg(kTruck)
    ->Arg(kRocket)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_EveryMapRun(benchmark::State& state) { PlayRuns(state, static_cast<int>(state.range(0)), kCar); }
BENCHMARK(BM_EveryMapRun)->DenseRange(1, kMapCount)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string GameBinary() {
  if (const char* env = std::getenv("TW_GAME")) return env;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : (self.parent_path().parent_path() / "app" / "tumblewreck").string();
}

// The number after "key": in a JSON line, or -1.
double JsonNumber(const std::string& json, const std::string& key) {
  const auto at = json.find("\"" + key + "\":");
  return at == std::string::npos ? -1 : std::atof(json.c_str() + at + key.size() + 3);
}

void BM_SimulateProcess(benchmark::State& state) {
  const std::string game = GameBinary();
  if (game.empty() || !std::filesystem::exists(game) || game.find('\'') != std::string::npos) {
    state.SkipWithError("no game binary (set TW_GAME)");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("tw-bench-sim-" + std::to_string(getpid()));
  const std::string command = "'" + game + "' simulate --map " + std::to_string(state.range(0)) +
                              " --vehicle " + std::to_string(state.range(1)) +
                              " --force 1 --seed 1 --data-dir '" + dir.string() + "' 2>/dev/null";
  double wallTotal = 0, gameTotal = 0;
  int runs = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    const auto t0 = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      state.SkipWithError("could not start the game");
      break;
    }
    std::string out;
    std::array<char, 4096> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    const int rc = pclose(pipe);
    wallTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double endTime = JsonNumber(out, "end_time");
    if (rc != 0 || endTime < 0) {
      state.SkipWithError(("simulate failed: " + out).c_str());
      break;
    }
    gameTotal += endTime;
    ++runs;
  }
  std::filesystem::remove_all(dir);
  if (runs == 0) return;
  state.counters["wall_ms"] = wallTotal / runs * 1000;
  state.counters["game_s"] = gameTotal / runs;
  state.counters["ratio"] = gameTotal / wallTotal;
}
BENCHMARK(BM_SimulateProcess)
    ->Args({1, 0})
    ->Args({1, kCar})
    ->Args({5, kTruck})
    ->Args({12, kRocket})
    ->Args({kBusiestMap, 0})
    ->Args({kBusiestMap, kCar})
    ->Args({kBusiestMap, kTruck})
    ->Args({kBusiestMap, kRocket})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_BusiestMapPhysicsStep(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  auto dir = std::filesystem::temp_directory_path() / ("tw-bench-step-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  engine::App app(HeadlessOptions(dir));
  InstallSimulationSystems(app);
  SimulateRequest request;
  request.map = kBusiestMap;
  request.vehicle = kCar;
  std::string error;
  GamePlayCTL* run = PrepareRun(app, request, error);
  if (!run) {
    state.SkipWithError(error.c_str());
    return;
  }
  run->ClickForce();
  if (ForceBar* bar = run->_forceBar.Get()) bar->SetValue(1);
  run->UnClick();
  for (int i = 0; i < 60; ++i) app.Step(1.f / 60.f);  // a second into the crash
  auto* physics = app.world().GetSystem<engine::PhysicsWorld>();
  double spent = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    physics->FixedStep(app.world(), 1.f / 60.f);
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  // What Bullet works on in that step: awake dynamic bodies, kinematic
  // objects (triggers riding bodies among them), constraint rows, broadphase
  // pairs and manifolds with points.
  btDiscreteDynamicsWorld& dw = *physics->Impl().dw;
  int awake = 0, kinematic = 0, rows = 0, manifolds = 0;
  const btCollisionObjectArray& objects = dw.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    if (objects[i]->isKinematicObject()) ++kinematic;
    if (!objects[i]->isStaticOrKinematicObject() && objects[i]->isActive()) ++awake;
  }
  for (int i = 0; i < dw.getNumConstraints(); ++i) {
    btTypedConstraint* c = dw.getConstraint(i);
    if (!c->isEnabled()) continue;
    btTypedConstraint::btConstraintInfo1 info;
    c->getInfo1(&info);
    rows += info.m_numConstraintRows;
  }
  for (int i = 0; i < dw.getDispatcher()->getNumManifolds(); ++i)
    manifolds += dw.getDispatcher()->getManifoldByIndexInternal(i)->getNumContacts() > 0 ? 1 : 0;
  state.counters["awake"] = awake;
  state.counters["kinematic"] = kinematic;
  state.counters["constraints"] = dw.getNumConstraints();
  state.counters["rows"] = rows;
  state.counters["pairs"] = dw.getPairCache()->getNumOverlappingPairs();
  state.counters["manifolds"] = manifolds;
  const auto stats = physics->GetStats();
  state.counters["step_us"] = spent / static_cast<double>(state.iterations()) * 1e6;
  state.counters["bodies"] = stats.bodies;
  state.counters["statics"] = stats.statics;
  state.counters["contacts"] = stats.touchingPairs;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BusiestMapPhysicsStep)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
