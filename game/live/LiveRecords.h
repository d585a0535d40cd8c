#pragma once
// The records of the live features: catalog entries (immutable definitions,
// read from "Data/Mission", "Data/Achievement" and "Data/LuckySpin") and the
// progress the player keeps in the preference store. Each record describes
// its fields once (Describe); the catalogs are read and
// the stored records read and written through that one description
// (engine/core/RecordCodec.h), so the JSON keys are the field names below and
// stored objects keep the field order of the table.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/core/GameTypes.h"

// ---- Missions ---------------------------------------------------------------

// One mission of the catalog; the day's ten are stored in the same form.
// An ID of zero or below marks a best-single-value mission: its progress is
// the best value of one run, not a sum.
struct MissionListCon {
  int ID = 0;
  GoalType goalType = GoalType::Score;
  bool isOnceTime = false;  // the text ends with "atonce"
  int EndMissionCount = 0;  // target, > 0
  // For Bones: the body part that must break (a language key); absent or
  // empty for any bone. Stored as null when absent.
  std::optional<std::string> NameBreak;
  int reward = 0;  // coins paid on claim

  MissionListCon() = default;
  MissionListCon(GoalType type, bool OnceTime, int endMissionCount, int _reward,
                 std::optional<std::string> nameBreak)
      : goalType(type),
        isOnceTime(OnceTime),
        EndMissionCount(endMissionCount),
        NameBreak(std::move(nameBreak)),
        reward(_reward) {}

  // The body part, "" for any bone.
  std::string Bone() const { return NameBreak.value_or(""); }

  template <typename Table>
  static void Describe(Table& t) {
    t.Field("ID", &MissionListCon::ID)
        .Field("goalType", &MissionListCon::goalType)
        .Field("isOnceTime", &MissionListCon::isOnceTime)
        .Field("EndMissionCount", &MissionListCon::EndMissionCount)
        .Field("NameBreak", &MissionListCon::NameBreak)
        .Field("reward", &MissionListCon::reward);
  }
};

// Progress of one of the day's missions: Item1 the progress, Item2 claimed.
struct MissionProcess {
  int Item1 = 0;
  bool Item2 = false;
  template <typename Table>
  static void Describe(Table& t) {
    t.Field("Item1", &MissionProcess::Item1).Field("Item2", &MissionProcess::Item2);
  }
};

// "ProcessMissionDay": mission ID (decimal text) -> progress.
using MissionProcessMap = std::map<std::string, MissionProcess>;

// ---- Achievements -------------------------------------------------------------

// One achievement of the catalog: tiers of rising targets on one running
// total, each paying its reward once.
struct DataAchievement {
  int ID = 0;
  GoalType goalType = GoalType::Score;
  // The text ends with "atonce", and the total is the best value of one run
  // (not a sum over runs): "reach 20 at once".
  bool isOnceTime = false;
  std::vector<int> endAchievementCounts;  // per tier, rising, > 0
  std::string NameBreak;                  // Bones: the body part; "" for any bone
  std::vector<int> rewards;               // coins per tier, as many as tiers
  template <typename Table>
  static void Describe(Table& t) {
    t.Field("ID", &DataAchievement::ID)
        .Field("goalType", &DataAchievement::goalType)
        .Field("isOnceTime", &DataAchievement::isOnceTime)
        .Field("endAchievementCounts", &DataAchievement::endAchievementCounts)
        .Field("NameBreak", &DataAchievement::NameBreak)
        .Field("rewards", &DataAchievement::rewards);
  }
};

// Stored progress of one achievement, under "SaveAchievement_<ID>".
struct SaveChildAchievement {
  int ID = 0;
  int index = 0;         // tiers claimed; the current tier
  int currentPoint = 0;  // running total since the first launch, never reset by a claim
  bool isClaimedAll = false;
  template <typename Table>
  static void Describe(Table& t) {
    t.Field("ID", &SaveChildAchievement::ID)
        .Field("index", &SaveChildAchievement::index)
        .Field("currentPoint", &SaveChildAchievement::currentPoint)
        .Field("isClaimedAll", &SaveChildAchievement::isClaimedAll);
  }
};

// ---- Lucky spin ---------------------------------------------------------------

// One prize cell of the strip.
struct DataSlotSpin {
  int ID = 0;
  DailyType dailyType = DailyType::Coin;  // JSON key "DailyType"
  // Coins paid for a Coin cell; for an item cell, the coins paid instead
  // when the player owns the item already.
  int valueCoin = 0;
  int idReward = 0;        // the map, prop, vehicle or character unlocked
  std::string nameReward;  // the item's catalog name (picture and label)
  int percent = 0;         // weight in ten-thousandths
  template <typename Table>
  static void Describe(Table& t) {
    t.Field("ID", &DataSlotSpin::ID)
        .Field("DailyType", &DataSlotSpin::dailyType)
        .Field("valueCoin", &DataSlotSpin::valueCoin)
        .Field("idReward", &DataSlotSpin::idReward)
        .Field("nameReward", &DataSlotSpin::nameReward)
        .Field("percent", &DataSlotSpin::percent);
  }
};

struct DataSpin {
  int totalFreeSpinDay = 0;       // free spins a day
  int totalFreeSpinDayByADS = 0;  // video spins a day
  std::vector<int> priceCoin;     // price of the 1st, 2nd, ... coin spin of a day; the last repeats
  std::vector<DataSlotSpin> dataSlotSpin;
  template <typename Table>
  static void Describe(Table& t) {
    t.Field("totalFreeSpinDay", &DataSpin::totalFreeSpinDay)
        .Field("totalFreeSpinDayByADS", &DataSpin::totalFreeSpinDayByADS)
        .Field("priceCoin", &DataSpin::priceCoin)
        .Field("dataSlotSpin", &DataSpin::dataSlotSpin);
  }
};

// The day's spins so far, under "DataPlayerSpin".
struct DataPlayerSpin {
  int totalSpinFreeInDay = 0;
  int totalSpinByAdsInDay = 0;
  int totalSpinByCoinInDay = 0;
  template <typename Table>
  static void Describe(Table& t) {
    t.Field("totalSpinFreeInDay", &DataPlayerSpin::totalSpinFreeInDay)
        .Field("totalSpinByAdsInDay", &DataPlayerSpin::totalSpinByAdsInDay)
        .Field("totalSpinByCoinInDay", &DataPlayerSpin::totalSpinByCoinInDay);
  }
};
