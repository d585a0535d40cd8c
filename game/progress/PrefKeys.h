#pragma once
// Every key the game keeps in the preference store, in one table: its stored
// name, the subsystem that owns it, its type, its default and the range a
// stored number must lie in. Code reads and writes keys only through this
// table, so two subsystems can't pick the same name by accident (a test
// checks the table for collisions, also between per-ID prefixes and keys).
//
// To add a key, add one line to TW_PREF_KEYS. A per-ID key is a prefix
// followed by the decimal ID ("BestScore12").
//
// A stored number that is not a number (NaN), is infinite or lies outside the
// key's range reads as the default, with a warning naming the key: such a
// value could only come from a damaged or edited store, and the code that
// converts it (to an ID, a count) must never see it. Main thread only.
#include <string>
#include <string_view>
#include <vector>

enum class PrefType { Int, Float, String };
enum class PrefScope { Fixed, PerId };

//   X(Id, "stored key", "owner", type, number default, "text default", min, max, scope)
// Flags are floats, 1 for yes and -1 for no. IDs and counts stay in the range
// of an int, because they are converted to one.
#define TW_PREF_INT_MIN (-2147483648.0)
#define TW_PREF_INT_MAX 2147483647.0
#define TW_PREF_KEYS(X)                                                                                      \
  X(New, "New", "progress", String, 0, "", 0, 0, Fixed)                                                      \
  X(Coin, "Coin", "progress", Float, 0, "", 0, 9999999, Fixed)                                               \
  X(MapUnLock, "MapUnLock", "progress", String, 0, "1", 0, 0, Fixed)                                         \
  X(PropUnLock, "PropUnLock", "progress", String, 0, "0", 0, 0, Fixed)                                       \
  X(StickUnLock, "StickUnLock", "progress", String, 0, "1", 0, 0, Fixed)                                     \
  X(VehicleUnLock, "VehicleUnLock", "progress", String, 0, "0", 0, 0, Fixed)                                 \
  X(StickManCurrent, "StickManCurrent", "progress", Float, 1, "", 0, 1e9, Fixed)                             \
  X(Sound, "Sound", "progress", Float, 1, "", -1e9, 1e9, Fixed)                                              \
  X(Slow, "Slow", "progress", Float, 1, "", -1e9, 1e9, Fixed)                                                \
  X(Rate, "Rate", "progress", Float, -1, "", -1e9, 1e9, Fixed)                                               \
  X(Language, "Language", "progress", String, 0, "English", 0, 0, Fixed)                                     \
  X(MissionSaveCurrentCount, "MissionSaveCurrentCount", "progress", Float, 0, "", -1e9, 1e9, Fixed)          \
  X(MissionSaveEndCount, "MissionSaveEndCount", "progress", Float, 0, "", -1e9, 1e9, Fixed)                  \
  X(MissionSaveName, "MissionSaveName", "progress", String, 0, "", 0, 0, Fixed)                              \
  X(OneTimeMission, "OneTimeMission", "progress", Int, -1, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)      \
  X(CoinGetAfterCompleteMission, "CoinGetAfterCompleteMission", "progress", Int, 10, "", -2147483648.0,      \
    2147483647, Fixed)                                                                                       \
  X(PartBreakBoneMission, "PartBreakBoneMission", "progress", String, 0, "", 0, 0, Fixed)                    \
  X(DailyReward, "DailyReward", "progress", String, 0, "", 0, 0, Fixed)                                      \
  X(DailyCount, "DailyCount", "progress", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)               \
  X(CurrentDay, "CurrentDay", "progress", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)               \
  X(DaillyIdGift, "DaillyIdGift", "progress", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)           \
  X(BestScore, "BestScore", "progress", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, PerId)                 \
  X(WatchVideoStickShop, "WatchVideoStickShop", "progress", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX,    \
    PerId)                                                                                                   \
  X(WatchVideoVehicleShop, "WatchVideoStickVehicleShop", "progress", Int, 0, "", TW_PREF_INT_MIN,            \
    TW_PREF_INT_MAX, PerId)                                                                                  \
  X(WatchVideoPropShop, "WatchVideoStickPropShop", "progress", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, \
    PerId)                                                                                                   \
  /* live: missions, achievements, lucky spin (records as JSON text) */                                      \
  X(DataCurrentMissonDay, "DataCurrentMissonDay", "live", String, 0, "", 0, 0, Fixed)                        \
  X(ProcessMissionDay, "ProcessMissionDay", "live", String, 0, "", 0, 0, Fixed)                              \
  X(SaveAchievement_, "SaveAchievement_", "live", String, 0, "", 0, 0, PerId)                                \
  X(DataPlayerSpin, "DataPlayerSpin", "live", String, 0, "", 0, 0, Fixed)                                    \
  X(SpinPendingCoins, "SpinPendingCoins", "live", Int, 0, "", 0, TW_PREF_INT_MAX, Fixed)                     \
  /* ads: game/ads/BridgeController*.cpp still names these keys itself */                                    \
  X(Amount_Open, "Amount_Open", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)                  \
  X(IsFirstOpen, "IsFirstOpen", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)                  \
  X(CanShowAOA, "CanShowAOA", "ads", Int, 1, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)                    \
  X(CanShowAOAInter, "CanShowAOAInter", "ads", Int, 1, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)          \
  X(CanShowAdsIngame, "CanShowAdsIngame", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)        \
  X(CheckShowInstallGame, "CheckShowInstallGame", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX,       \
    Fixed)                                                                                                   \
  X(IsFreeContinue, "IsFreeContinue", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)            \
  X(IsRewardRateGame, "IsRewardRateGame", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)        \
  X(OpenAdsOnAwake, "OpenAdsOnAwake", "ads", Int, 1, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)            \
  X(ShowAdsPlay, "ShowAdsPlay", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)                  \
  X(ShowInstallGame, "ShowInstallGame", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)          \
  X(aoa_show, "aoa_show", "ads", Int, 2, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)                        \
  X(TimeShowAds, "TimeShowAds", "ads", Float, 20, "", -1e9, 1e9, Fixed)                                      \
  X(TimeShowAdsIngame, "TimeShowAdsIngame", "ads", Float, 40, "", -1e9, 1e9, Fixed)                          \
  X(TimeRefreshNative, "TimeRefreshNative", "ads", Float, 15, "", -1e9, 1e9, Fixed)                          \
  X(LevelShowAds, "LevelShowAds", "ads", Int, 2, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)                \
  X(LevelCountShowAds, "LevelCountShowAds", "ads", Int, 2, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)      \
  X(RewardedLevelPlayToday, "RewardedLevelPlayToday", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX,   \
    Fixed)                                                                                                   \
  X(DataGamePlay, "DataGamePlay", "ads", String, 0, "", 0, 0, Fixed)                                         \
  X(SimulateCountAll, "SimulateCountAll", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, Fixed)        \
  X(playlevel_, "playlevel_", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, PerId)                    \
  X(playmap_, "playmap_", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, PerId)                        \
  X(winlevel_, "winlevel_", "ads", Int, 0, "", TW_PREF_INT_MIN, TW_PREF_INT_MAX, PerId)

enum class PrefId {
#define TW_PREF_ID(id, ...) id,
  TW_PREF_KEYS(TW_PREF_ID)
#undef TW_PREF_ID
};

struct PrefKeyInfo {
  PrefId id;
  const char* key;    // the stored name, or the prefix of a per-ID key
  const char* owner;  // the subsystem that writes it
  PrefType type;
  double numberDefault;     // Int and Float keys
  const char* textDefault;  // String keys
  double min, max;          // stored numbers outside [min, max] read as the default
  PrefScope scope;
};

namespace PrefKeys {

// Every key, in table order.
const std::vector<PrefKeyInfo>& All();
const PrefKeyInfo& Info(PrefId id);

// The stored name: the key itself, or the prefix and the decimal ID.
std::string Name(PrefId id, int perId = 0);

// Typed access through the table. Reading a key with a getter of another
// type is a programming error (logged, default of that getter returned).
int GetInt(PrefId id, int perId = 0);
float GetFloat(PrefId id, int perId = 0);
std::string GetString(PrefId id, int perId = 0);
void SetInt(PrefId id, int value, int perId = 0);
void SetFloat(PrefId id, float value, int perId = 0);
void SetString(PrefId id, std::string_view value, int perId = 0);
void Delete(PrefId id, int perId = 0);
// The key is stored (of any kind).
bool Has(PrefId id, int perId = 0);

}  // namespace PrefKeys
