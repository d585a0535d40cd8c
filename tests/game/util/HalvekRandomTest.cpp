// Weighted random choice and distinct random integers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <numeric>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/util/Halvek.h"

using Corvane::Halvek;
using engine::LogCapture;
using engine::LogLevel;

// A size of 0 is treated like a size of 1, so the source is not empty even then.
TEST(HalvekSource, SmallSourcesHaveTheirOnlyPossibleShapes) {
  EXPECT_EQ(Halvek::GetSourceXacSuat(1), std::vector<int>{0});
  EXPECT_EQ(Halvek::GetSourceXacSuat(0), std::vector<int>{0});

  // 1 goes before 0; 2 goes before either, so [2,1,0] or [1,2,0] only.
  std::set<std::vector<int>> seen;
  // The sets must be equal, so the seeds have to produce both shapes and no third one.
  for (std::uint64_t seed = 1; seed <= 64; ++seed) {
    engine::Random::Seed(seed);
    seen.insert(Halvek::GetSourceXacSuat(3));
  }
  EXPECT_EQ(seen, (std::set<std::vector<int>>{{2, 1, 0}, {1, 2, 0}}));
}

TEST(HalvekSource, IsAPermutationEndingInZeroAndRepeatsUnderASeed) {
  engine::Random::Seed(7);
  std::vector<int> a = Halvek::GetSourceXacSuat(1000);
  // Seeding again restarts the generator, so the second call sees the same random numbers as the
  // first.
  engine::Random::Seed(7);
  std::vector<int> b = Halvek::GetSourceXacSuat(1000);
  EXPECT_EQ(a, b);
  ASSERT_EQ(a.size(), 1000u);
  EXPECT_EQ(a.back(), 0);
  // The copy is sorted so that a keeps its order for the last check. Equality with 0 to 999 then
  // shows that each value occurs exactly once.
  std::vector<int> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> expected(1000);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(sorted, expected);
  // Shuffled, not merely reversed or kept in order.
  std::vector<int> reversed(expected.rbegin(), expected.rend());
  EXPECT_NE(a, reversed);
}

// The outcome is the index of the first threshold strictly above the drawn value: 499 is below 500
// and gives 0, 500 is not and gives 1, and 800 finds none and falls back to 0.
TEST(HalvekCheck, ValueMapsToFirstThresholdAboveItAndPastTheLastToZero) {
  // A one-element source makes the drawn value certain.
  const std::vector<int> thresholds{500, 800};
  struct Case {
    int value;
    int outcome;
  };
  for (Case c : {Case{0, 0}, Case{499, 0}, Case{500, 1}, Case{799, 1}, Case{800, 0}, Case{999, 0}}) {
    const std::array<int, 1> source{c.value};
    EXPECT_EQ(Halvek::CheckXacSuat(source, thresholds), c.outcome) << "value " << c.value;
  }
  const std::array<int, 1> source{5};
  // With no thresholds at all the same fallback applies.
  EXPECT_EQ(Halvek::CheckXacSuat(source, std::vector<int>{}), 0);
  // The overload with a single number answers whether the value is strictly below it: 5 < 5 is
  // false, 5 < 6 is true.
  EXPECT_FALSE(Halvek::CheckXacSuat(source, 5));
  EXPECT_TRUE(Halvek::CheckXacSuat(source, 6));
}

TEST(HalvekCheck, DrawsFollowTheThresholdShares) {
  // The fixed seed makes the shares the same in each run, so a pass doesn't depend on luck.
  engine::Random::Seed(42);
  const std::vector<int> source = Halvek::GetSourceXacSuat(1000);
  constexpr int kDraws = 20000;

  // Counters indexed by outcome, so each array needs as many places as its thresholds have
  // outcomes.
  std::array<int, 3> full{};
  std::array<int, 2> partial{};
  int below250 = 0;
  for (int i = 0; i < kDraws; ++i) {
    ++full[static_cast<std::size_t>(Halvek::CheckXacSuat(source, std::array<int, 3>{500, 800, 1000}))];
    ++partial[static_cast<std::size_t>(Halvek::CheckXacSuat(source, std::vector<int>{500, 800}))];
    // Adds 1 for a hit and 0 for a miss.
    below250 += Halvek::CheckXacSuat(source, 250);
  }
  // Tolerance 2 % is about 5 standard deviations at this many draws.
  auto share = [](int n) { return static_cast<double>(n) / kDraws; };
  // The shares are the widths between thresholds out of 1000 values: 0 to 499, 500 to 799 and 800
  // to 999.
  EXPECT_NEAR(share(full[0]), 0.50, 0.02);
  EXPECT_NEAR(share(full[1]), 0.30, 0.02);
  EXPECT_NEAR(share(full[2]), 0.20, 0.02);
  // 800..999 fall back to outcome 0.
  EXPECT_NEAR(share(partial[0]), 0.70, 0.02);
  EXPECT_NEAR(share(partial[1]), 0.30, 0.02);
  EXPECT_NEAR(share(below250), 0.25, 0.02);
}

// Both overloads log one error line and still return a usable answer, so a caller goes on with
// outcome 0 or false.
TEST(HalvekCheck, EmptySourceGivesFirstOutcomeWithAnErrorLine) {
  LogCapture log;
  EXPECT_EQ(Halvek::CheckXacSuat(std::vector<int>{}, std::vector<int>{500}), 0);
  EXPECT_FALSE(Halvek::CheckXacSuat(std::vector<int>{}, 500));
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST(HalvekRandom, DrawsDistinctValuesInRange) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    engine::Random::Seed(seed);
    // The upper end is exclusive, so four distinct values from 0 up to 4 must use up the whole
    // range, in some order.
    std::vector<int> all = Halvek::Random(4, 0, 4).ToVector();
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3}));

    // Ten of the 25 values from -5 to 19.
    std::vector<int> some = Halvek::Random(10, -5, 20).ToVector();
    ASSERT_EQ(some.size(), 10u);
    // A set drops duplicates, so its size falls below ten if a value repeats.
    EXPECT_EQ(std::set<int>(some.begin(), some.end()).size(), 10u);
    for (int v : some) {
      EXPECT_GE(v, -5);
      EXPECT_LT(v, 20);
    }
  }
  // The widest range must not overflow.
  for (int v : Halvek::Random(3, INT_MIN, INT_MAX)) EXPECT_LT(v, INT_MAX);
}

TEST(HalvekRandom, ImpossibleRequestYieldsNothingWithItsErrorLineWhenIterated) {
  LogCapture log;
  // Only describes the request. The range check and its error line wait until the loop below
  // starts to iterate.
  auto sequence = Halvek::Random(5, 0, 4);
  EXPECT_EQ(log.Lines().size(), 0u) << "nothing is drawn or checked before iteration";
  int produced = 0;
  for ([[maybe_unused]] int v : sequence) ++produced;
  EXPECT_EQ(produced, 0);
  // Asserted because the next line reads the first log entry.
  ASSERT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(log.Lines()[0].text, "Lỗi rồi bạn ê! count = 5 > max - min (4-0)");

  log.Clear();
  // Zero values from an empty range is a valid request: 0 is not greater than 3 - 3, so no error
  // is logged.
  EXPECT_TRUE(Halvek::Random(0, 3, 3).ToVector().empty());
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST(HalvekRandom, EachPassDrawsAfresh) {
  engine::Random::Seed(3);
  // The sequence holds the request, not its results, so each ToVector call goes on drawing from
  // the generator. A caller who needs the same values twice has to keep the vector.
  auto sequence = Halvek::Random(5, 0, 1000);
  std::vector<int> first = sequence.ToVector();
  std::vector<int> second = sequence.ToVector();
  EXPECT_EQ(first.size(), 5u);
  EXPECT_EQ(second.size(), 5u);
  EXPECT_NE(first, second);
}
