// Weighted random choice and distinct random integers.
#include <cstdint>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/util/Halvek.h"

namespace Corvane {

// An iterator points back to its sequence, which holds the current value, so a single pass is what
// it can offer.
static_assert(std::input_iterator<Halvek::RandomSequence::iterator>);

// Gives 0 to total - 1 once each; a total of 1 or less still gives {0}, so the source isn't empty.
std::vector<int> Halvek::GetSourceXacSuat(int total) {
  std::vector<int> source{0};
  if (total > 1) source.reserve(static_cast<std::size_t>(total));
  // Inserting m at a uniform position among the first m slots never puts it
  // after 0, which therefore stays last.
  for (int m = 1; m < total; ++m) {
    // Range leaves out its upper bound: 1 goes to slot 0, giving {1, 0}, then 2 goes to slot 0 or
    // 1.
    source.insert(source.begin() + engine::Random::Range(0, m), m);
  }
  return source;
}

// Thresholds are cumulative and ascending. With a source of 0 to 99 and {20, 50, 100}, a draw of
// 35 gives outcome 1, and the odds are 20, 30 and 50 in 100.
int Halvek::CheckXacSuat(std::span<const int> source, std::span<const int> thresholds) {
  if (source.empty()) {
    engine::Log::Error("CheckXacSuat: empty chance source; outcome 0");
    return 0;
  }
  int v = source[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(source.size())))];
  for (std::size_t i = 0; i < thresholds.size(); ++i) {
    if (v < thresholds[i]) return static_cast<int>(i);
  }
  return 0;
}

// With a source of 0 to 99, a maxValue of 30 is true 30 times in 100.
bool Halvek::CheckXacSuat(std::span<const int> source, int maxValue) {
  if (source.empty()) {
    engine::Log::Error("CheckXacSuat: empty chance source; false");
    return false;
  }
  int v = source[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(source.size())))];
  return v < maxValue;
}

// Each call starts over and draws a new set.
Halvek::RandomSequence::iterator Halvek::RandomSequence::begin() {
  produced_ = 0;
  seen_.clear();
  done_ = false;
  // Widened to 64 bits because max - min can overflow an int. A count equal to the range is
  // allowed and yields each value once.
  if (static_cast<std::int64_t>(max_) - min_ < count_) {
    engine::Log::Error(
        engine::Cat("Lỗi rồi bạn ê! count = ", count_, " > max - min (", max_, "-", min_, ")"));
    done_ = true;
    return end();
  }
  Next();
  return done_ ? end() : iterator(this);
}

void Halvek::RandomSequence::Next() {
  if (done_) return;
  if (produced_ >= count_) {
    done_ = true;
    seen_.clear();
    return;
  }
  int value;
  // Ends because begin() made sure there are at least `count_` different values; the nearer the
  // count is to the range, the more redraws.
  do {
    value = engine::Random::Range(min_, max_);
  } while (seen_.contains(value));
  seen_.insert(value);
  current_ = value;
  ++produced_;
}

std::vector<int> Halvek::RandomSequence::ToVector() {
  std::vector<int> values;
  for (int v : *this) values.push_back(v);
  return values;
}

}  // namespace Corvane
