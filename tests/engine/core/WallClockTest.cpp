// The calendar clock: the fake one moves and changes zone on command, the
// system one follows the time zone as it changes, and both format the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/WallClock.h"

namespace engine {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(WallClockTest, AFakeZoneChangeMovesLocalTimeButNotUtc) {
  FakeWallClock clock;
  const auto start = clock.UtcNow();
  EXPECT_EQ(duration_cast<seconds>(start.time_since_epoch()).count(), FakeWallClock::kStartUnixSeconds);
  clock.SetUtcOffset(7h);
  EXPECT_EQ(clock.UtcNow(), start);
  EXPECT_EQ(clock.LocalNow() - start, 7h);
  clock.SetUtcOffset(-(3h + 30min));
  EXPECT_EQ(clock.LocalNow() - start, -(3h + 30min));
  clock.Advance(1500ms);
  EXPECT_EQ(clock.UnixMillis(), FakeWallClock::kStartUnixSeconds * 1000 + 1500);
}

TEST(WallClockTest, FormatsOffsetsAndUtcTimes) {
  const std::pair<seconds, const char*> offsets[] = {
      {0s, "+00:00"},         {7h, "+07:00"},   {-(3h + 30min), "-03:30"},
      {5h + 45min, "+05:45"}, {-12h, "-12:00"}, {14h, "+14:00"},
  };
  for (auto [offset, text] : offsets) EXPECT_EQ(FormatUtcOffset(offset), text);

  const std::pair<long long, const char*> times[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1709164800123, "2024-02-29T00:00:00.123Z"},  // leap day
      {1772906709123, "2026-03-07T18:05:09.123Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {4102444799000, "2099-12-31T23:59:59.000Z"},
  };
  for (auto [ms, text] : times)
    EXPECT_EQ(FormatUtcIso8601(WallClock::TimePoint(milliseconds(ms))), text) << ms;
}

// Sets TZ for one test and puts the old value back.
class ScopedTz {
 public:
  explicit ScopedTz(const char* value) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", value, 1);
  }
  ~ScopedTz() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
  }
  void Set(const char* value) { setenv("TZ", value, 1); }

 private:
  std::optional<std::string> old_;
};

TEST(WallClockTest, TheSystemClockSeesAZoneChangeAtOnce) {
  SystemWallClock clock;
  // POSIX zone strings give the offset west of UTC, so "-7" is UTC+07:00.
  ScopedTz tz("TWA-7");
  EXPECT_EQ(clock.UtcOffset(), 7h);
  tz.Set("TWB+3:30");
  EXPECT_EQ(clock.UtcOffset(), -(3h + 30min));
  tz.Set("UTC0");
  EXPECT_EQ(clock.UtcOffset(), 0s);
  EXPECT_LT(abs(duration_cast<seconds>(clock.UtcNow() - system_clock::now()).count()), 2);
}

TEST(WallClockTest, TheInstalledClockCanBeReplacedAndRestored) {
  auto fake = std::make_unique<FakeWallClock>();
  fake->SetUtcOffset(9h);
  InstallWallClock(std::move(fake));
  EXPECT_EQ(Wall().UtcOffset(), 9h);
  InstallWallClock(nullptr);
  EXPECT_NE(dynamic_cast<SystemWallClock*>(&Wall()), nullptr);
}

}  // namespace
}  // namespace engine
