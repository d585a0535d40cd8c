#pragma once
// The game's one source of random numbers. Every draw of game logic goes
// through here so that a run started with the same seed (--seed S) plays the
// same way. The generator is global and meant for the main thread only.
//
// Until Seed is called the generator starts from kDefaultSeed, so tests and
// headless runs are repeatable by default; the application seeds it at start
// (from --seed, or from the clock when no seed is given).
//
// The mapping from raw bits to ranges is our own (not <random>'s
// distributions), so the same seed gives the same values with every standard
// library.
#include <cstdint>

namespace engine {

class Random {
 public:
  static constexpr std::uint64_t kDefaultSeed = 0x5EEDu;

  static void Seed(std::uint64_t seed);

  // Uniform integer in [minInclusive, maxExclusive). Returns minInclusive when
  // the range is empty (maxExclusive <= minInclusive). Any int pair is valid,
  // including the full int range.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform float in [min, max], both ends included. Returns min when
  // max <= min.
  static float Range(float min, float max);
  // Uniform float in [0, 1], both ends included (2^24 + 1 evenly spaced values).
  static float Value();
  // Raw 64 random bits.
  static std::uint64_t Bits();
};

}  // namespace engine
