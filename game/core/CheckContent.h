#pragma once
// The content checker. Subsystems add their own checks (catalog names that
// find no asset, language keys missing from a table) to ContentChecks(); each
// writes an error line per problem.
#include <functional>
#include <vector>

#include "engine/core/World.h"

// Loads and checks all content in `world`; returns the number of JSON files read.
int CheckContent(engine::World& world);
std::vector<std::function<void(engine::World&)>>& ContentChecks();
