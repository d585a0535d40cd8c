// Missions and achievements over simulate's own runs of the shipped content:
// every map, no vehicle and most vehicles, forces from weak to full. What the end of a
// run and its bone breaks report must be exactly the run's own figures.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"
#include "engine/core/RecordCodec.h"
#include "engine/physics/RigidBody.h"
#include "game/live/AchievementManager.h"
#include "game/live/ChildAchievement.h"
#include "game/live/MissionSet.h"
#include "game/progress/PrefKeys.h"
#include "game/timeservice/MyTime.h"
#include "game/vehicles/Vehicle.h"
#include "tests/game/run/RunFixture.h"

namespace live_sweep_test {

using LiveSweep = run_test::RunScene;

// One mission of each kind that a run feeds, summed (positive ID) or best of
// a run (ID 0 and below).
const std::vector<MissionListCon>& SweepDay() {
  static const std::vector<MissionListCon> day = [] {
    struct M {
      int id;
      GoalType type;
      const char* bone;
    };
    const M list[] = {{1, GoalType::Score, nullptr},        {0, GoalType::Score, nullptr},
                      {2, GoalType::Bones, nullptr},        {3, GoalType::Bones, "Leg"},
                      {4, GoalType::Flips, nullptr},        {5, GoalType::Air, nullptr},
                      {6, GoalType::VehicleParts, nullptr}, {7, GoalType::ScoreWithoutVehicle, nullptr},
                      {-1, GoalType::Velocity, nullptr},    {-2, GoalType::Air, nullptr}};
    std::vector<MissionListCon> out;
    for (const auto& m : list) {
      MissionListCon c(m.type, m.id <= 0, 1000000, 1,
                       m.bone ? std::optional<std::string>(m.bone) : std::nullopt);
      c.ID = m.id;
      out.push_back(c);
    }
    return out;
  }();
  return day;
}

int Achieved(GoalType type, const std::string& bone = "") {
  for (const auto& row : AchievementManager::instance->childAchievements)
    if (row && row->goalType == type && row->breakBone == bone) return row->currentProcess;
  return -1;
}

TEST_F(LiveSweep, EveryMapFeedsTheRunsOwnFigures) {
  const float forces[] = {0.3f, 0.7f, 1.f};
  // One vehicle per map (map = vehicle % 12 + 1), kept to twelve runs so the
  // sanitizer build stays quick.
  for (int i : {0, 13, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11}) {
    SimulateRequest request;
    request.vehicle = i;
    request.map = i % 12 + 1;
    request.force = forces[i % 3];
    const std::string what =
        engine::Cat("map ", request.map, " vehicle ", request.vehicle, " force ", request.force);
    SCOPED_TRACE(what);
    ReopenWithDefaultSeed();
    engine::Random::Seed(static_cast<unsigned>(100 + i));
    // A returning player (no first-launch wipe) whose day holds the sweep's missions.
    PrefKeys::SetString(PrefId::New, "Choi Lan dau ne");
    PrefKeys::SetString(PrefId::DataCurrentMissonDay, engine::records::ToText(SweepDay()));
    std::string error;
    GamePlayCTL* run = PrepareRun(*app(), request, error);
    ASSERT_NE(run, nullptr) << error;
    // The game clock has settled the day (no time server in a test).
    ASSERT_NE(MyTime::instance, nullptr);
    MyTime::instance->isCheckedTimeOnline = true;
    MyTime::instance->isDoneStart = true;
    MyTime::instance->isFirstLoginNewDay = false;
    MissionSet* missions = MissionSet::_instance;
    ASSERT_NE(missions, nullptr);
    for (int f = 0; f < 60 && !missions->IsSetUp(); ++f) Frame();
    ASSERT_TRUE(missions->IsSetUp());
    // The daily bonus waits for the main menu: it does not cover the run.
    ASSERT_FALSE(LevelCTL::_instance->PnlDaiLyBonus_->ActiveSelf());
    ASSERT_EQ(missions->childMissions.size(), 10u);
    ASSERT_NE(AchievementManager::instance, nullptr);
    const int bonesBefore = Achieved(GoalType::Bones);
    ASSERT_EQ(bonesBefore, 0) << "the scene's start counted bones";

    // The vehicle's own top speed forward, sampled every frame: the figure may
    // leave it early and stay slower.
    float vehicleTop = 0;
    const SimulateResult r = PlayRun(*app(), *run, request, [&](double) {
      if (Vehicle* v = run->CurrentVehicle_.Get())
        if (engine::RigidBody* body = v->MoveBody_.Get())
          vehicleTop = std::max(vehicleTop, body->Velocity().x);
    });
    ASSERT_TRUE(r.ended) << r.endTime << " score " << r.score;
    const bool vehicle = request.vehicle != 0;
    const int air = static_cast<int>(r.airTime);
    const int velocity = missions->GetProcessCurrent(-1);
    EXPECT_EQ(missions->GetProcessCurrent(1), r.score);
    EXPECT_EQ(missions->GetProcessCurrent(0), r.score);
    EXPECT_EQ(missions->GetProcessCurrent(2), r.boneBreaks);
    EXPECT_LE(missions->GetProcessCurrent(3), r.boneBreaks);
    // Flips count the flips turned, not the flip score over one flip's base.
    const int flips = r.flips;
    EXPECT_EQ(static_cast<int>(run->FlipCount()), flips);
    EXPECT_EQ(missions->GetProcessCurrent(4), flips);
    EXPECT_EQ(missions->GetProcessCurrent(5), air);
    EXPECT_EQ(missions->GetProcessCurrent(-2), air);
    EXPECT_EQ(missions->GetProcessCurrent(6), vehicle ? r.vehicleBreaks : 0);
    EXPECT_EQ(missions->GetProcessCurrent(7), vehicle ? 0 : r.score);
    if (vehicle) {
      EXPECT_GE(velocity, 0);
      // Sampled per frame against a figure kept per physics step: a little slack.
      EXPECT_LE(velocity, std::ceil(vehicleTop * 1.1f) + 1) << "faster than the vehicle ever went";
    } else {
      EXPECT_EQ(velocity, 0);
    }

    EXPECT_EQ(Achieved(GoalType::Score), r.score);
    EXPECT_EQ(Achieved(GoalType::Bones), r.boneBreaks);
    EXPECT_EQ(Achieved(GoalType::Bones, "Leg"), missions->GetProcessCurrent(3));
    int parts = 0;
    for (const char* part : {"Arm", "Foot", "Head", "Leg", "Spine"}) parts += Achieved(GoalType::Bones, part);
    EXPECT_EQ(parts, r.boneBreaks) << "every break has a named part";
    EXPECT_EQ(Achieved(GoalType::Flips), flips);
    EXPECT_EQ(Achieved(GoalType::Air), air);
    EXPECT_EQ(Achieved(GoalType::VehicleParts), vehicle ? r.vehicleBreaks : 0);
    EXPECT_EQ(Achieved(GoalType::ScoreWithoutVehicle), vehicle ? 0 : r.score);
    EXPECT_EQ(Achieved(GoalType::Velocity), velocity);
  }
}

}  // namespace live_sweep_test
