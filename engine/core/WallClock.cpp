/*
 * Holds the process's one installed wall clock and formats its times as text. Readers go through
 * Wall, which yields the system clock until another is installed; the fake one keeps its time and
 * offset behind a mutex, so a test can move them while other threads read. Formatting works on
 * whole milliseconds with integer arithmetic alone.
 */
#include "engine/core/WallClock.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

std::unique_ptr<WallClock>& Installed() {
  static std::unique_ptr<WallClock> clock = std::make_unique<SystemWallClock>();
  return clock;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian), so formatting
// needs neither gmtime's static buffer nor the C locale.
void CivilFromDays(std::int64_t z, int& year, unsigned& month, unsigned& day) {
  // The shift moves day 0 to 0000-03-01, so the leap day ends the counted year. For 1970-01-01, z
  // becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, hence day 1, month 1 and year 369
  // + 1600 + 1.
  z += 719468;
  // Division truncates toward zero, so a negative z is biased to round down: -1 gives era -1,
  // which keeps doe within 0..146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::int64_t WallClock::UnixMillis() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(UtcNow().time_since_epoch()).count();
}

std::chrono::seconds SystemWallClock::UtcOffset() const {
  // tzset reads TZ (and /etc/localtime) again, so a zone change shows at once.
  tzset();
  const time_t now = time(nullptr);
  struct tm local {};
  if (!localtime_r(&now, &local)) return std::chrono::seconds(0);
  return std::chrono::seconds(local.tm_gmtoff);
}

WallClock::TimePoint FakeWallClock::UtcNow() const {
  std::lock_guard lock(mutex_);
  return now_;
}

std::chrono::seconds FakeWallClock::UtcOffset() const {
  std::lock_guard lock(mutex_);
  return offset_;
}

void FakeWallClock::SetUtcNow(TimePoint utc) {
  std::lock_guard lock(mutex_);
  now_ = utc;
}

void FakeWallClock::Advance(std::chrono::milliseconds by) {
  std::lock_guard lock(mutex_);
  now_ += by;
}

void FakeWallClock::SetUtcOffset(std::chrono::seconds offset) {
  std::lock_guard lock(mutex_);
  offset_ = offset;
}

WallClock& Wall() { return *Installed(); }

void InstallWallClock(std::unique_ptr<WallClock> clock) {
  // The assignment frees the previous clock, so a reference taken from Wall before it dangles.
  Installed() = clock ? std::move(clock) : std::make_unique<SystemWallClock>();
}

std::string FormatUtcOffset(std::chrono::seconds offset) {
  const long long total = offset.count();
  // Leftover seconds are dropped; -12600 gives 210 minutes, printed as -03:30.
  const long long minutes = (total < 0 ? -total : total) / 60;
  char text[48];
  std::snprintf(text, sizeof text, "%c%02lld:%02lld", total < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

std::string FormatUtcIso8601(WallClock::TimePoint utc) {
  using namespace std::chrono;
  const std::int64_t ms = duration_cast<milliseconds>(utc.time_since_epoch()).count();
  std::int64_t days = ms / 86400000;
  std::int64_t rest = ms % 86400000;
  // Before 1970 the remainder is negative, so a day is borrowed: -1 ms becomes day -1 with
  // 86399999 ms, which prints 1969-12-31T23:59:59.999Z.
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  int year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  const auto hh = rest / 3600000, mm = rest / 60000 % 60, ss = rest / 1000 % 60, mss = rest % 1000;
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", year, month, day,
                static_cast<long long>(hh), static_cast<long long>(mm), static_cast<long long>(ss),
                static_cast<long long>(mss));
  return text;
}

}  // namespace engine
