// Achievements over launches: tiers on one running total, claims paid once,
// the last tier, bones by part, the end strip, the red badge, damaged records
// and catalogs.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "game/live/ChildAchievement.h"
#include "game/live/LiveCatalogs.h"
#include "tests/game/live/LiveFixture.h"
#include "tests/game/progress/ProgressTestSupport.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using live_test::LiveTest;

// Launches the game on a small catalog, feeds it progress through AddProcess and compares the
// rows, the stored records and the coin balance. The five entries are built to overlap: 1 and 5
// share goal and part, while 2 and 3 share a goal but differ in the part. A further launch within
// a test reads the records the earlier one left, which is how restarts and damaged records are
// played. The catalog test at the end needs no running game and calls the loader directly.
constexpr const char* kCatalog = R"([
  {"ID": 1, "goalType": 0, "isOnceTime": false, "endAchievementCounts": [10, 50, 100], "NameBreak": "", "rewards": [20, 50, 100]},
  {"ID": 2, "goalType": 1, "isOnceTime": false, "endAchievementCounts": [5], "NameBreak": "", "rewards": [10]},
  {"ID": 3, "goalType": 1, "isOnceTime": false, "endAchievementCounts": [5], "NameBreak": "Head", "rewards": [10]},
  {"ID": 4, "goalType": 6, "isOnceTime": true, "endAchievementCounts": [10, 20], "NameBreak": "", "rewards": [5, 15]},
  {"ID": 5, "goalType": 0, "isOnceTime": false, "endAchievementCounts": [1], "NameBreak": "", "rewards": [999]}
])";

class Achievements : public LiveTest {
 protected:
  // The base class creates the content folder, so the catalog can be written only after its SetUp,
  // and it must be there before a launch.
  void SetUp() override {
    LiveTest::SetUp();
    Content("Data/Achievement.json", kCatalog);
  }
  // A second call in a test is a restart with new controllers: rows fetched before it must be
  // looked up again.
  void LaunchOn(int day) { Launch(Day(2026, 3, day), {.achievements = true}); }
  // Looks rows up by ID because their order changes, for example when a finished one moves to the
  // bottom. The result is null for an unknown ID, and most tests use it unchecked.
  ChildAchievement* Row(int id) {
    for (auto& r : achievements->childAchievements)
      if (r && r->ID == id) return r.Get();
    return nullptr;
  }
  // A claim pays after 0.28 s, so 0.35 s leaves 0.07 s to spare.
  void PayDelay() { Seconds(0.35); }
  engine::GameObject* badge = nullptr;
  // Needs a launch first. The new object starts out active, so the refresh is what brings it in
  // line with the rows before a test reads it.
  void WatchBadge() {
    badge = World().CreateObject("RedNote");
    achievements->RedNote_ = badge;
    achievements->RefreshRedNote();
  }
};

TEST_F(Achievements, TheFirstLaunchStoresARecordForEach) {
  LaunchOn(7);
  ASSERT_EQ(achievements->childAchievements.size(), 5u);
  // Achievement 5 gets a record too, although 1 takes its points. The text is compared whole, so
  // field order and spacing are part of the stored format.
  for (int id = 1; id <= 5; ++id)
    EXPECT_EQ(Stored(ChildAchievement::Key(id).c_str()),
              "{\"ID\":" + std::to_string(id) + ",\"index\":0,\"currentPoint\":0,\"isClaimedAll\":false}");
}

TEST_F(Achievements, TiersAreClaimedOneAfterAnotherOnOneTotal) {
  LaunchOn(7);
  WatchBadge();
  EXPECT_FALSE(badge->ActiveSelf());
  achievements->AddProcess(GoalType::Score, 25);
  // 25 + 35 = 60 passes the tiers at 10 and 50 but not the one at 100, which leaves two claims
  // open.
  achievements->AddProcess(GoalType::Score, 35);
  ChildAchievement* row = Row(1);
  EXPECT_EQ(row->currentProcess, 60);
  EXPECT_EQ(row->endAchievementCount, 10);
  EXPECT_TRUE(badge->ActiveSelf());
  ASSERT_NE(Row(5), nullptr);
  EXPECT_EQ(Row(5)->currentProcess, 0) << "only the first achievement of a goal type counts";

  const int start = Balance();
  row->Claim();
  row->Claim();  // double tap
  EXPECT_EQ(Balance(), start) << "paid before 0.28 s";
  PayDelay();
  // 20 and not 40: the second tap fell within the delay and must not queue another payment.
  EXPECT_EQ(Balance(), start + 20);
  EXPECT_EQ(row->currentProcess, 60);
  EXPECT_EQ(row->endAchievementCount, 50) << "after the claim the next tier is the goal";
  EXPECT_FALSE(row->isClaimed) << "and 60/50 is claimable at once";
  EXPECT_TRUE(badge->ActiveSelf());
  row->Claim();
  PayDelay();
  // 20 + 50 = 70 for the two tiers. The total stays at 60 throughout, as a claim takes nothing off
  // it.
  EXPECT_EQ(Balance(), start + 70);
  EXPECT_EQ(row->endAchievementCount, 100);
  EXPECT_EQ(row->currentProcess, 60);
  EXPECT_FALSE(badge->ActiveSelf()) << "nothing left to collect";
  row->Claim();
  PayDelay();
  EXPECT_EQ(Balance(), start + 70) << "60/100 is not claimable";
}

TEST_F(Achievements, TheLastTierStaysClaimedAtTheBottomAfterARestart) {
  LaunchOn(7);
  achievements->AddProcess(GoalType::Score, 100);
  // 100 points satisfy the tiers at 10, 50 and 100 together, yet each claim takes one tier only,
  // and the delay must pass before the next one opens.
  for (int t = 0; t < 3; ++t) {
    Row(1)->Claim();
    PayDelay();
  }
  // Index 3 equals the number of tiers, one past the last valid position, and goes together with
  // `isClaimedAll`.
  EXPECT_EQ(Stored(ChildAchievement::Key(1).c_str()),
            R"({"ID":1,"index":3,"currentPoint":100,"isClaimedAll":true})");
  const int paid = Balance();
  Row(1)->Claim();
  PayDelay();
  EXPECT_EQ(Balance(), paid);

  LaunchOn(8);
  ChildAchievement* row = Row(1);
  EXPECT_TRUE(row->isClaimed);
  // The stored index 3 points past the three tiers, so the row has to fall back on the last one
  // for its goal and reward.
  EXPECT_EQ(row->endAchievementCount, 100);
  EXPECT_EQ(row->reward, 100);
  EXPECT_EQ(achievements->childAchievements.back()->ID, 1);
  achievements->AddProcess(GoalType::Score, 500);
  EXPECT_EQ(row->currentProcess, 600) << "the total goes on counting";
  achievements->ShowAchievementEnd();
  // At 600/100 the row would lead any order that looked at progress alone; being claimed has to
  // weigh more.
  EXPECT_NE(achievements->childAchievements.front()->ID, 1);
}

TEST_F(Achievements, BonesCountForTheirPartAndForAnyBone) {
  LaunchOn(7);
  achievements->AddProcess(GoalType::Bones, 1, "Head");
  EXPECT_EQ(Row(2)->currentProcess, 1);
  EXPECT_EQ(Row(3)->currentProcess, 1);
  achievements->AddProcess(GoalType::Bones, 1, "Leg");
  EXPECT_EQ(Row(2)->currentProcess, 2);
  EXPECT_EQ(Row(3)->currentProcess, 1);
  // Achievement 2 has an empty NameBreak, so an empty part fits it both as "any bone" and as an
  // equal name. It must go from 2 to 3, not to 4.
  achievements->AddProcess(GoalType::Bones, 1, "");
  EXPECT_EQ(Row(2)->currentProcess, 3) << "a part without a name counts once";
}

TEST_F(Achievements, AOnceTimeAchievementKeepsTheBestRun) {
  LaunchOn(7);
  achievements->AddProcess(GoalType::Velocity, 12);
  achievements->AddProcess(GoalType::Velocity, 8);
  // The larger of 12 and 8 is kept; a summed goal would show 20.
  EXPECT_EQ(Row(4)->currentProcess, 12);
  EXPECT_TRUE(achievements->WantsVelocity());
}

TEST_F(Achievements, TheEndStripOffersOnlyACompletedTier) {
  LaunchOn(7);
  engine::GameObject* strip = World().CreateObject("Strip");
  engine::GameObject* receive = World().CreateObject("Receive", strip);
  achievements->StripEnd_ = strip;
  achievements->BtnReceiveEnd_ = receive;
  achievements->AddProcess(GoalType::Score, 0);
  achievements->ShowAchievementEnd();
  EXPECT_FALSE(strip->ActiveSelf()) << "nothing complete: no strip";

  achievements->AddProcess(GoalType::Bones, 1, "Head");
  // One Head and four Legs make 5/5 for achievement 2, while achievement 3 stays at 1/5, so a
  // single tier is complete.
  for (int i = 0; i < 4; ++i) achievements->AddProcess(GoalType::Bones, 1, "Leg");
  achievements->ShowAchievementEnd();
  EXPECT_TRUE(strip->ActiveSelf());
  Seconds(1.1);
  EXPECT_TRUE(receive->ActiveSelf());
  const int start = Balance();
  achievements->Receive();
  EXPECT_FALSE(receive->ActiveSelf());
  // The button is already hidden, but a second call within the delay must still pay nothing: the
  // balance rises by 10, not 20.
  achievements->Receive();
  PayDelay();
  EXPECT_EQ(Balance(), start + 10);
  EXPECT_FALSE(strip->ActiveSelf()) << "the strip moves on; nothing else is complete";
}

TEST_F(Achievements, ADamagedRecordIsRebuiltOrMended) {
  struct Case {
    const char* stored;
    const char* expected;
  };
  // The first four records can't be believed and start over at zero. The last two are mended
  // towards "all claimed": index 7 is brought down to 3, and index 1 with `isClaimedAll` set is
  // raised to 3.
  const Case cases[] = {
      {"garbage", R"({"ID":1,"index":0,"currentPoint":0,"isClaimedAll":false})"},
      {R"({"ID":1,"index":"0","currentPoint":5,"isClaimedAll":false})",
       R"({"ID":1,"index":0,"currentPoint":0,"isClaimedAll":false})"},
      {R"({"ID":9,"index":2,"currentPoint":5,"isClaimedAll":false})",
       R"({"ID":1,"index":0,"currentPoint":0,"isClaimedAll":false})"},
      {R"({"ID":1,"index":-1,"currentPoint":5,"isClaimedAll":false})",
       R"({"ID":1,"index":0,"currentPoint":0,"isClaimedAll":false})"},
      {R"({"ID":1,"index":7,"currentPoint":500,"isClaimedAll":false})",
       R"({"ID":1,"index":3,"currentPoint":500,"isClaimedAll":true})"},
      {R"({"ID":1,"index":1,"currentPoint":500,"isClaimedAll":true})",
       R"({"ID":1,"index":3,"currentPoint":500,"isClaimedAll":true})"},
  };
  LaunchOn(7);
  int day = 8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Written between two launches, so that the next start is the one to read it.
    engine::Prefs().SetString(ChildAchievement::Key(1), c.stored);
    LogCapture log;
    LaunchOn(day++);
    EXPECT_GE(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 1);
    EXPECT_EQ(Stored(ChildAchievement::Key(1).c_str()), c.expected);
    const int before = Balance();
    // Four claims are one more than there are tiers. With 500 points, a mended record that fell
    // back to index 0 would pay 20 + 50 + 100 = 170 coins here.
    for (int i = 0; i < 4; ++i) {
      Row(1)->Claim();
      PayDelay();
    }
    EXPECT_EQ(Balance(), before) << "a rebuilt or mended record paid a tier";
  }
}

TEST(AchievementCatalog, BadEntriesAreSkippedWithALine) {
  struct Case {
    const char* entry;
    const char* why;
  };
  const Case bad[] = {
      {R"({"ID": 2, "goalType": 0, "isOnceTime": false, "endAchievementCounts": [], "NameBreak": "", "rewards": []})",
       "no tier"},
      {R"({"ID": 2, "goalType": 0, "isOnceTime": false, "endAchievementCounts": [0, 5], "NameBreak": "", "rewards": [1, 2]})",
       "must be above 0"},
      {R"({"ID": 2, "goalType": 0, "isOnceTime": false, "endAchievementCounts": [10, 5], "NameBreak": "", "rewards": [1, 2]})",
       "must be above 10"},
      {R"({"ID": 2, "goalType": 0, "isOnceTime": false, "endAchievementCounts": [10], "NameBreak": "", "rewards": [1, 2]})",
       "1 tiers but 2 rewards"},
      {R"({"ID": 1, "goalType": 2, "isOnceTime": false, "endAchievementCounts": [10], "NameBreak": "", "rewards": [1]})",
       "used by an earlier entry"},
      {R"({"ID": 2, "goalType": 0, "isOnceTime": false, "endAchievementCounts": [10], "rewards": [1]})",
       "NameBreak: missing"},
  };
  progress_test::TempContent content;
  // The entry under test follows a valid one with ID 1. One remaining entry therefore shows that
  // the good one was kept, and the repeated ID has something to clash with.
  for (const auto& c : bad) {
    SCOPED_TRACE(c.entry);
    content.Write(
        "Data/Achievement.json",
        std::string(R"([{"ID": 1, "goalType": 0, "isOnceTime": false, "endAchievementCounts": [10],)"
                    R"( "NameBreak": "", "rewards": [5]}, )") +
            c.entry + "]");
    LogCapture log;
    const auto entries = live_catalogs::LoadAchievements();
    ASSERT_EQ(entries.size(), 1u);
    // Checks the reason as well as the rejection, so an entry dropped for some other fault fails
    // the test.
    EXPECT_TRUE(log.Has(LogLevel::Error, c.why)) << (log.Lines().empty() ? "" : log.Lines().back().text);
  }
}

}  // namespace
