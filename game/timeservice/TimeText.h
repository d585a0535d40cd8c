#pragma once
// Calendar times and durations as text, the same on every device: ASCII
// digits, English month and day names, "/" and ":" as written, whatever the
// locale (nothing here reads the C or C++ locale).
//
// Date patterns use the custom notation of the invariant culture:
//   d dd ddd dddd   day of month (1, 01), day name (Sat, Saturday)
//   M MM MMM MMMM   month (3, 03, Mar, March)
//   y yy yyy yyyy   year (6, 26, 2026, 2026; yyyy pads to four digits)
//   H HH h hh       hour, 24-hour or 12-hour clock; t tt: A/P, AM/PM
//   m mm s ss       minutes, seconds; f..fffffff, F..FFFFFFF: fractions
//   / :             themselves; 'text' "text" \c: copied unchanged
//   %c              a one-letter pattern ("%d": the day alone)
//   g               "A.D."; K z: nothing (these times carry no zone)
// Any other character is copied. A pattern of one letter is a standard one
// ("d" 03/07/2026, "T" 18:05:09, "s" 2026-03-07T18:05:09, ...).
//
// Duration patterns: d..dddddddd days, h hh the hours part, m mm, s ss,
// f.. F.., %c and \c as above; each part is only its own share (65 minutes
// show 05 under "mm"). One-letter standard ones: "c" (also "t", "T"), "g", "G".
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A calendar time with no zone attached (the clock's "now" is local time of
// the first launch's zone), to the microsecond.
using DateTime = std::chrono::local_time<std::chrono::microseconds>;
// A duration, to the microsecond.
using TimeSpan = std::chrono::microseconds;

namespace timetext {

// 2026-03-07 18:05:09 as a DateTime (no checks; tests and callers with
// known-good values).
DateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The DateTime with the same calendar reading as a UTC system time point
// shifted by `offset` (local = UTC + offset).
DateTime FromUtc(std::chrono::system_clock::time_point utc, std::chrono::seconds offset);

// `time` written with `pattern` (an empty pattern writes the "G" form).
std::string Format(DateTime time, std::string_view pattern);
// Exact reading of `text` with `pattern`: every character must match, no
// blanks are skipped. Parts the pattern lacks come from `today` (the year),
// or are 1 (month, day) and 0 (time of day); a pattern with no date part at
// all takes today's date. Empty when the text does not match, names a date
// that does not exist, or disagrees with its own day name.
std::optional<DateTime> Parse(std::string_view text, std::string_view pattern, DateTime today);

// `span` written with a duration pattern (empty: "c"). Negative durations
// print their parts without a sign, except under the standard patterns.
std::string FormatSpan(TimeSpan span, std::string_view pattern);

// The value of an HTTP Date header as UTC: the preferred form
// ("Sat, 07 Mar 2026 11:05:09 GMT") and the two obsolete ones every
// recipient must read ("Saturday, 07-Mar-26 11:05:09 GMT",
// "Sat Mar  7 11:05:09 2026"). A numeric zone ("+0700") is applied; a date
// without one (other than the third form) is refused.
std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text);

// "+07:00" as signed minutes (420); "-03:30" is -210. Exactly a sign, two
// digits of hours (up to 23), a colon and two digits of minutes (up to 59).
std::optional<int> ParseUtcOffsetMinutes(std::string_view text);
// Minutes as "+07:00" / "-03:30".
std::string FormatUtcOffsetMinutes(int minutes);

}  // namespace timetext
