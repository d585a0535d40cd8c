#include "game/progress/Func.h"

#include <array>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "game/progress/DeviceLanguage.h"
#include "game/progress/PrefLists.h"

TW_REGISTER_COMPONENT(Func)

Func* Func::_instance = nullptr;

namespace {

using engine::Prefs;

constexpr const char* kNew = "New";
constexpr const char* kNewMarker = "Choi Lan dau ne";
constexpr const char* kCoin = "Coin";
constexpr const char* kMapUnLock = "MapUnLock";
constexpr const char* kPropUnLock = "PropUnLock";
constexpr const char* kStickUnLock = "StickUnLock";
constexpr const char* kVehicleUnLock = "VehicleUnLock";
constexpr const char* kStickManCurrent = "StickManCurrent";
constexpr const char* kSound = "Sound";
constexpr const char* kSlow = "Slow";
constexpr const char* kRate = "Rate";
constexpr const char* kLanguage = "Language";
constexpr const char* kMissionSaveCurrentCount = "MissionSaveCurrentCount";
constexpr const char* kMissionSaveEndCount = "MissionSaveEndCount";
constexpr const char* kMissionSaveName = "MissionSaveName";
constexpr const char* kOneTimeMission = "OneTimeMission";
constexpr const char* kCoinGetAfterCompleteMission = "CoinGetAfterCompleteMission";
constexpr const char* kPartBreakBoneMission = "PartBreakBoneMission";
constexpr const char* kDailyReward = "DailyReward";
constexpr const char* kDailyCount = "DailyCount";
constexpr const char* kCurrentDay = "CurrentDay";
constexpr const char* kDaillyIdGift = "DaillyIdGift";

// Per-ID key prefixes. The vehicle and prop counts carry "Stick" in their
// names too; the stored keys must keep these exact spellings.
constexpr const char* kBestScore = "BestScore";
constexpr const char* kWatchVideoStickShop = "WatchVideoStickShop";
constexpr const char* kWatchVideoVehicleShop = "WatchVideoStickVehicleShop";
constexpr const char* kWatchVideoPropShop = "WatchVideoStickPropShop";

// Every fixed key of the progress store (the first-launch set-up clears them).
constexpr std::array kProgressKeys{
    kCoin,
    kMapUnLock,
    kPropUnLock,
    kStickUnLock,
    kVehicleUnLock,
    kStickManCurrent,
    kSound,
    kSlow,
    kRate,
    kLanguage,
    kMissionSaveCurrentCount,
    kMissionSaveEndCount,
    kMissionSaveName,
    kOneTimeMission,
    kCoinGetAfterCompleteMission,
    kPartBreakBoneMission,
    kDailyReward,
    kDailyCount,
    kCurrentDay,
    kDaillyIdGift,
};

constexpr float kFlagOn = 1.f;
constexpr float kFlagOff = -1.f;

std::string PerId(const char* prefix, int id) { return prefix + std::to_string(id); }

std::vector<int> ReadInts(const char* key, const char* defaultText) {
  return PrefLists::SplitInts(Prefs().GetString(key, defaultText), key);
}

void WriteInts(const char* key, const std::vector<int>& value) {
  Prefs().SetString(key, PrefLists::JoinInts(value, key));
}

// The stored language for the device's system language.
std::string LanguageFor(const std::string& systemLanguage) {
  for (const char* supported : {"German", "Indonesian", "Russian", "Spanish"})
    if (systemLanguage == supported) return supported;
  return "English";
}

// IDs of a catalog's records (integer "ID" fields only).
std::vector<int> CatalogIds(const std::optional<engine::Json>& catalog) {
  std::vector<int> ids;
  if (!catalog) return ids;
  for (const auto& record : *catalog)
    if (record.is_object())
      if (auto it = record.find("ID"); it != record.end() && it->is_number_integer())
        ids.push_back(it->get<int>());
  return ids;
}

}  // namespace

void Func::Awake() {
  _instance = this;
  LoadCatalogs();
  FirstTimePlay();
}

void Func::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void Func::FirstTimePlay() {
  auto& prefs = Prefs();
  if (prefs.HasKey(kNew)) return;
  ClearProgressKeys();
  prefs.SetString(kNew, kNewMarker);
  std::string systemLanguage = DeviceLanguage::Name();
  engine::Log::Info(engine::Cat("*********************This system is in ", systemLanguage, "."));
  SetLanguage(LanguageFor(systemLanguage));
}

// Only the progress store's own keys are cleared: on a first launch the
// loading scene's services have already stored theirs (consent, launch
// count, the clock's first-login day, the ad settings), and those must
// survive.
void Func::ClearProgressKeys() {
  auto& prefs = Prefs();
  for (const char* key : kProgressKeys) prefs.DeleteKey(key);
  for (int id : CatalogIds(MapData)) prefs.DeleteKey(PerId(kBestScore, id));
  for (int id : CatalogIds(StickManShop)) prefs.DeleteKey(PerId(kWatchVideoStickShop, id));
  for (int id : CatalogIds(VehicleShop)) prefs.DeleteKey(PerId(kWatchVideoVehicleShop, id));
  for (int id : CatalogIds(PropData)) prefs.DeleteKey(PerId(kWatchVideoPropShop, id));
}

float Func::Coin() const { return Prefs().GetFloat(kCoin, 0.f); }
void Func::SetCoin(float value) { Prefs().SetFloat(kCoin, value); }

std::vector<int> Func::MapUnLock() const { return ReadInts(kMapUnLock, "1"); }
void Func::SetMapUnLock(const std::vector<int>& value) { WriteInts(kMapUnLock, value); }
std::vector<int> Func::PropUnLock() const { return ReadInts(kPropUnLock, "0"); }
void Func::SetPropUnLock(const std::vector<int>& value) { WriteInts(kPropUnLock, value); }
std::vector<int> Func::StickUnLock() const { return ReadInts(kStickUnLock, "1"); }
void Func::SetStickUnLock(const std::vector<int>& value) { WriteInts(kStickUnLock, value); }
std::vector<int> Func::VehicleUnLock() const { return ReadInts(kVehicleUnLock, "0"); }
void Func::SetVehicleUnLock(const std::vector<int>& value) { WriteInts(kVehicleUnLock, value); }

float Func::StickManCurrent() const { return Prefs().GetFloat(kStickManCurrent, 1.f); }
void Func::SetStickManCurrent(float value) { Prefs().SetFloat(kStickManCurrent, value); }
float Func::Sound() const { return Prefs().GetFloat(kSound, kFlagOn); }
void Func::SetSound(float value) { Prefs().SetFloat(kSound, value); }
float Func::Slow() const { return Prefs().GetFloat(kSlow, kFlagOn); }
void Func::SetSlow(float value) { Prefs().SetFloat(kSlow, value); }
bool Func::IsRate() const { return Prefs().GetFloat(kRate, kFlagOff) == kFlagOn; }
void Func::SetIsRate(bool value) { Prefs().SetFloat(kRate, value ? kFlagOn : kFlagOff); }

std::string Func::Language() const { return Prefs().GetString(kLanguage, "English"); }
void Func::SetLanguage(std::string_view value) { Prefs().SetString(kLanguage, value); }

float Func::MissionSaveCurrentCount() const { return Prefs().GetFloat(kMissionSaveCurrentCount, 0.f); }
void Func::SetMissionSaveCurrentCount(float value) { Prefs().SetFloat(kMissionSaveCurrentCount, value); }
float Func::MissionSaveEndCount() const { return Prefs().GetFloat(kMissionSaveEndCount, 0.f); }
void Func::SetMissionSaveEndCount(float value) { Prefs().SetFloat(kMissionSaveEndCount, value); }
std::string Func::MissionSaveName() const { return Prefs().GetString(kMissionSaveName, ""); }
void Func::SetMissionSaveName(std::string_view value) { Prefs().SetString(kMissionSaveName, value); }
int Func::OneTimeMission() const { return Prefs().GetInt(kOneTimeMission, -1); }
void Func::SetOneTimeMission(int value) { Prefs().SetInt(kOneTimeMission, value); }
int Func::CoinGetAfterCompleteMission() const { return Prefs().GetInt(kCoinGetAfterCompleteMission, 10); }
void Func::SetCoinGetAfterCompleteMission(int value) { Prefs().SetInt(kCoinGetAfterCompleteMission, value); }
std::string Func::PartBreakBoneMission() const { return Prefs().GetString(kPartBreakBoneMission, ""); }
void Func::SetPartBreakBoneMission(std::string_view value) {
  Prefs().SetString(kPartBreakBoneMission, value);
}

std::vector<std::string> Func::DailyReward() const {
  return PrefLists::SplitTexts(Prefs().GetString(kDailyReward, ""));
}
void Func::SetDailyReward(const std::vector<std::string>& value) {
  Prefs().SetString(kDailyReward, PrefLists::JoinTexts(value));
}
int Func::DailyCount() const { return Prefs().GetInt(kDailyCount, 0); }
void Func::SetDailyCount(int value) { Prefs().SetInt(kDailyCount, value); }
int Func::CurrentDay() const { return Prefs().GetInt(kCurrentDay, 0); }
void Func::SetCurrentDay(int value) { Prefs().SetInt(kCurrentDay, value); }
int Func::DaillyIdGift() const { return Prefs().GetInt(kDaillyIdGift, 0); }
void Func::SetDaillyIdGift(int value) { Prefs().SetInt(kDaillyIdGift, value); }

int Func::GetBestScore(int ID) const { return Prefs().GetInt(PerId(kBestScore, ID), 0); }
void Func::SetBestScore(int ID, int score) { Prefs().SetInt(PerId(kBestScore, ID), score); }
int Func::GetWatchVideoStickShop(int ID) const { return Prefs().GetInt(PerId(kWatchVideoStickShop, ID), 0); }
void Func::SetWatchVideoStickShop(int ID, int index) {
  Prefs().SetInt(PerId(kWatchVideoStickShop, ID), index);
}
int Func::GetWatchVideoVehicleShop(int ID) const {
  return Prefs().GetInt(PerId(kWatchVideoVehicleShop, ID), 0);
}
void Func::SetWatchVideoVehicleShop(int ID, int index) {
  Prefs().SetInt(PerId(kWatchVideoVehicleShop, ID), index);
}
int Func::GetWatchVideoPropShop(int ID) const { return Prefs().GetInt(PerId(kWatchVideoPropShop, ID), 0); }
void Func::SetWatchVideoPropShop(int ID, int index) { Prefs().SetInt(PerId(kWatchVideoPropShop, ID), index); }
