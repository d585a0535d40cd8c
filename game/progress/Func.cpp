/*
 * Reads and writes the player's progress through PrefKeys and prepares the store on a first
 * launch. Each getter and setter pair shares one PrefId, and lists are turned into text and back
 * by PrefLists on the way. Awake loads the catalogs before FirstTimePlay, because clearing the
 * per-ID keys takes the IDs from them. The setters store what they are given, so limits and
 * comparisons are up to the caller.
 */
#include "game/progress/Func.h"

#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "game/progress/DeviceLanguage.h"
#include "game/progress/PrefKeys.h"
#include "game/progress/PrefLists.h"

TW_REGISTER_COMPONENT(Func)

Func* Func::_instance = nullptr;

namespace {

using engine::Prefs;

// FirstTimePlay asks only whether the key exists and does not compare this text.
constexpr const char* kNewMarker = "Choi Lan dau ne";
using P = PrefId;

constexpr float kFlagOn = 1.f;
constexpr float kFlagOff = -1.f;

std::vector<int> ReadInts(PrefId id) {
  return PrefLists::SplitInts(PrefKeys::GetString(id), PrefKeys::Info(id).key);
}

void WriteInts(PrefId id, const std::vector<int>& value) {
  PrefKeys::SetString(id, PrefLists::JoinInts(value, PrefKeys::Info(id).key));
}

// The stored language for the device's system language.
std::string LanguageFor(const std::string& systemLanguage) {
  // The comparison is exact, so these names must be spelled as in the DeviceLanguage table.
  // Everything else, such as "French" or "Unknown", ends up as English.
  for (const char* supported : {"German", "Indonesian", "Russian", "Spanish"})
    if (systemLanguage == supported) return supported;
  return "English";
}

// A JSON integer in int's range (the checker reports the others).
bool FitsInt(const engine::Json& v) {
  // Unsigned values go first because is_number_integer is true for them as well, and a signed
  // 64-bit read would turn 18446744073709551615 into -1, which fits an int.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
  return v.is_number_integer() && std::in_range<int>(v.get<std::int64_t>());
}

// IDs of a catalog's records (integer "ID" fields only).
std::vector<int> CatalogIds(const std::optional<engine::Json>& catalog) {
  // Records without a usable ID are left out and repeated IDs stay in. A catalog that did not load
  // gives an empty list.
  std::vector<int> ids;
  if (!catalog) return ids;
  for (const auto& record : *catalog)
    if (record.is_object())
      if (auto it = record.find("ID"); it != record.end() && FitsInt(*it)) ids.push_back(it->get<int>());
  return ids;
}

}  // namespace

// The order matters: with the catalogs not yet loaded, FirstTimePlay would find no IDs and leave
// every per-ID key in place.
void Func::Awake() {
  _instance = this;
  LoadCatalogs();
  FirstTimePlay();
}

void Func::OnDestroy() {
  // Should another Func have published itself in the meantime, destroying this one must not clear
  // the other's pointer.
  if (_instance == this) _instance = nullptr;
}

void Func::FirstTimePlay() {
  if (Prefs().HasKey(PrefKeys::Name(P::New))) return;
  ClearProgressKeys();
  // The marker is stored after the clearing, so a launch that is cut off in between clears again
  // the next time.
  PrefKeys::SetString(P::New, kNewMarker);
  std::string systemLanguage = DeviceLanguage::Name();
  engine::Log::Info(engine::Cat("*********************This system is in ", systemLanguage, "."));
  // Stored after the clearing, which therefore cannot remove it again.
  SetLanguage(LanguageFor(systemLanguage));
}

// Only the progress store's own keys are cleared: on a first launch the
// loading scene's services have already stored theirs (consent, launch
// count, the clock's first-login day, the ad settings), and those must
// survive.
void Func::ClearProgressKeys() {
  // Only keys of fixed scope can be deleted without an ID; the per-ID ones follow in the loops
  // below. New is left out because it is the marker that FirstTimePlay itself handles.
  for (const PrefKeyInfo& info : PrefKeys::All())
    if (std::string_view(info.owner) == "progress" && info.scope == PrefScope::Fixed && info.id != P::New)
      PrefKeys::Delete(info.id);
  // Per-ID keys are reached only through the IDs in the loaded catalogs. A score kept under an ID
  // that is no longer in the map catalog stays in the store.
  for (int id : CatalogIds(MapData)) PrefKeys::Delete(P::BestScore, id);
  for (int id : CatalogIds(StickManShop)) PrefKeys::Delete(P::WatchVideoStickShop, id);
  for (int id : CatalogIds(VehicleShop)) PrefKeys::Delete(P::WatchVideoVehicleShop, id);
  for (int id : CatalogIds(PropData)) PrefKeys::Delete(P::WatchVideoPropShop, id);
}

float Func::Coin() const { return PrefKeys::GetFloat(P::Coin); }
// A float holds whole numbers exactly up to 16777216, so coin amounts up to 9999999 lose nothing.
// The range is not enforced here.
void Func::SetCoin(float value) { PrefKeys::SetFloat(P::Coin, value); }

std::vector<int> Func::MapUnLock() const { return ReadInts(P::MapUnLock); }
// Each list setter replaces the whole list. To unlock map 5, read the list, append 5 and write it
// back; writing [5] alone would lock map 1 again.
void Func::SetMapUnLock(const std::vector<int>& value) { WriteInts(P::MapUnLock, value); }
std::vector<int> Func::PropUnLock() const { return ReadInts(P::PropUnLock); }
void Func::SetPropUnLock(const std::vector<int>& value) { WriteInts(P::PropUnLock, value); }
std::vector<int> Func::StickUnLock() const { return ReadInts(P::StickUnLock); }
void Func::SetStickUnLock(const std::vector<int>& value) { WriteInts(P::StickUnLock, value); }
std::vector<int> Func::VehicleUnLock() const { return ReadInts(P::VehicleUnLock); }
void Func::SetVehicleUnLock(const std::vector<int>& value) { WriteInts(P::VehicleUnLock, value); }

float Func::StickManCurrent() const { return PrefKeys::GetFloat(P::StickManCurrent); }
void Func::SetStickManCurrent(float value) { PrefKeys::SetFloat(P::StickManCurrent, value); }
float Func::Sound() const { return PrefKeys::GetFloat(P::Sound); }
void Func::SetSound(float value) { PrefKeys::SetFloat(P::Sound, value); }
float Func::Slow() const { return PrefKeys::GetFloat(P::Slow); }
void Func::SetSlow(float value) { PrefKeys::SetFloat(P::Slow, value); }
// The exact float comparison is sound because SetIsRate writes this same constant, and 1 has an
// exact float form.
bool Func::IsRate() const { return PrefKeys::GetFloat(P::Rate) == kFlagOn; }
void Func::SetIsRate(bool value) { PrefKeys::SetFloat(P::Rate, value ? kFlagOn : kFlagOff); }

std::string Func::Language() const { return PrefKeys::GetString(P::Language); }
void Func::SetLanguage(std::string_view value) { PrefKeys::SetString(P::Language, value); }

// The mission values are separate keys that nothing here ties together. Each setter writes only
// its own, so code that starts another mission has to set each value that changes.
float Func::MissionSaveCurrentCount() const { return PrefKeys::GetFloat(P::MissionSaveCurrentCount); }
void Func::SetMissionSaveCurrentCount(float value) { PrefKeys::SetFloat(P::MissionSaveCurrentCount, value); }
float Func::MissionSaveEndCount() const { return PrefKeys::GetFloat(P::MissionSaveEndCount); }
void Func::SetMissionSaveEndCount(float value) { PrefKeys::SetFloat(P::MissionSaveEndCount, value); }
std::string Func::MissionSaveName() const { return PrefKeys::GetString(P::MissionSaveName); }
void Func::SetMissionSaveName(std::string_view value) { PrefKeys::SetString(P::MissionSaveName, value); }
int Func::OneTimeMission() const { return PrefKeys::GetInt(P::OneTimeMission); }
void Func::SetOneTimeMission(int value) { PrefKeys::SetInt(P::OneTimeMission, value); }
int Func::CoinGetAfterCompleteMission() const { return PrefKeys::GetInt(P::CoinGetAfterCompleteMission); }
void Func::SetCoinGetAfterCompleteMission(int value) {
  PrefKeys::SetInt(P::CoinGetAfterCompleteMission, value);
}
std::string Func::PartBreakBoneMission() const { return PrefKeys::GetString(P::PartBreakBoneMission); }
void Func::SetPartBreakBoneMission(std::string_view value) {
  PrefKeys::SetString(P::PartBreakBoneMission, value);
}

std::vector<std::string> Func::DailyReward() const {
  return PrefLists::SplitTexts(PrefKeys::GetString(P::DailyReward));
}
// The elements are joined by "-", so the leading empty element shows as a dash at the start: ["",
// "a", "b"] is stored as "-a-b". An element that itself contains a dash would come back as two.
void Func::SetDailyReward(const std::vector<std::string>& value) {
  PrefKeys::SetString(P::DailyReward, PrefLists::JoinTexts(value));
}
int Func::DailyCount() const { return PrefKeys::GetInt(P::DailyCount); }
void Func::SetDailyCount(int value) { PrefKeys::SetInt(P::DailyCount, value); }
int Func::CurrentDay() const { return PrefKeys::GetInt(P::CurrentDay); }
void Func::SetCurrentDay(int value) { PrefKeys::SetInt(P::CurrentDay, value); }
int Func::DaillyIdGift() const { return PrefKeys::GetInt(P::DaillyIdGift); }
void Func::SetDaillyIdGift(int value) { PrefKeys::SetInt(P::DaillyIdGift, value); }

int Func::GetBestScore(int ID) const { return PrefKeys::GetInt(P::BestScore, ID); }
// PrefKeys::SetInt takes the value before the ID, the reverse of this setter, and as both are ints
// a swap would still compile. SetBestScore(12, 300) stores 300 under "BestScore12". The old score
// is not looked at, so a caller must compare first or a lower score replaces a higher one.
void Func::SetBestScore(int ID, int score) { PrefKeys::SetInt(P::BestScore, score, ID); }
int Func::GetWatchVideoStickShop(int ID) const { return PrefKeys::GetInt(P::WatchVideoStickShop, ID); }
// As in SetBestScore, the value goes before the ID. The count is stored as given; taking one off
// after a video is the caller's work.
void Func::SetWatchVideoStickShop(int ID, int index) { PrefKeys::SetInt(P::WatchVideoStickShop, index, ID); }
int Func::GetWatchVideoVehicleShop(int ID) const { return PrefKeys::GetInt(P::WatchVideoVehicleShop, ID); }
void Func::SetWatchVideoVehicleShop(int ID, int index) {
  PrefKeys::SetInt(P::WatchVideoVehicleShop, index, ID);
}
int Func::GetWatchVideoPropShop(int ID) const { return PrefKeys::GetInt(P::WatchVideoPropShop, ID); }
void Func::SetWatchVideoPropShop(int ID, int index) { PrefKeys::SetInt(P::WatchVideoPropShop, index, ID); }
