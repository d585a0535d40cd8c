// The engine's seeded random numbers.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using engine::Random;

// Draws from the generator after a fixed seed and checks bounds, spread and repeatability. Its
// state sits behind static calls, so each test seeds first and does not depend on the draws of
// earlier tests.
TEST(Random, IntRangeCoversEveryValueAndNeverTheUpperEnd) {
  Random::Seed(1);
  std::vector<int> hits(5, 0);
  for (int i = 0; i < 5000; ++i) {
    int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    // Adding 2 maps -2..2 onto slots 0..4. The ASSERTs above end the test before a stray value
    // could index outside the vector.
    ++hits[static_cast<std::size_t>(v + 2)];
  }
  // 5000 draws over 5 values average 1000 each with a standard deviation near 28, so 150 only
  // trips on real bias.
  for (int h : hits) EXPECT_NEAR(h, 1000, 150);

  // Empty and reversed ranges give the lower end; the full int range works.
  EXPECT_EQ(Random::Range(4, 4), 4);
  EXPECT_EQ(Random::Range(4, -10), 4);
  bool sawNegative = false, sawPositive = false;
  for (int i = 0; i < 64; ++i) {
    int v = Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
    sawNegative |= v < 0;
    sawPositive |= v > 0;
  }
  EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Random, FloatsStayInsideTheirInclusiveRange) {
  Random::Seed(2);
  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    float v = Random::Value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    sum += v;
    float r = Random::Range(-3.5f, 1.25f);
    ASSERT_GE(r, -3.5f);
    ASSERT_LE(r, 1.25f);
  }
  EXPECT_NEAR(sum / 10000, 0.5, 0.02);
  EXPECT_EQ(Random::Range(2.f, 2.f), 2.f);
  EXPECT_EQ(Random::Range(2.f, -1.f), 2.f);
}

TEST(Random, SameSeedRepeatsTheSequence) {
  // Mixes integer and float draws, so the sequence must repeat across both kinds.
  auto draw = [] {
    std::vector<double> values;
    for (int i = 0; i < 50; ++i) {
      values.push_back(Random::Range(0, 1000));
      values.push_back(Random::Value());
      values.push_back(Random::Range(-1.f, 1.f));
    }
    return values;
  };
  Random::Seed(1234);
  auto a = draw();
  Random::Seed(1234);
  auto b = draw();
  Random::Seed(1235);
  auto c = draw();
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}
