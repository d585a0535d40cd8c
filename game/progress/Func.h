#pragma once
// The progress store: everything the player keeps from one launch to the
// next (coins, unlocked items, the chosen character, best scores, rewarded-
// video counts, the daily-bonus cycle, settings, the language), and the five
// content catalogs the menus and the run read.
//
// Progress values live only in the preference store (engine::Prefs()): every
// read goes to the store and every write is committed at once, so a value
// written anywhere is seen everywhere at once. Nothing is cached here; a
// list returned by a read is the caller's own copy, and changing it changes
// nothing until it is written back through the same setter.
//
// Encodings: integer and text lists as text joined by "-" (PrefLists.h);
// flags as floats, 1 for yes and -1 for no, true only at exactly 1; per-ID
// keys as a prefix followed by the decimal ID ("BestScore12").
//
// One Func lives in the game scene. When it is created it publishes itself
// in _instance, loads the catalogs and then runs the first-launch set-up.
// Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Resources.h"

class Func : public engine::Component {
 public:
  // The one Func; set when it is created, cleared when it is destroyed.
  static Func* _instance;

  void Awake() override;
  void OnDestroy() override;

  // First-launch set-up, run from Awake after the catalogs are loaded. Acts
  // only while the key "New" is absent: clears the progress keys, stores the
  // marker and the language chosen from the device's system language.
  void FirstTimePlay();

  // ---- Progress values (defaults are what a fresh install reads) --------

  float Coin() const;  // 0; whole numbers, 0..9999999 kept by the coin operation
  void SetCoin(float value);
  std::vector<int> MapUnLock() const;  // [1]
  void SetMapUnLock(const std::vector<int>& value);
  std::vector<int> PropUnLock() const;  // [0]
  void SetPropUnLock(const std::vector<int>& value);
  std::vector<int> StickUnLock() const;  // [1]
  void SetStickUnLock(const std::vector<int>& value);
  std::vector<int> VehicleUnLock() const;  // [0]
  void SetVehicleUnLock(const std::vector<int>& value);
  float StickManCurrent() const;  // 1: the selected character ID
  void SetStickManCurrent(float value);
  float Sound() const;  // 1 on, -1 off
  void SetSound(float value);
  float Slow() const;  // 1 on, -1 off (bone-break slow motion)
  void SetSlow(float value);
  bool IsRate() const;  // false: the player has not gone to the rating page
  void SetIsRate(bool value);
  std::string Language() const;  // "English"
  void SetLanguage(std::string_view value);
  float MissionSaveCurrentCount() const;  // 0
  void SetMissionSaveCurrentCount(float value);
  float MissionSaveEndCount() const;  // 0
  void SetMissionSaveEndCount(float value);
  std::string MissionSaveName() const;  // ""
  void SetMissionSaveName(std::string_view value);
  int OneTimeMission() const;  // -1
  void SetOneTimeMission(int value);
  int CoinGetAfterCompleteMission() const;  // 10
  void SetCoinGetAfterCompleteMission(int value);
  std::string PartBreakBoneMission() const;  // ""
  void SetPartBreakBoneMission(std::string_view value);
  // Kinds of the seven daily rewards after one leading empty element; [""]
  // while none are stored.
  std::vector<std::string> DailyReward() const;
  void SetDailyReward(const std::vector<std::string>& value);
  int DailyCount() const;  // 0; 1..7 once the cycle runs
  void SetDailyCount(int value);
  int CurrentDay() const;  // 0; day of the month of the last daily bonus
  void SetCurrentDay(int value);
  int DaillyIdGift() const;  // 0
  void SetDaillyIdGift(int value);

  int GetBestScore(int ID) const;  // 0 for a map never played
  void SetBestScore(int ID, int score);
  // Rewarded videos still to watch before the item unlocks (0: not seeded).
  int GetWatchVideoStickShop(int ID) const;
  void SetWatchVideoStickShop(int ID, int index);
  int GetWatchVideoVehicleShop(int ID) const;
  void SetWatchVideoVehicleShop(int ID, int index);
  int GetWatchVideoPropShop(int ID) const;
  void SetWatchVideoPropShop(int ID, int index);

  // ---- Content catalogs ---------------------------------------------------
  //
  // Each is the JSON array of its resource, or nullopt when the resource was
  // missing or its root not an array (logged as an error). Loaded in Awake
  // and never changed afterwards by the game.
  std::optional<engine::Json> PoseStick;     // "Data/Pose": {"Name", "NameAnim"}
  std::optional<engine::Json> MapData;       // "Data/Map": {"ID", "LevelName", "Coin"}
  std::optional<engine::Json> PropData;      // "Data/Props": {"ID", "Name", "Coin", "Ads"}
  std::optional<engine::Json> StickManShop;  // "Data/StickShop": {"ID", "NameDoll", "Coin", "Ads"}
  std::optional<engine::Json> VehicleShop;   // "Data/VehicleShop": {"ID", "NameVehicle", "Coin", "Ads"}
  // A copy of the pose record found by the last successful StringNamePose.
  std::optional<engine::Json> nodeName;

  // The JSON array at a resource path ("Data/Map"), or nullopt with an error
  // line when the resource is missing, broken or not an array.
  static std::optional<engine::Json> JsonData_(const std::string& namePatch);

  // Number of records (0 when the catalog is not loaded).
  int AllMapCount_() const;
  int AllVehicleCount_() const;
  int AllStickShopCount_() const;
  int AllPropCount_() const;

  // The first record, in file order, whose integer "ID" equals ID; null when
  // none. The pointer stays valid while this Func lives.
  const engine::Json* NodeMap(int ID) const;
  const engine::Json* NodeVehicleShop(int ID) const;
  const engine::Json* NodeProp(int ID) const;
  const engine::Json* NodeStickShop(int ID) const;

  // The pose names allowed on a vehicle, in button order. The last record
  // named namePose is remembered in nodeName; with no such record the one
  // remembered before is used (the run asks for "" to get the list of the
  // vehicle chosen before). Nothing remembered yet gives [] with a warning.
  std::vector<std::string> StringNamePose(std::string_view namePose);

 private:
  void LoadCatalogs();
  void ClearProgressKeys();
};
