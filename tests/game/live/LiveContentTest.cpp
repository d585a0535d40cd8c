// The live catalogs we ship, and the content check that guards them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/World.h"
#include "game/live/LiveCatalogs.h"
#include "tests/game/progress/ProgressTestSupport.h"

namespace live_content_test {

using engine::LogCapture;
using engine::LogLevel;

// Runs the catalog loaders and CheckLiveCatalogs, first on the shipped files and then on a
// temporary folder with faults planted in it. Every test gets an empty in-memory preference store,
// English as system language and a bare world. Findings come back in two ways, as a count and as
// error lines, so a LogCapture has to be in place before the call whose lines are read.
class ShippedLive : public ::testing::Test {
 protected:
  void SetUp() override { engine::InstallPrefs(engine::PrefStore::InMemory()); }
  // A fresh store replaces the used one, so nothing a test wrote reaches the next.
  void TearDown() override { engine::InstallPrefs(engine::PrefStore::InMemory()); }
  progress_test::ScopedEnv language_{"TW_SYSTEM_LANGUAGE", "English"};
  engine::World world_;
};

TEST_F(ShippedLive, PassTheContentCheck) {
  LogCapture log;
  EXPECT_EQ(live_catalogs::CheckLiveCatalogs(world_), 0);
  // Catches an error that was logged without being counted, and prints its text.
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(ShippedLive, CoverEveryGoalAndBodyPartAndPayOutOfRealItems) {
  progress_test::FuncObject func(world_);
  const auto missions = live_catalogs::LoadMissions();
  EXPECT_GE(missions.size(), 30u);
  // Sets drop repeats, so a size of 7 means that each of the goal types 0 to 6 occurs at least
  // once.
  std::set<GoalType> missionGoals, achievementGoals;
  std::set<std::string> missionParts, achievementParts;
  for (const auto& m : missions) {
    missionGoals.insert(m.goalType);
    // Missions for any bone have no part and are left out, as an empty name would break the exact
    // comparison with the five parts.
    if (!m.Bone().empty()) missionParts.insert(m.Bone());
    // A once-time text means one run's best, and the other way round.
    EXPECT_EQ(m.isOnceTime, m.ID <= 0) << "mission " << m.ID;
  }
  for (const auto& a : live_catalogs::LoadAchievements()) {
    achievementGoals.insert(a.goalType);
    if (!a.NameBreak.empty()) achievementParts.insert(a.NameBreak);
  }
  const std::set<std::string> parts{"Arm", "Foot", "Head", "Leg", "Spine"};
  EXPECT_EQ(missionGoals.size(), 7u);
  EXPECT_EQ(achievementGoals.size(), 7u);
  EXPECT_EQ(missionParts, parts);
  EXPECT_EQ(achievementParts, parts);

  LogCapture log;
  const DataSpin spin = live_catalogs::LoadSpin();
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  int total = 0;
  for (const auto& cell : spin.dataSlotSpin) total += cell.percent;
  // The weights may add up to less than the total but not to more.
  EXPECT_LE(total, live_catalogs::kSpinWeightTotal);
  EXPECT_GE(spin.dataSlotSpin.size(), 5u) << "the strip shows five cells";
}

TEST_F(ShippedLive, TheCheckFindsUnknownPartsMissingKeysAndShadowedAchievements) {
  progress_test::TempContent content;
  content.WriteMinimalCatalogs();
  // Four keys in each language and no more: 'Tail' and 'atonce' are absent, which two of the
  // expected errors rely on.
  for (const char* language : {"english", "spanish", "russian", "german", "indonesian"})
    content.Write(std::string("Language/") + language + ".txt", "Get|Get\nBreak|Break\nDo|Do\nHold|Hold\n");
  std::string ten;
  // Ten missions, as many as a day holds, all naming a body part that doesn't exist.
  for (int id = 1; id <= 10; ++id)
    ten += std::string(id > 1 ? "," : "") + R"({"ID": )" + std::to_string(id) +
           R"(, "goalType": 1, "isOnceTime": false, "EndMissionCount": 5, "NameBreak": "Tail", "reward": 5})";
  content.Write("Data/Mission.json", "[" + ten + "]");
  content.Write(
      "Data/Achievement.json",
      R"([{"ID": 1, "goalType": 0, "isOnceTime": false, "endAchievementCounts": [5], "NameBreak": "", "rewards": [1]},
                    {"ID": 2, "goalType": 0, "isOnceTime": false, "endAchievementCounts": [9], "NameBreak": "", "rewards": [1]}])");
  content.Write("Data/LuckySpin.json",
                R"({"totalFreeSpinDay": 1, "totalFreeSpinDayByADS": 0, "priceCoin": [5],
      "dataSlotSpin": [{"ID": 1, "DailyType": 0, "valueCoin": 5, "idReward": 0, "nameReward": "", "percent": 10}]})");
  LogCapture log;
  // The exact number is left open, since one fault can be reported for several missions or
  // languages; the lines below pin down the kinds.
  EXPECT_GT(live_catalogs::CheckLiveCatalogs(world_), 0);
  EXPECT_TRUE(log.Has(LogLevel::Error, "no key 'Tail'"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "no key 'atonce'"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "Body part 'Tail'"));
  // Both entries count goal 0 without a part. Progress goes to the first match only, so ID 2 could
  // never advance.
  EXPECT_TRUE(log.Has(LogLevel::Error, "ID 2 counts what an earlier achievement counts"));
}

}  // namespace live_content_test
