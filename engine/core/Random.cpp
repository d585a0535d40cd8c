#include "engine/core/Random.h"

#include <random>

namespace engine {
namespace {

// std::mt19937_64's output sequence is fixed by the standard, unlike the
// distributions, so it is portable across toolchains.
std::mt19937_64& Generator() {
  static std::mt19937_64 generator(Random::kDefaultSeed);
  return generator;
}

// Uniform in [0, span) without modulo bias (rejection of the short tail).
std::uint64_t Below(std::uint64_t span) {
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t bits;
  do {
    bits = Generator()();
  } while (bits >= limit);
  return bits % span;
}

}  // namespace

void Random::Seed(std::uint64_t seed) { Generator().seed(seed); }

std::uint64_t Random::Bits() { return Generator()(); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(Below(span)));
}

float Random::Value() {
  // 2^24 + 1 values 0, 1/2^24, ..., 1: every one exactly representable.
  constexpr std::uint64_t kSteps = std::uint64_t{1} << 24;
  return static_cast<float>(static_cast<double>(Below(kSteps + 1)) / static_cast<double>(kSteps));
}

float Random::Range(float min, float max) {
  if (!(max > min)) return min;
  const double value = min + (static_cast<double>(max) - min) * Value();
  // Rounding to float may step just past max; keep the ends inclusive only.
  const auto result = static_cast<float>(value);
  return result > max ? max : result;
}

}  // namespace engine
