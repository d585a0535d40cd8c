/*
 * Checks the four item catalogs and the pose list, writing one error line per fault and counting
 * the lines. CheckCatalogs passes a single Checker through every step: CheckRecords returns the
 * records whose ID and name are usable, and CheckAssets then looks for templates and pictures
 * under those names. The vehicle records are set aside because the pose check, which runs last,
 * needs their names. While the program starts, the file also adds itself to the list in
 * ContentChecks(); a run from there drops the returned count, so only the log lines tell the
 * result.
 */
#include "game/progress/CatalogCheck.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/core/CheckContent.h"
#include "game/progress/Func.h"
#include "game/progress/PrefLists.h"

namespace {

using engine::Cat;
using engine::Json;
using engine::Log;
namespace resources = engine::resources;

// What differs between the catalogs is held here as data, so that the same functions serve all
// four. A new kind needs a constant of this type and a place in the loop of CheckCatalogs.
struct CatalogKind {
  const char* what;  // "map", for messages
  const char* path;
  const char* nameField;
  int firstId;
  bool hasAds;
  const char* templateFolder;
  const char* spriteFolder;
  int idWithoutTemplate;  // -1: every record has a template
};

// clang-format off
constexpr CatalogKind kMaps{"map", "Data/Map", "LevelName", 1, false, "Level", "Sprites/Shop/Maps", -1};
constexpr CatalogKind kProps{"prop", "Data/Props", "Name", 0, true, "Props", "Sprites/Shop/Props", -1};
constexpr CatalogKind kVehicles{"vehicle", "Data/VehicleShop", "NameVehicle", 0, true, "Vehicles",
                                "Sprites/Shop/Vehicles", 0};
constexpr CatalogKind kCharacters{"character", "Data/StickShop", "NameDoll", 1, true, "Characters",
                                  "Sprites/Shop/Characters", -1};
// clang-format on

const std::vector<std::string> kTemplateExtensions{".json"};
const std::vector<std::string> kSpriteExtensions{".png", ".json"};

// Error keeps the count and the log in step. Code that raises errors by hand must be sure that a
// line was already written.
struct Checker {
  int errors = 0;
  void Error(const std::string& text) {
    ++errors;
    Log::Error(text);
  }
};

struct Record {
  int id;
  std::string name;
};

// A whole number that fits an int: the game keeps IDs, prices and counts in
// ints, and a larger value would not convert.
bool IsWhole(const Json& record, const char* field) {
  auto it = record.find(field);
  // A number written as 5.0 is a float to the JSON library and fails here, just like a missing
  // field.
  if (it == record.end() || !it->is_number_integer()) return false;
  // Unsigned values are compared in their own type: read as signed 64 bits, a number above that
  // range would wrap and could land back inside int.
  if (it->is_number_unsigned()) return it->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
  return std::in_range<int>(it->get<std::int64_t>());
}

// Checks fields, IDs and names; returns the records that have both.
std::vector<Record> CheckRecords(Checker& c, const CatalogKind& kind, const Json& catalog) {
  std::vector<Record> records;
  std::map<int, int> idCount;
  std::map<std::string, int> nameCount;
  for (size_t i = 0; i < catalog.size(); ++i) {
    const Json& r = catalog[i];
    std::string where = Cat(kind.path, ": record ", i);
    if (!r.is_object()) {
      c.Error(Cat(where, " is not an object"));
      continue;
    }
    // Only the ID and the name decide whether a record is kept. A bad price is reported, but the
    // record still goes on to the duplicate and asset checks.
    bool ok = true;
    if (!IsWhole(r, "ID")) {
      c.Error(Cat(where, ": \"ID\" must be a whole number"));
      ok = false;
    }
    auto name = r.find(kind.nameField);
    if (name == r.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
      c.Error(Cat(where, ": \"", kind.nameField, "\" must be a non-empty text"));
      ok = false;
    }
    // For maps the second entry is null and is skipped, so they are not asked for "Ads".
    for (const char* field : {"Coin", kind.hasAds ? "Ads" : nullptr}) {
      if (!field) continue;
      // IsWhole has to come first: it proves that the field exists, and operator[] on a const
      // object must not be given an absent key.
      if (!IsWhole(r, field) || r[field].get<long long>() < 0)
        c.Error(Cat(where, ": \"", field, "\" must be a whole number of at least 0"));
    }
    if (!ok) continue;
    Record rec{r["ID"].get<int>(), name->get<std::string>()};
    // Comparing with exactly 2 reports a repeated ID once, however often it occurs: three records
    // with ID 4 give one line.
    if (++idCount[rec.id] == 2) c.Error(Cat(kind.path, ": more than one ", kind.what, " has ID ", rec.id));
    if (++nameCount[rec.name] == 2)
      c.Error(Cat(kind.path, ": more than one ", kind.what, " is named \"", rec.name,
                  "\"; pictures and objects are found by name"));
    records.push_back(std::move(rec));
  }
  // The menus ask for IDs first .. first + count - 1.
  int last = kind.firstId + static_cast<int>(catalog.size()) - 1;
  // The range comes from the number of array entries, faulty ones included. Three maps with IDs 1,
  // 2 and 4 give last = 1 + 3 - 1 = 3, so ID 3 is reported as missing here and ID 4 as out of
  // range below. For an empty catalog last is firstId - 1 and this loop does not run.
  for (int id = kind.firstId; id <= last; ++id)
    if (!idCount.count(id))
      c.Error(Cat(kind.path, ": no ", kind.what, " with ID ", id, "; the menu asks for IDs ", kind.firstId,
                  " to ", last));
  for (const auto& [id, count] : idCount)
    if (id < kind.firstId || id > last)
      c.Error(Cat(kind.path, ": ", kind.what, " ID ", id, " lies outside ", kind.firstId, " to ", last,
                  " and is never offered"));
  return records;
}

bool FolderHoldsAssets(const char* folder, const std::vector<std::string>& extensions) {
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const std::string& ext) { return !resources::ListFolder(folder, ext).empty(); });
}

// skipsNoTemplate relaxes two things at once: a folder without assets skips the whole check, and
// the record with idWithoutTemplate is passed over. Pictures are checked with it false, so vehicle
// 0 needs a picture although it needs no template.
void CheckAssets(Checker& c, const CatalogKind& kind, const std::vector<Record>& records, const char* folder,
                 const std::vector<std::string>& extensions, const char* assetWhat, bool skipsNoTemplate) {
  if (skipsNoTemplate && !FolderHoldsAssets(folder, extensions)) {
    Log::Info(Cat(kind.path, ": ", folder, "/ holds no ", assetWhat, " yet; ", kind.what,
                  " names not checked against it"));
    return;
  }
  for (const auto& r : records) {
    if (skipsNoTemplate && r.id == kind.idWithoutTemplate) continue;
    std::string path = Cat(folder, "/", r.name);
    if (!resources::Find(path, extensions))
      c.Error(
          Cat(kind.path, ": ", kind.what, " ", r.id, " \"", r.name, "\" finds no ", assetWhat, " ", path));
  }
}

// A name counts as present only when its record also has a text in "NameAnim". A vehicle whose
// only pose record lacks one therefore gets two lines, one for the record and one for the vehicle.
void CheckPoses(Checker& c, const Json& poses, const std::vector<Record>& vehicles) {
  std::set<std::string> named;
  for (size_t i = 0; i < poses.size(); ++i) {
    const Json& r = poses[i];
    std::string where = Cat("Data/Pose: record ", i);
    if (!r.is_object()) {
      c.Error(Cat(where, " is not an object"));
      continue;
    }
    auto name = r.find("Name");
    auto anim = r.find("NameAnim");
    if (name == r.end() || !name->is_string()) {
      c.Error(Cat(where, ": \"Name\" must be a text"));
      continue;
    }
    if (anim == r.end() || !anim->is_string()) {
      c.Error(Cat(where, " (\"", name->get<std::string>(), "\"): \"NameAnim\" must be a text"));
      continue;
    }
    for (const auto& pose : PrefLists::SplitTexts(anim->get<std::string>()))
      if (pose.empty())
        c.Error(Cat(where, " (\"", name->get<std::string>(), "\"): \"NameAnim\" holds an empty pose name"));
    named.insert(name->get<std::string>());
  }
  // "None" is asked for even when the vehicle catalog did not load. As this is a set, a vehicle
  // record of the same name adds no second line.
  std::set<std::string> wanted{"None"};
  for (const auto& v : vehicles) wanted.insert(v.name);
  for (const auto& name : wanted)
    if (!named.count(name)) c.Error(Cat("Data/Pose: no pose record for the vehicle \"", name, "\""));
}

}  // namespace

int CheckCatalogs() {
  Checker c;
  std::vector<Record> vehicles;
  for (const CatalogKind* kind : {&kMaps, &kProps, &kVehicles, &kCharacters}) {
    auto catalog = Func::JsonData_(kind->path);
    if (!catalog) {
      ++c.errors;  // JsonData_ wrote the line
      // One unreadable catalog does not stop the others. If it is the vehicle catalog, the pose
      // check below still runs, but asks for "None" alone.
      continue;
    }
    auto records = CheckRecords(c, *kind, *catalog);
    CheckAssets(c, *kind, records, kind->templateFolder, kTemplateExtensions, "template", true);
    // Every entry needs its picture: the map list and the shops show it.
    CheckAssets(c, *kind, records, kind->spriteFolder, kSpriteExtensions, "picture", false);
    if (kind == &kVehicles) vehicles = records;
  }
  if (auto poses = Func::JsonData_("Data/Pose"))
    CheckPoses(c, *poses, vehicles);
  else
    ++c.errors;
  return c.errors;
}

namespace {
// The constant exists only so that its initializer runs before main and registers the check; its
// value is not read.
[[maybe_unused]] const bool kCatalogCheckAdded = [] {
  ContentChecks().push_back([](engine::World&) { CheckCatalogs(); });
  return true;
}();
}  // namespace
