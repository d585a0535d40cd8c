// The catalog half of Func: loading the five JSON catalogs and the lookups
// into them.
#include "engine/core/Log.h"
#include "game/progress/Func.h"
#include "game/progress/PrefLists.h"

namespace {

using engine::Json;

// Counts every array entry, also one without a usable ID, so a lookup by an ID within the count
// can still return null.
int Count(const std::optional<Json>& catalog) { return catalog ? static_cast<int>(catalog->size()) : 0; }

// A linear walk in file order: records may stand in any order in the file.
const Json* FindById(const std::optional<Json>& catalog, int id) {
  if (!catalog) return nullptr;
  for (const auto& record : *catalog) {
    if (!record.is_object()) continue;
    auto it = record.find("ID");
    // Comparing as long long keeps a large ID from being cut down to int: 4294967297 would
    // otherwise become 1 and match that record.
    if (it != record.end() && it->is_number_integer() && it->get<long long>() == id) return &record;
  }
  return nullptr;
}

}  // namespace

std::optional<Json> Func::JsonData_(const std::string& namePatch) {
  std::optional<Json> root = engine::resources::LoadJson(namePatch);
  // Each way to fail writes an error line before returning nullopt. CheckCatalogs relies on this,
  // as it then only raises its count.
  if (!root) {
    // A broken file has already been reported with the parser's position.
    if (!engine::resources::Find(namePatch, {".json"}))
      engine::Log::Error(engine::Cat("Func: catalog '", namePatch, "' is missing"));
    else
      engine::Log::Error(engine::Cat("Func: catalog '", namePatch, "' could not be read; it stays unloaded"));
    return std::nullopt;
  }
  // An empty array is accepted and counts as loaded, with 0 records. An object at the root is
  // refused even if it is valid JSON.
  if (!root->is_array()) {
    engine::Log::Error(engine::Cat("Func: catalog '", namePatch, "' must be a JSON array of records, found ",
                                   root->type_name(), "; it stays unloaded"));
    return std::nullopt;
  }
  return root;
}

// The loads do not depend on each other: one that fails leaves its own catalog empty and the rest
// still load.
void Func::LoadCatalogs() {
  PoseStick = JsonData_("Data/Pose");
  MapData = JsonData_("Data/Map");
  PropData = JsonData_("Data/Props");
  StickManShop = JsonData_("Data/StickShop");
  VehicleShop = JsonData_("Data/VehicleShop");
}

int Func::AllMapCount_() const { return Count(MapData); }
int Func::AllVehicleCount_() const { return Count(VehicleShop); }
int Func::AllStickShopCount_() const { return Count(StickManShop); }
int Func::AllPropCount_() const { return Count(PropData); }

const Json* Func::NodeMap(int ID) const { return FindById(MapData, ID); }
const Json* Func::NodeVehicleShop(int ID) const { return FindById(VehicleShop, ID); }
const Json* Func::NodeProp(int ID) const { return FindById(PropData, ID); }
const Json* Func::NodeStickShop(int ID) const { return FindById(StickManShop, ID); }

// The result depends on earlier calls. After a call with "Bike" that found its record, a call with
// "" normally matches nothing, leaves nodeName alone and returns the list of "Bike" again. The
// loop has no break, because the last match has to win.
std::vector<std::string> Func::StringNamePose(std::string_view namePose) {
  if (PoseStick)
    for (const auto& record : *PoseStick) {
      if (!record.is_object()) continue;
      auto name = record.find("Name");
      if (name != record.end() && name->is_string() && name->get_ref<const std::string&>() == namePose)
        nodeName = record;  // the later of two equal names wins
    }
  // Reached with nothing remembered only until the first match, since nodeName is not reset here.
  if (!nodeName) {
    engine::Log::Warning(engine::Cat("Func: no pose list for '", namePose, "' and none chosen before"));
    return {};
  }
  auto anim = nodeName->find("NameAnim");
  if (anim == nodeName->end() || !anim->is_string()) {
    engine::Log::Warning(engine::Cat("Func: the pose record '", nodeName->value("Name", std::string()),
                                     "' has no \"NameAnim\" text"));
    // The record stays in nodeName, so a following call that matches nothing ends here again.
    return {};
  }
  return PrefLists::SplitTexts(anim->get_ref<const std::string&>());
}
