#pragma once
// The catalogs of the live features, read through their records and checked:
// "Data/Mission", "Data/Achievement" and "Data/LuckySpin". An entry that is
// not a valid record (a missing key, a value of the wrong type), that breaks
// a rule below or repeats an ID already read is skipped with an error line
// naming the catalog, the entry and the reason; the rest loads. A catalog
// that is missing or not JSON loads empty, with an error line.
//
// Rules:
// Goal types (0..6) and prize kinds (0..4) out of range do not read.
//  - missions: target above 0, reward not negative; a Bones
//    mission counts one per break, so it needs a positive ID (a best-single-
//    value Bones mission could never pass 1);
//  - achievements: at least one tier, targets above 0 and
//    rising, as many rewards (not negative) as tiers;
//  - lucky spin: spin counts and prices not negative (a bad price is
//    dropped); a Coin cell paying above 0, an item
//    cell naming an item that exists by ID and catalog name, a weight not
//    negative that keeps the running total at most 10000.
//
// The item checks of the spin read the item catalogs of the progress store
// (Func); without one no item cell loads.
#include <string>
#include <vector>

#include "game/live/LiveRecords.h"

namespace engine {
class World;
}

namespace live_catalogs {

inline constexpr int kSpinWeightTotal = 10000;

std::vector<MissionListCon> LoadMissions(const std::string& path = "Data/Mission");
std::vector<DataAchievement> LoadAchievements(const std::string& path = "Data/Achievement");
// Cells in strip order; no cells when the catalog is unusable.
DataSpin LoadSpin(const std::string& path = "Data/LuckySpin");

// Check of the shipped catalogs for check-content: loads all three (every
// skipped entry is an error line) and writes an error line for each name
// that is not a key of every language table (body parts and the words of the
// mission texts), each body-part name that no figure's part reports, a
// mission catalog of fewer than ten entries, a spin without a prize, and an
// achievement that counts what an earlier one counts. Returns the number of
// error lines. Uses `world` to load the figures.
int CheckLiveCatalogs(engine::World& world);

}  // namespace live_catalogs
