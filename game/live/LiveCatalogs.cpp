/*
 * Loads the mission, achievement and spin catalogs and drops bad entries one at a time, logging a
 * reason for each, so one mistake does not cost the whole table. The three loaders share
 * ReadEntries, which takes a rule for each record type. CheckLiveCatalogs runs the same loaders as
 * a content check, then compares the kept entries with the language tables and the figures' body
 * parts. It adds itself to the list of content checks at program start.
 */
#include "game/live/LiveCatalogs.h"
#include "game/live/LiveEnums.h"

#include <optional>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/RecordCodec.h"
#include "engine/core/Resources.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "game/core/CheckContent.h"
#include "game/live/LiveItems.h"
#include "game/live/MissionText.h"
#include "game/localization/GameLanguage.h"
#include "game/progress/Func.h"
#include "game/ragdoll/StickManPart.h"
#include "game/util/Halvek.h"

namespace live_catalogs {
namespace {

using engine::Cat;
using engine::Json;
using engine::Log;

// The parsed catalog, or nullopt with an error line.
std::optional<Json> Parse(const std::string& path) {
  std::optional<std::string> text = Corvane::Halvek::GetDataResource(path);
  if (!text) {
    Log::Error(Cat(path, ": the catalog is missing"));
    return std::nullopt;
  }
  return engine::resources::ParseJson(*text, path);
}

void Skip(const std::string& path, std::size_t index, const std::string& why) {
  Log::Error(Cat(path, ": entry ", index, " skipped: ", why));
}

// Reads each element of a JSON array as a record R; `rule` returns why a
// record is refused ("" keeps it). Repeated IDs are refused.
template <typename R, typename Rule>
std::vector<R> ReadEntries(const std::string& path, const Json& array, Rule rule) {
  // Keeps the array's order, which matters to users of the achievements, where the first of a kind
  // wins. An array that is not one yields an empty list rather than a failure.
  std::vector<R> out;
  if (!array.is_array()) {
    Log::Error(Cat(path, ": expected a JSON array of entries, got ", engine::JsonTypeName(array)));
    return out;
  }
  std::set<int> ids;
  for (std::size_t i = 0; i < array.size(); ++i) {
    R record;
    if (!engine::records::Read(array[i], record, Cat(path, " entry ", i))) {
      Skip(path, i, "not a valid entry (see the line above)");
      continue;
    }
    if (ids.contains(record.ID)) {
      Skip(path, i, Cat("ID ", record.ID, " is used by an earlier entry"));
      continue;
    }
    // The rule runs last, after the read and the duplicate check, so a rule that keeps a running
    // sum, as the spin's does, counts only entries that are kept.
    if (std::string why = rule(record); !why.empty()) {
      Skip(path, i, Cat("ID ", record.ID, ": ", why));
      continue;
    }
    // The ID is taken only once the entry is accepted, so a refused entry does not block a later
    // one with the same ID.
    ids.insert(record.ID);
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace

std::vector<MissionListCon> LoadMissions(const std::string& path) {
  std::optional<Json> root = Parse(path);
  if (!root) return {};
  return ReadEntries<MissionListCon>(path, *root, [](const MissionListCon& m) -> std::string {
    if (m.EndMissionCount <= 0) return Cat("the target ", m.EndMissionCount, " must be above 0");
    if (m.reward < 0) return Cat("the reward ", m.reward, " is negative");
    if (m.goalType == GoalType::Bones && m.ID <= 0)
      return "a bone mission counts breaks one by one and needs a positive ID";
    return "";
  });
}

std::vector<DataAchievement> LoadAchievements(const std::string& path) {
  std::optional<Json> root = Parse(path);
  if (!root) return {};
  return ReadEntries<DataAchievement>(path, *root, [](const DataAchievement& a) -> std::string {
    if (a.endAchievementCounts.empty()) return "it has no tier";
    // The loop below indexes rewards by tier, so the two lists must have equal length before it
    // starts.
    if (a.rewards.size() != a.endAchievementCounts.size())
      return Cat(a.endAchievementCounts.size(), " tiers but ", a.rewards.size(), " rewards");
    // Starting at 0 makes the first target positive and each later one strictly higher. Targets
    // 10, 50, 50 are refused at tier 2, because 50 is not above 50.
    int last = 0;
    for (std::size_t t = 0; t < a.endAchievementCounts.size(); ++t) {
      if (a.endAchievementCounts[t] <= last)
        return Cat("tier ", t, ": the target ", a.endAchievementCounts[t], " must be above ", last);
      last = a.endAchievementCounts[t];
      if (a.rewards[t] < 0) return Cat("tier ", t, ": the reward ", a.rewards[t], " is negative");
    }
    return "";
  });
}

DataSpin LoadSpin(const std::string& path) {
  DataSpin spin;
  std::optional<Json> root = Parse(path);
  if (!root) return spin;
  if (!root->is_object()) {
    Log::Error(Cat(path, ": expected a JSON object, got ", engine::JsonTypeName(*root)));
    return spin;
  }
  // The cells are read one by one so that a bad cell costs only itself.
  Json head = *root;
  // Copied out before the next line empties the list in head. The header then reads without the
  // cells, and a missing list counts as an empty one.
  Json cells = head.contains("dataSlotSpin") ? head["dataSlotSpin"] : Json::array();
  head["dataSlotSpin"] = Json::array();
  if (!engine::records::Read(head, spin, path)) {
    Log::Error(Cat(path, ": the spin catalog is not valid; no spins"));
    return DataSpin{};
  }
  if (spin.totalFreeSpinDay < 0 || spin.totalFreeSpinDayByADS < 0) {
    Log::Error(Cat(path, ": negative spin counts read as 0"));
    spin.totalFreeSpinDay = std::max(0, spin.totalFreeSpinDay);
    spin.totalFreeSpinDayByADS = std::max(0, spin.totalFreeSpinDayByADS);
  }
  // Dropping a price moves the later ones forward: 100, -5, 300 becomes 100, 300, so the price at
  // index 1 is then 300.
  std::vector<int> prices;
  for (std::size_t i = 0; i < spin.priceCoin.size(); ++i) {
    if (spin.priceCoin[i] < 0)
      Log::Error(Cat(path, ": price ", i, " (", spin.priceCoin[i], ") is negative and dropped"));
    else
      prices.push_back(spin.priceCoin[i]);
  }
  spin.priceCoin = std::move(prices);
  if (spin.priceCoin.empty()) Log::Error(Cat(path, ": no coin price; spins for coins are off"));

  // Sum of the weights of the cells kept so far, shared with the rule by reference.
  int total = 0;
  spin.dataSlotSpin = ReadEntries<DataSlotSpin>(path, cells, [&total](const DataSlotSpin& c) -> std::string {
    if (c.percent < 0) return Cat("the weight ", c.percent, " is negative");
    // Compares with what is left instead of adding first, so a huge weight cannot overflow the
    // int. A weight equal to the remainder is accepted.
    if (c.percent > kSpinWeightTotal - total)
      return Cat("the weight ", c.percent, " takes the total past ", kSpinWeightTotal, " (", total,
                 " before it)");
    if (c.dailyType == DailyType::Coin) {
      if (c.valueCoin <= 0) return Cat("a coin prize of ", c.valueCoin, " pays nothing");
    } else {
      if (c.valueCoin < 0) return Cat("the coins ", c.valueCoin, " for an owned item are negative");
      if (!live_items::Exists(c.dailyType, c.idReward))
        return Cat("no ", live_items::TypeName(c.dailyType), " with ID ", c.idReward);
      const std::string name = live_items::Name(c.dailyType, c.idReward);
      // The cell shows nameReward while the prize is found by idReward, so both must mean the same
      // item. The comparison is exact.
      if (name != c.nameReward)
        return Cat("\"", c.nameReward, "\" is not the name of ", live_items::TypeName(c.dailyType), " ",
                   c.idReward, " (\"", name, "\")");
    }
    // Reached only by an accepted cell, so a refused one uses up none of the total.
    total += c.percent;
    return "";
  });
  return spin;
}

}  // namespace live_catalogs

// ---- The content check ------------------------------------------------------------------

namespace live_catalogs {
namespace {

// The body-part names that the figures report (the "_desc" of their parts).
std::set<std::string> ReportedBodyParts(engine::World& world) {
  // A set, because many figures share part names. A figure that does not load is passed over here.
  std::set<std::string> parts;
  for (const auto& path : engine::resources::ListFolder("Characters")) {
    engine::GameObject* figure = engine::templates::Load(world, path);
    if (!figure) continue;
    for (StickManPart* part : figure->GetComponentsInChildren<StickManPart>(true))
      if (!part->Desc().empty()) parts.insert(part->Desc());
  }
  return parts;
}

}  // namespace

int CheckLiveCatalogs(engine::World& world) {
  // The result is the rise in the log's error count, so it includes what the loaders report below
  // as well as this function's own errors.
  const int errorsBefore = Log::ErrorCount();
  auto error = [](const std::string& text) { Log::Error(text); };
  // The spin's item cells are checked against the item catalogs.
  engine::GameObject* holder = nullptr;
  // Made only when no Func exists yet, so an already running one is used as it is. It has to stand
  // before LoadSpin, whose rule looks up items.
  if (!Func::_instance) holder = world.CreateObject("Func (live check)");
  if (holder) holder->AddComponent<Func>();

  const std::vector<MissionListCon> missions = LoadMissions();
  const std::vector<DataAchievement> achievements = LoadAchievements();
  const DataSpin spin = LoadSpin();
  if (missions.size() < static_cast<std::size_t>(10))
    error(Cat("Data/Mission: ", missions.size(), " usable missions; a day draws 10"));
  if (spin.dataSlotSpin.empty()) error("Data/LuckySpin: no usable prize cell");

  // Names are language keys in every table; body parts are parts a figure has.
  std::set<std::string> keys(mission_text::Keys().begin(), mission_text::Keys().end());
  for (const char* k : {"Day", "Diamond", "Random"}) keys.insert(k);
  std::set<std::string> bones;
  for (const auto& m : missions)
    if (m.goalType == GoalType::Bones && !m.Bone().empty()) bones.insert(m.Bone());
  for (const auto& a : achievements)
    if (a.goalType == GoalType::Bones && !a.NameBreak.empty()) bones.insert(a.NameBreak);
  // Body parts are used twice: here as language keys, and further down as names that some figure
  // must have.
  keys.insert(bones.begin(), bones.end());
  for (const char* language : GameLanguage::kLanguages) {
    const auto table = GameLanguage::LoadTableOnly(language);
    if (!table) continue;  // the language check reports a missing table
    for (const auto& key : keys)
      if (!table->Has(key))
        error(Cat("Language table of ", language, " has no key '", key, "' (live features)"));
  }
  const std::set<std::string> parts = ReportedBodyParts(world);
  for (const auto& bone : bones)
    if (!parts.contains(bone))
      error(Cat("Body part '", bone, "' of a mission or achievement is no figure's part"));

  // Only the first achievement of a kind (and body part) receives progress.
  std::set<std::pair<int, std::string>> kinds;
  // The name counts only for Bones; for other goals it is blanked, so two of the same goal clash
  // even if their names differ. A Bones entry with an empty name is a kind of its own and does not
  // clash with one for a given part. A failed insert means the kind was already there.
  for (const auto& a : achievements)
    if (!kinds.insert({static_cast<int>(a.goalType), a.goalType == GoalType::Bones ? a.NameBreak : ""})
             .second)
      error(Cat("Data/Achievement: ID ", a.ID,
                " counts what an earlier achievement counts; it would never move"));

  if (holder) {
    world.Destroy(holder);
    // Carries out the destruction at once, so the temporary Func does not outlive the check.
    world.FlushDestroyed();
  }
  return Log::ErrorCount() - errorsBefore;
}

}  // namespace live_catalogs

namespace {
// The value is unused; its initializer matters, as it registers the check during static
// initialization. The error count is dropped here because each problem has already been logged.
[[maybe_unused]] const bool kLiveCheckAdded = [] {
  ContentChecks().push_back([](engine::World& world) { live_catalogs::CheckLiveCatalogs(world); });
  return true;
}();
}  // namespace
