// One whole simulated run on the first map, and requests the content cannot serve.
#include <limits>
#include <string>

#include "tests/game/run/RunFixture.h"

namespace run_test {
namespace {

// Runs whole simulations through the fixture's headless app, one that must finish and several that
// must be refused, while the run-length cases call CheckSimulateRequest directly and need no app.
// A refusal is judged by its error text, which must begin with the command-line flag at fault.
class Simulate : public RunScene {};

TEST_F(Simulate, FullForceOnTheFirstMapEndsWithScoreAndABoneBreak) {
  SimulateRequest request;
  request.force = 1;
  std::string error;
  auto result = RunSimulation(*app(), request, error);
  ASSERT_TRUE(result) << error;
  EXPECT_TRUE(result->ended);
  EXPECT_GT(result->endTime, 3.0);  // at least the count-down
  EXPECT_GT(result->score, 0);
  EXPECT_GE(result->boneBreaks, 1);
  EXPECT_GT(result->scores.at(ScoreEnum::BoneBreak), 0);
  int sum = 0;
  for (auto& [kind, value] : result->scores) sum += value;
  // The total must equal the sum over all score kinds, so points added to only one side fail here.
  EXPECT_EQ(sum, result->score);
  EXPECT_EQ(result->vehicleBreaks, 0);
}

TEST_F(Simulate, RequestsTheContentCannotServeAreRefusedWithTheFlagNamed) {
  struct Case {
    SimulateRequest request;
    const char* flag;
  };
  // Each request gets a single bad field, so the flag in the error can only come from that field.
  SimulateRequest badMap, badCharacter, badVehicle, badPose, badForce;
  badMap.map = 99;
  badCharacter.character = 99;
  badVehicle.vehicle = 99;
  badPose.pose = 40;
  badForce.force = 1.5f;
  for (const Case& c : {Case{badMap, "--map"}, Case{badCharacter, "--character"},
                        Case{badVehicle, "--vehicle"}, Case{badPose, "--pose"}, Case{badForce, "--force"}}) {
    std::string error;
    EXPECT_FALSE(RunSimulation(*app(), c.request, error)) << c.flag;
    // rfind from position 0 matches only at the very start; a flag later in the message gives npos
    // and fails.
    EXPECT_EQ(error.rfind(c.flag, 0), 0u) << error;
  }
}

// Run lengths are checked as numbers before anything is counted in frames:
// none, negative, huge, infinite or not a number is refused.
TEST(SimulateRequestCheck, RunLengthMustLieInZeroToAnHour) {
  struct Case {
    double seconds;
    bool ok;
  };
  // 3600 passes and 3600.5 fails, which pins the upper limit as inclusive, while 0 is already
  // refused. NaN compares false with any bound, so testing only for "too small" or "too large"
  // would let it through.
  const Case cases[] = {{60, true},
                        {0.5, true},
                        {3600, true},
                        {0, false},
                        {-1, false},
                        {3600.5, false},
                        {1e300, false},
                        {1e30, false},
                        {std::numeric_limits<double>::infinity(), false},
                        {std::numeric_limits<double>::quiet_NaN(), false}};
  for (const Case& c : cases) {
    SimulateRequest r;
    r.maxSeconds = c.seconds;
    const std::string error = CheckSimulateRequest(r);
    EXPECT_EQ(error.empty(), c.ok) << c.seconds << ": " << error;
    if (!c.ok) {
      EXPECT_EQ(error.rfind("--max-seconds", 0), 0u) << error;
    }
  }
}

}  // namespace
}  // namespace run_test
