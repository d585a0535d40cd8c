/*
 * Maps a reward's type and ID to the catalog entry, unlock list and picture of the matching item
 * kind. Node and UnlockList choose the Func accessor, and the public functions build on them. Coin
 * has no entry and no list, so it fails the existence check. Unlock prefers the live menu
 * controller and writes the store's list itself when there is none.
 */
#include "game/live/LiveItems.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/menus/LevelCTL.h"
#include "game/progress/Func.h"

namespace live_items {
namespace {

// The null result stands for a missing Func, an ID not found and the Coin type alike; Exists and
// Name rely on that.
const engine::Json* Node(DailyType type, int id) {
  Func* func = Func::_instance;
  if (!func) return nullptr;
  switch (type) {
    case DailyType::Map:
      return func->NodeMap(id);
    case DailyType::Prop:
      return func->NodeProp(id);
    case DailyType::Vehicle:
      return func->NodeVehicleShop(id);
    case DailyType::StickMan:
      return func->NodeStickShop(id);
    case DailyType::Coin:
      break;
  }
  return nullptr;
}

const char* NameField(DailyType type) {
  switch (type) {
    case DailyType::Map:
      return "LevelName";
    case DailyType::Prop:
      return "Name";
    case DailyType::Vehicle:
      return "NameVehicle";
    case DailyType::StickMan:
      return "NameDoll";
    case DailyType::Coin:
      break;
  }
  return "";
}

std::vector<int> UnlockList(const Func& func, DailyType type) {
  switch (type) {
    case DailyType::Map:
      return func.MapUnLock();
    case DailyType::Prop:
      return func.PropUnLock();
    case DailyType::Vehicle:
      return func.VehicleUnLock();
    case DailyType::StickMan:
      return func.StickUnLock();
    case DailyType::Coin:
      break;
  }
  return {};
}

}  // namespace

std::string Name(DailyType type, int id) {
  const engine::Json* node = Node(type, id);
  if (!node) return "";
  auto it = node->find(NameField(type));
  // A name that is absent or not a JSON string yields "" instead of letting the conversion throw.
  return it != node->end() && it->is_string() ? it->get<std::string>() : "";
}

bool Exists(DailyType type, int id) { return Node(type, id) != nullptr; }

bool Owned(DailyType type, int id) {
  Func* func = Func::_instance;
  if (!func || type == DailyType::Coin) return false;
  // UnlockList returns its own vector, so searching or extending it leaves the stored list alone
  // until a setter is called.
  const std::vector<int> list = UnlockList(*func, type);
  return std::find(list.begin(), list.end(), id) != list.end();
}

bool Unlock(DailyType type, int id) {
  Func* func = Func::_instance;
  if (!func || !Exists(type, id)) {
    engine::Log::Warning(engine::Cat("Reward: no ", TypeName(type), " with ID ", id, " to unlock"));
    return false;
  }
  std::vector<int> list = UnlockList(*func, type);
  // An owned item counts as success and changes nothing, so true does not mean newly unlocked. A
  // caller that pays coins for duplicates has to ask Owned first.
  if (std::find(list.begin(), list.end(), id) != list.end()) return true;
  // Through the map list and the shops when they exist, so the won item's
  // card drops its lock at once (not only after the next launch).
  if (LevelCTL* level = LevelCTL::_instance) {
    switch (type) {
      case DailyType::Map:
        level->UnLockMapWithID(id);
        return true;
      case DailyType::Prop:
        level->UnLockPropWithID(id);
        return true;
      case DailyType::Vehicle:
        level->UnLockVehicleWithID(id);
        return true;
      case DailyType::StickMan:
        level->UnLockStickShopWithID(id);
        return true;
      case DailyType::Coin:
        return false;
    }
  }
  // Without LevelCTL the copied list gets the new ID and is written back whole. The check above
  // keeps the ID from being entered twice.
  list.push_back(id);
  switch (type) {
    case DailyType::Map:
      func->SetMapUnLock(list);
      break;
    case DailyType::Prop:
      func->SetPropUnLock(list);
      break;
    case DailyType::Vehicle:
      func->SetVehicleUnLock(list);
      break;
    case DailyType::StickMan:
      func->SetStickUnLock(list);
      break;
    case DailyType::Coin:
      return false;
  }
  return true;
}

std::string Picture(DailyType type, const std::string& name) {
  const char* folder = nullptr;
  switch (type) {
    case DailyType::Map:
      folder = "Sprites/Shop/Maps/";
      break;
    case DailyType::Prop:
      folder = "Sprites/Shop/Props/";
      break;
    case DailyType::Vehicle:
      folder = "Sprites/Shop/Vehicles/";
      break;
    case DailyType::StickMan:
      folder = "Sprites/Shop/Characters/";
      break;
    case DailyType::Coin:
      break;
  }
  if (folder && !name.empty()) {
    const std::string path = folder + name;
    // The path is returned without an extension: a Vehicle named "Bike" gives
    // "Sprites/Shop/Vehicles/Bike" if a .png or .json of that name is found. Otherwise the gift
    // picture is used.
    if (engine::resources::Find(path, {".png", ".json"})) return path;
  }
  return kGiftPicture;
}

const char* TypeName(DailyType type) {
  switch (type) {
    case DailyType::Coin:
      return "Coin";
    case DailyType::Map:
      return "Map";
    case DailyType::Prop:
      return "Prop";
    case DailyType::Vehicle:
      return "Vehicle";
    case DailyType::StickMan:
      return "StickMan";
  }
  return "Coin";
}

}  // namespace live_items
