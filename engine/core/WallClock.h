#pragma once
// The calendar clock of the device: UTC now and the device's offset from UTC
// (its time zone, summer time included). Game days and deadlines are built on
// it; frame timing never is (that is Time and the steady clock).
//
// The system clock reads the time zone again at every call, so a player who
// changes the zone while the game runs is seen at once. Tests install a
// FakeWallClock and move time and zone by hand.
//
// Any thread may read the installed clock; installing is done at start-up or
// by a test, while nothing else reads it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  virtual ~WallClock() = default;
  // Now, in UTC.
  virtual TimePoint UtcNow() const = 0;
  // The device's current offset from UTC: local time = UTC + offset
  // (+07:00 is 25200 s, -03:30 is -12600 s).
  virtual std::chrono::seconds UtcOffset() const = 0;

  // UTC now plus the current offset: the device's local time as a count from
  // the epoch (what the device shows on its clock, as if it were UTC).
  TimePoint LocalNow() const { return UtcNow() + UtcOffset(); }
  // Whole milliseconds since 1970-01-01T00:00:00Z.
  std::int64_t UnixMillis() const;
};

// The device's clock and time zone (the TZ variable or /etc/localtime).
class SystemWallClock final : public WallClock {
 public:
  TimePoint UtcNow() const override { return std::chrono::system_clock::now(); }
  std::chrono::seconds UtcOffset() const override;
};

// A clock that stands still until told otherwise. Starts at
// 2026-01-01T00:00:00Z in UTC+00:00.
class FakeWallClock final : public WallClock {
 public:
  TimePoint UtcNow() const override;
  std::chrono::seconds UtcOffset() const override;

  void SetUtcNow(TimePoint utc);
  void Advance(std::chrono::milliseconds by);
  // A time-zone change: UTC stays, local time jumps by the difference.
  void SetUtcOffset(std::chrono::seconds offset);

  static constexpr std::int64_t kStartUnixSeconds = 1767225600;  // 2026-01-01T00:00:00Z

 private:
  mutable std::mutex mutex_;
  TimePoint now_{std::chrono::seconds(kStartUnixSeconds)};
  std::chrono::seconds offset_{0};
};

// The clock the game reads. Never null: a SystemWallClock until one is
// installed; InstallWallClock(nullptr) goes back to it.
WallClock& Wall();
void InstallWallClock(std::unique_ptr<WallClock> clock);

// "+07:00", "-03:30": sign, two-digit hours, colon, two-digit minutes.
std::string FormatUtcOffset(std::chrono::seconds offset);
// "2026-03-07T18:05:09.123Z": UTC with milliseconds (log lines, records).
std::string FormatUtcIso8601(WallClock::TimePoint utc);

}  // namespace engine
