#pragma once
// The items that rewards name (maps, props, vehicles, characters), as the
// daily bonus, the lucky spin and their catalog checks see them: whether an
// ID exists, its catalog name, whether the player owns it, and unlocking it.
// Everything goes through the progress store's catalogs and unlock lists
// (Func); no Func means no item exists. Main thread only.
#include <string>

#include "game/core/GameTypes.h"

namespace live_items {

// The catalog's name of the item ("LevelName", "Name", "NameVehicle",
// "NameDoll"), or "" when the catalog has no such ID (and for Coin).
std::string Name(DailyType type, int id);
bool Exists(DailyType type, int id);
// The ID is in the matching unlock list.
bool Owned(DailyType type, int id);
// Unlocks the item: the one unlock operation every reward uses. False for
// Coin or an item that does not exist.
bool Unlock(DailyType type, int id);
// The sprite path of the item's picture by its catalog name: the shop
// picture "Sprites/Shop/<Maps|Props|Vehicles|Characters>/<name>" when that
// exists, else the mystery gift "Sprites/Icon/Gift".
std::string Picture(DailyType type, const std::string& name);
inline constexpr const char* kGiftPicture = "Sprites/Icon/Gift";
// "Coin", "Map", "Prop", "Vehicle", "StickMan".
const char* TypeName(DailyType type);

}  // namespace live_items
