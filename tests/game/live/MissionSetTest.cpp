// The daily missions over launches on the game clock: the day's draw and its
// store, progress from runs and bone breaks, claims, the strips, and damaged
// stored records and catalogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/RecordCodec.h"
#include "engine/ui/UILabel.h"
#include "game/live/ChildMission.h"
#include "game/live/LiveCatalogs.h"
#include "game/live/MissionText.h"
#include "tests/game/live/LiveFixture.h"
#include "tests/game/progress/ProgressTestSupport.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using live_test::LiveTest;
using live_test::sys_seconds;

// Ten missions, so that the day holds all of them (in the order drawn).
constexpr const char* kTen = R"([
  {"ID": 1, "goalType": 0, "isOnceTime": false, "EndMissionCount": 5000, "NameBreak": null, "reward": 50},
  {"ID": 0, "goalType": 0, "isOnceTime": true, "EndMissionCount": 5000, "NameBreak": null, "reward": 70},
  {"ID": 2, "goalType": 1, "isOnceTime": false, "EndMissionCount": 3, "NameBreak": null, "reward": 20},
  {"ID": 3, "goalType": 1, "isOnceTime": false, "EndMissionCount": 2, "NameBreak": "Head", "reward": 30},
  {"ID": 4, "goalType": 2, "isOnceTime": false, "EndMissionCount": 2, "NameBreak": null, "reward": 40},
  {"ID": 5, "goalType": 3, "isOnceTime": false, "EndMissionCount": 10, "NameBreak": null, "reward": 25},
  {"ID": 6, "goalType": 4, "isOnceTime": false, "EndMissionCount": 8, "NameBreak": null, "reward": 35},
  {"ID": 7, "goalType": 5, "isOnceTime": false, "EndMissionCount": 3000, "NameBreak": null, "reward": 45},
  {"ID": -1, "goalType": 6, "isOnceTime": true, "EndMissionCount": 12, "NameBreak": null, "reward": 60},
  {"ID": 8, "goalType": 0, "isOnceTime": false, "EndMissionCount": 100, "NameBreak": null, "reward": 10}
])";

// Starts the game with the missions controller at a chosen time, reports runs and bone breaks to
// it, and compares the rows on show with the stored list, the stored progress and the coins. A
// later launch in the same test finds the same store, so its date decides whether the day goes on
// or a new one begins. Rows belong to the launch that made them and have to be fetched again after
// the next.
class Missions : public LiveTest {
 protected:
  void LaunchOn(sys_seconds when) { Launch(when, {.missions = true}); }
  // The catalog must be written before the launch. It stays in the content folder, so a plain
  // LaunchOn later in the test finds the same ten missions.
  void LaunchTen(sys_seconds when) {
    Content("Data/Mission.json", kTen);
    LaunchOn(when);
  }
  // Searches by ID, because the day's order is drawn and changes with claims. Returns null if the
  // day doesn't hold the mission, which can't happen for a kTen ID after LaunchTen.
  ChildMission* Row(int id) {
    for (auto& r : missions->childMissions)
      if (r && r->ID == id) return r.Get();
    return nullptr;
  }
  // Keeps the list's order, so comparing two results also compares the order of the missions.
  std::vector<int> DayIds() const {
    std::vector<int> ids;
    for (const auto& m : missions->listMissionDay) ids.push_back(m.ID);
    return ids;
  }
  // Goes through the controller's loader instead of a row, to see the saved progress: Item1 is the
  // amount, Item2 whether it was claimed.
  MissionProcess Progress(int id) { return missions->LoadProcess()[std::to_string(id)]; }
  // Plays the 0.28 s between a claim and its payment (and a little more).
  void PayDelay() { Seconds(0.35); }
};

TEST_F(Missions, TheFirstLaunchDrawsTenAndStoresThemWithNoProgress) {
  // Has to exist before the launch, as the "New Mission" line is written while the controller sets
  // itself up.
  LogCapture log;
  LaunchOn(Day(2026, 3, 7));
  ASSERT_TRUE(missions->IsSetUp());
  ASSERT_EQ(missions->listMissionDay.size(), 10u);
  ASSERT_EQ(missions->childMissions.size(), 10u);
  EXPECT_TRUE(log.Has(LogLevel::Info, "New Mission"));
  const std::vector<int> ids = DayIds();
  // A set drops repeats, so ten IDs in it mean ten different missions.
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 10u) << "the day's missions repeat";

  // The stored list: the catalog entries, fields in their order, null for no body part.
  const std::string list = engine::Prefs().GetString(MissionSet::kKeyList);
  const std::regex entry(
      R"(\{"ID":-?\d+,"goalType":\d,"isOnceTime":(true|false),"EndMissionCount":\d+,"NameBreak":(null|"[A-Za-z]+"),"reward":\d+\})");
  // Counts the matches in the whole text. An entry with a field missing, moved or spaced
  // differently doesn't match, and the count falls below ten.
  EXPECT_EQ(std::distance(std::sregex_iterator(list.begin(), list.end(), entry), std::sregex_iterator()), 10)
      << list;
  for (int id : ids) {
    const MissionProcess p = Progress(id);
    EXPECT_EQ(p.Item1, 0);
    EXPECT_FALSE(p.Item2);
  }
  for (auto& row : missions->childMissions) EXPECT_EQ(row->currentProcess, 0);
}

// The rows' progress text: what ran past the target shows as full.
TEST(MissionTextProgress, ShowsAtMostTheTarget) {
  const struct {
    int progress, target;
    const char* text;
  } cases[] = {{0, 5, "0/5"}, {4, 5, "4/5"}, {5, 5, "5/5"}, {7200, 100, "100/100"}};
  for (const auto& c : cases) EXPECT_EQ(mission_text::Progress(c.progress, c.target), c.text);
}

TEST_F(Missions, ProgressAddsUpOrKeepsTheBestRunAndComesBackTheSameDay) {
  LaunchTen(Day(2026, 3, 7, 9));
  LogCapture log;
  missions->CheckAndSetProcessMission(GoalType::Score, 1200.7f);
  EXPECT_EQ(Row(1)->currentProcess, 1200);  // truncated
  EXPECT_EQ(Row(0)->currentProcess, 1200);
  missions->CheckAndSetProcessMission(GoalType::Score, 4000);
  // 1200 + 4000 = 5200 passes the target of 5000. Mission 0 takes the better of the same two runs,
  // 4000, and stays short of it.
  EXPECT_EQ(Row(1)->currentProcess, 5200);
  EXPECT_TRUE(Row(1)->IsComplete());
  EXPECT_EQ(Row(0)->currentProcess, 4000) << "a best-single-value mission keeps the best run";
  EXPECT_FALSE(Row(0)->IsComplete());
  // Empties the capture so that the line looked for below can only come from the 2000-point run.
  log.Clear();
  missions->CheckAndSetProcessMission(GoalType::Score, 2000);
  EXPECT_EQ(Row(0)->currentProcess, 4000);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Giá trị mới nhỏ hơn giá trị hiện tại!!"));
  // 5200 + 2000 = 7200 for the sum, though the same run left mission 0 unchanged.
  EXPECT_EQ(Row(1)->currentProcess, 7200);
  EXPECT_EQ(Progress(1).Item1, 7200);
  EXPECT_EQ(Row(8)->currentProcess, 7200) << "progress is not capped at the target";

  // A claimed mission goes to the bottom, also after the next start that day.
  Row(8)->Claim();
  PayDelay();
  // Taken after the claim, so the list to compare with already has mission 8 at the end.
  const std::vector<int> before = DayIds();
  EXPECT_EQ(before.back(), 8);
  LaunchOn(Day(2026, 3, 7, 22));
  EXPECT_EQ(DayIds(), before) << "the same day keeps its list";
  EXPECT_EQ(Row(1)->currentProcess, 7200);
  EXPECT_EQ(Row(0)->currentProcess, 4000);
  EXPECT_TRUE(Row(8)->isClaimed);
  EXPECT_EQ(missions->childMissions.back()->ID, 8);
  // Mission 1 stands at 7200/5000 and mission 0 at 4000/5000. Mission 8 is further past its target
  // than either, but it is claimed and no longer a candidate.
  EXPECT_EQ(missions->GetChildMissionShowCurrent()->ID, 1)
      << "the current mission is the closest to completion";
}

TEST_F(Missions, BoneBreaksAdvanceTheNamedPartAndAnyBone) {
  LaunchTen(Day(2026, 3, 7));
  // Missions 2 (any bone) and 3 (Head) are the two with goal type 1.
  ASSERT_EQ(missions->listMissionBone.size(), 2u);
  // Takes no amount: one call is one break. Head fits both missions, the Leg below only mission 2.
  missions->CheckAndSetProcessMissionBreakBone("Head");
  EXPECT_EQ(Row(2)->currentProcess, 1);
  EXPECT_EQ(Row(3)->currentProcess, 1);
  missions->CheckAndSetProcessMissionBreakBone("Leg");
  EXPECT_EQ(Row(2)->currentProcess, 2);
  EXPECT_EQ(Row(3)->currentProcess, 1);
  EXPECT_EQ(Row(4)->currentProcess, 0) << "a bone break is no flip";
}

TEST_F(Missions, AClaimPaysOnceAfterItsDelay) {
  LaunchTen(Day(2026, 3, 7));
  // The main menu's badge, shown by mistake to begin with.
  engine::GameObject* badge = World().CreateObject("Badge");
  missions->RedNote_ = badge;
  const int start = Balance();
  Row(1)->Claim();
  EXPECT_FALSE(Row(1)->isClaimed) << "an incomplete mission can't be claimed";
  // Leaves mission 8 at 50/100; the next 100 points bring it to 150/100, while missions 0 and 1
  // are still far from 5000.
  missions->CheckAndSetProcessMission(GoalType::Score, 50);
  EXPECT_FALSE(badge->ActiveSelf()) << "nothing to claim";
  missions->CheckAndSetProcessMission(GoalType::Score, 100);
  EXPECT_TRUE(badge->ActiveSelf()) << "a completed mission waits";
  ChildMission* row = Row(8);
  row->Claim();
  row->Claim();  // double tap
  // The mission counts as claimed from the first tap, before any coins arrive, so a second tap in
  // between finds nothing to claim.
  EXPECT_TRUE(row->isClaimed);
  EXPECT_FALSE(badge->ActiveSelf()) << "the only completed mission is claimed";
  // Five frames are about 0.08 s, well inside the 0.28 s delay.
  Frames(5);
  EXPECT_EQ(Balance(), start) << "paid before the coin effect's 0.28 s";
  PayDelay();
  EXPECT_EQ(Balance(), start + 10);
  EXPECT_TRUE(Progress(8).Item2);
  row->Claim();
  // Tries the other way into a claim, past the row and straight to the controller, which must
  // refuse a claimed mission as well.
  missions->ClaimMission(row->missionCon);
  PayDelay();
  EXPECT_EQ(Balance(), start + 10) << "a claim was paid twice";
}

TEST_F(Missions, TheEndStripClaimsTheCurrentMissionAndShowsNothingOnceAllAreClaimed) {
  LaunchTen(Day(2026, 3, 7));
  engine::GameObject* strip = World().CreateObject("StripEnd");
  engine::GameObject* button = World().CreateObject("Receive", strip);
  auto* label = World().CreateObject("Text", strip)->AddComponent<engine::ui::UILabel>();
  engine::GameObject* start = World().CreateObject("StripStart");
  missions->StripEnd_ = strip;
  missions->BtnReceiveEnd_ = button;
  missions->TxtMissionEnd_ = label;
  missions->StripStart_ = start;

  // 120 points complete mission 8 alone (target 100); missions 0 and 1 stand at 120/5000. That
  // makes 8 the current mission and explains the label "Get 100 points".
  missions->CheckAndSetProcessMission(GoalType::Score, 120);
  missions->SapXepThuTuMission();
  missions->SetEndMission();
  Seconds(1.2);
  EXPECT_TRUE(button->ActiveSelf()) << "a completed current mission offers its reward";
  EXPECT_EQ(label->Text(), "Get 100 points");
  const int before = Balance();
  missions->Receive();
  // The second call must neither pay mission 8 again nor move on to another mission: the balance
  // rises by 10 once.
  missions->Receive();
  PayDelay();
  EXPECT_EQ(Balance(), before + 10);

  // Every mission complete and claimed: the strips show nothing and stop at once.
  missions->CheckAndSetProcessMission(GoalType::Score, 10000);
  // Two Heads and a Leg are just enough: mission 2 needs any three breaks and mission 3 two Heads.
  for (const char* part : {"Head", "Head", "Leg"}) missions->CheckAndSetProcessMissionBreakBone(part);
  // 10000 is above each remaining target, the highest being 3000 for mission 7.
  for (GoalType g : {GoalType::Flips, GoalType::Air, GoalType::VehicleParts, GoalType::ScoreWithoutVehicle,
                     GoalType::Velocity})
    missions->CheckAndSetProcessMission(g, 10000);
  // Mission 8 was claimed through the strip already, so its turn in this loop changes nothing.
  for (auto& row : missions->childMissions) row->Claim();
  PayDelay();
  // Null is the answer once no unclaimed mission is left, and both strips have to cope with it.
  EXPECT_EQ(missions->GetChildMissionShowCurrent(), nullptr);
  missions->SetEndMission();
  missions->StartFillRun();
  Frame();
  EXPECT_FALSE(strip->ActiveSelf());
  EXPECT_FALSE(start->ActiveSelf());
  // Hiding the strips isn't enough: a fill task still running would go on working without a
  // mission.
  EXPECT_FALSE(missions->TaskRunning(missions->fillEndTask));
  EXPECT_FALSE(missions->TaskRunning(missions->fillStartTask));
}

TEST_F(Missions, ANewDayDrawsANewListAndForgetsYesterday) {
  LaunchOn(Day(2026, 3, 7, 23, 50));
  const std::vector<int> first = DayIds();
  missions->CheckAndSetProcessMission(GoalType::Score, 3000);
  // Only twenty minutes after the first launch, but past midnight: the change of date starts a new
  // day, not 24 hours gone by.
  LaunchOn(Day(2026, 3, 8, 0, 10));
  // Each launch seeds the random numbers with its own number added to a fixed seed, so the two
  // draws differ in the same way on every run of the test.
  EXPECT_NE(DayIds(), first);
  for (auto& row : missions->childMissions) EXPECT_EQ(row->currentProcess, 0);
  // Entries kept from yesterday for missions not drawn today would push the size above ten.
  EXPECT_EQ(missions->LoadProcess().size(), 10u) << "yesterday's progress is gone";
}

TEST_F(Missions, ADamagedStoredListIsDrawnAgain) {
  // One fault per text: no JSON, an object in place of the list, an ID that is a string, a target
  // of 0, no target at all, the same ID twice, and a goal type outside 0..6.
  const char* damaged[] = {
      "not json",
      R"({"ID": 1})",
      R"([{"ID": "one", "goalType": 0, "isOnceTime": false, "EndMissionCount": 5, "NameBreak": null, "reward": 1}])",
      R"([{"ID": 1, "goalType": 0, "isOnceTime": false, "EndMissionCount": 0, "NameBreak": null, "reward": 1}])",
      R"([{"ID": 1, "goalType": 0, "isOnceTime": false, "NameBreak": null, "reward": 1}])",
      R"([{"ID": 1, "goalType": 0, "isOnceTime": false, "EndMissionCount": 5, "NameBreak": null, "reward": 1},
          {"ID": 1, "goalType": 2, "isOnceTime": false, "EndMissionCount": 5, "NameBreak": null, "reward": 1}])",
      R"([{"ID": 1, "goalType": 17, "isOnceTime": false, "EndMissionCount": 5, "NameBreak": null, "reward": 1}])",
  };
  LaunchTen(Day(2026, 3, 7, 8));
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    engine::Prefs().SetString(MissionSet::kKeyList, text);
    LogCapture log;
    // The same date as the launch before, so an intact list would be kept. A full list of ten can
    // only come from a new draw caused by the damage.
    LaunchOn(Day(2026, 3, 7, 9));
    EXPECT_GE(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(missions->listMissionDay.size(), 10u);
    EXPECT_EQ(missions->LoadProcess().size(), 10u);
  }
}

TEST_F(Missions, ADamagedProgressMapStartsTheDayOverWithoutPayingAClaimTwice) {
  LaunchTen(Day(2026, 3, 7, 8));
  missions->CheckAndSetProcessMission(GoalType::Score, 200);
  Row(8)->Claim();
  PayDelay();
  const int paid = Balance();
  // Item1 is a string where a number belongs. The entry still says "claimed", but the map is
  // dropped whole and that mark goes with it.
  engine::Prefs().SetString(MissionSet::kKeyProcess, R"({"8": {"Item1": "x", "Item2": true}})");
  LogCapture log;
  LaunchOn(Day(2026, 3, 7, 9));
  EXPECT_TRUE(log.Has(LogLevel::Error, MissionSet::kKeyProcess));
  // The mission list was not touched, so mission 8 is still part of the day.
  ASSERT_NE(Row(8), nullptr);
  EXPECT_EQ(Row(8)->currentProcess, 0);
  // The lost mark alone would allow a second payment; the progress of 0/100, reset along with it,
  // is what holds the claim back.
  Row(8)->Claim();
  PayDelay();
  EXPECT_EQ(Balance(), paid) << "the progress must be earned again before a claim";
}

TEST(MissionCatalog, BadEntriesAreSkippedWithALine) {
  struct Case {
    const char* entry;
    const char* why;
  };
  // Each entry has a single fault, named by the words expected in the log. The one with ID -4 fits
  // the rule that once-time missions have no positive ID, but it counts bones, and those need one.
  const Case bad[] = {
      {R"({"ID": 20, "goalType": 0, "isOnceTime": false, "EndMissionCount": 0, "NameBreak": null, "reward": 5})",
       "target 0"},
      {R"({"ID": 21, "goalType": 0, "isOnceTime": false, "NameBreak": null, "reward": 5})",
       "EndMissionCount: missing"},
      {R"({"ID": 22, "goalType": 0, "isOnceTime": "no", "EndMissionCount": 5, "NameBreak": null, "reward": 5})",
       "isOnceTime"},
      {R"({"ID": 1, "goalType": 2, "isOnceTime": false, "EndMissionCount": 5, "NameBreak": null, "reward": 5})",
       "used by an earlier entry"},
      {R"({"ID": -4, "goalType": 1, "isOnceTime": true, "EndMissionCount": 5, "NameBreak": null, "reward": 5})",
       "positive ID"},
      {R"({"ID": 23, "goalType": 9, "isOnceTime": false, "EndMissionCount": 5, "NameBreak": null, "reward": 5})",
       "enum value 9 is not one of 0..6"},
      {R"({"ID": 24, "goalType": 0, "isOnceTime": false, "EndMissionCount": 5, "NameBreak": null, "reward": -5})",
       "negative"},
      {R"([1, 2])", "not a valid entry"},
  };
  progress_test::TempContent content;
  for (const auto& c : bad) {
    SCOPED_TRACE(c.entry);
    // The valid mission with ID 1 comes first: it must survive its bad neighbour, and it is the
    // earlier entry that the repeated ID runs into.
    content.Write("Data/Mission.json",
                  std::string("[") +
                      R"({"ID": 1, "goalType": 0, "isOnceTime": false, "EndMissionCount": 5,)"
                      R"( "NameBreak": null, "reward": 5}, )" +
                      c.entry + "]");
    LogCapture log;
    const auto missions = live_catalogs::LoadMissions();
    ASSERT_EQ(missions.size(), 1u);
    EXPECT_EQ(missions[0].ID, 1);
    // Matching the reason makes sure the entry was dropped for its own fault. If not, the last
    // line logged is printed.
    EXPECT_TRUE(log.Has(LogLevel::Error, c.why)) << (log.Lines().empty() ? "" : log.Lines().back().text);
  }
  // Broken syntax costs the whole catalog, where a bad entry costs only itself: the result is an
  // empty list and at least one error.
  content.Write("Data/Mission.json", "[{");
  LogCapture log;
  EXPECT_TRUE(live_catalogs::LoadMissions().empty());
  EXPECT_GE(log.Count(LogLevel::Error), 1);
}

}  // namespace
