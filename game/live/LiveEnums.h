#pragma once
// The values the shared enumerations may take in a catalog or a stored record
// (read through the field codec): GoalType 0..6, DailyType 0..4. Included by
// the sources that read live records.
#include "engine/core/FieldCodec.h"
#include "game/core/GameTypes.h"

TW_ENUM_RANGE(GoalType, 0, 6);
TW_ENUM_RANGE(DailyType, 0, 4);
