#pragma once
// Enumerations shared across the game's subsystems.

// Screen state, held by the screen controller.
enum class GAMESTATE { MENU = 0, MAP = 1, INGAME = 2, ENDGAME = 3, PAUSE = 4 };

// Kind of score of a run.
enum class ScoreEnum { Regular = 0, BoneBreak = 1, Dismembered = 2, VehicleBreak = 3, Air = 4, Flip = 5 };
inline constexpr ScoreEnum kAllScoreKinds[] = {ScoreEnum::Regular,     ScoreEnum::BoneBreak,
                                               ScoreEnum::Dismembered, ScoreEnum::VehicleBreak,
                                               ScoreEnum::Air,         ScoreEnum::Flip};
inline const char* ScoreEnumName(ScoreEnum s) {
  switch (s) {
    case ScoreEnum::Regular:
      return "Regular";
    case ScoreEnum::BoneBreak:
      return "BoneBreak";
    case ScoreEnum::Dismembered:
      return "Dismembered";
    case ScoreEnum::VehicleBreak:
      return "VehicleBreak";
    case ScoreEnum::Air:
      return "Air";
    case ScoreEnum::Flip:
      return "Flip";
  }
  return "?";
}

// What a mission or achievement counts.
enum class GoalType {
  Score = 0,
  Bones = 1,
  Flips = 2,
  Air = 3,
  VehicleParts = 4,
  ScoreWithoutVehicle = 5,
  Velocity = 6
};

// Kind of reward or item.
enum class DailyType { Coin = 0, Map = 1, Prop = 2, Vehicle = 3, StickMan = 4 };

// How a deal is claimed.
enum class ClaimType { WatchADS = 0, Free = 2 };
