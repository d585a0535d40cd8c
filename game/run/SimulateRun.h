#pragma once
// One run played out headless at full speed: the game scene is built without
// a window, renderer or audio, a run is set up (map, vehicle, character, pose),
// the start button is pressed and released with the bar at `force`, and
// frames of 1/60 s are played until the end panel opens or `maxSeconds` of
// game time have passed since the launch; an end panel that opened is then
// played to the end of its count (its waits are real time, so 1/60 s per
// frame), which pays the run's coins into the balance. Used by the simulate command, its
// benchmark and the tests. The same inputs and random seed give the same result.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Resources.h"
#include "game/core/GameTypes.h"

struct SimulateRequest {
  int map = 1;             // map ID (from 1)
  int vehicle = 0;         // vehicle ID; 0: no vehicle
  int character = 1;       // character ID (from 1)
  int pose = 0;            // index in the pose list of the vehicle
  float force = 1;         // force bar value, 0..1
  double maxSeconds = 60;  // game seconds after the launch before giving up, in (0, kMaxSimulateSeconds]
  // A map template under Level/ built in the place of the one the map
  // catalog names for `map` (tests pin a layout with it); empty: the catalog's.
  std::string mapTemplate;
};

// The longest run simulate plays (game seconds): an hour, far beyond any run
// that ends on its own, and small enough that the frame count stays sane.
constexpr double kMaxSimulateSeconds = 3600;

struct SimulateResult {
  bool ended = false;  // the end panel opened
  double endTime = 0;  // game seconds from the launch to the end panel (or to the give-up)
  int score = 0;
  std::map<ScoreEnum, int> scores;  // every kind
  float airTime = 0;                // seconds airborne
  int flips = 0;
  int boneBreaks = 0;
  std::vector<std::string> tornParts;  // in tearing order
  int vehicleBreaks = 0;
  int grips = 0;             // grip joints (hands, seat) made to the vehicle at the launch
  bool leftVehicle = false;  // the figure got farther than 2.4 from the vehicle
  bool holding = false;      // a grip joint still held at the end
  // How much farther than at the launch the figure got from the vehicle's
  // main body, at most (m): 0 while it rides, metres once it is thrown off.
  float separation = 0;
  float vehicleReach = 0;  // rightmost world x a vehicle collider reached, at least 0 (0 without a vehicle)
  bool leftPlayArea = false;  // the run ended because the figure left the map's play area
  // How far below the top of the floor the figure started on a body of the
  // figure or vehicle ended, at most, counting only bodies above that floor's
  // width (m; 0 when none is below it). More than a body's size means it
  // went through the floor.
  float sunk = 0;
  // Highest a vehicle body got above that floor's top during the run (m; 0 without a vehicle).
  float vehicleTop = 0;
  // Fastest any body of the figure moved during the run (m/s).
  float topSpeed = 0;
  // The end panel, played to the end of its count: the coins it paid into
  // the balance, and whether the run set the map's new best score.
  int coins = 0;
  bool best = false;
  int hazardHits = 0;  // hazard actions on the figure during the run (blasts, cuts, arrows, pushes)
};

class GamePlayCTL;

// Checks the request's ranges that need no content (force, pose, time);
// an empty string when they are fine, else a message naming the flag.
std::string CheckSimulateRequest(const SimulateRequest& request);

// Adds the systems a headless run needs (input, interface, physics) to the
// app's world.
void InstallSimulationSystems(engine::App& app);

// Sets up and plays one run in `app` (made with InstallSimulationSystems and
// no scene yet). nullopt with `error` set when the request names something the
// content does not have (map, vehicle, character, pose).
std::optional<SimulateResult> RunSimulation(engine::App& app, const SimulateRequest& request,
                                            std::string& error);

// The two halves of RunSimulation. PrepareRun loads the game scene and sets
// up map, vehicle, character and pose (null with `error` set, as above);
// PlayRun launches and plays until the end, calling `onFrame` with the game
// seconds since the launch after every frame.
GamePlayCTL* PrepareRun(engine::App& app, const SimulateRequest& request, std::string& error);
SimulateResult PlayRun(engine::App& app, GamePlayCTL& run, const SimulateRequest& request,
                       const std::function<void(double)>& onFrame = {});

// The result as one JSON object, as text and as a value (keys: ended,
// end_time, score, scores, air_time, flips, bone_breaks, torn_parts,
// vehicle_breaks, grips, left_vehicle, holding, separation, vehicle_reach,
// left_play_area, sunk, vehicle_top, top_speed, coins, best, hazard_hits).
std::string SimulateResultJson(const SimulateResult& result);
engine::Json SimulateResultObject(const SimulateResult& result);
