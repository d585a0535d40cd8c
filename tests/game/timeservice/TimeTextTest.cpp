// Time strings, HTTP dates, UTC offsets and duration patterns: what is
// stored must read back, what does not match must be refused, and no locale
// may change a digit.
#include <gtest/gtest.h>

#include <locale>
#include <sstream>

#include "game/timeservice/TimeText.h"

namespace {

using timetext::FormatSpan;
using timetext::MakeDateTime;
using timetext::Parse;
using namespace std::chrono;

constexpr const char* kStored = "dd/MM/yyyy HH:mm:ss";
const DateTime kToday = MakeDateTime(2026, 3, 7, 18, 5, 9);

TEST(TimeTextTest, PatternsWriteTheInvariantForms) {
  const DateTime t = MakeDateTime(2026, 3, 7, 18, 5, 9) + microseconds(123456);
  const std::pair<const char*, const char*> cases[] = {
      {kStored, "07/03/2026 18:05:09"},
      {"dd MM yyyy", "07 03 2026"},
      {"MMMM", "March"},
      {"MMM d", "Mar 7"},
      {"MM yyyy", "03 2026"},
      {"ddd, dddd", "Sat, Saturday"},
      {"h:mm tt", "6:05 PM"},
      {"yy y yyyyy", "26 26 02026"},
      {"HH:mm:ss.fff FFFFFFF", "18:05:09.123 123456"},
      {"'dd' \\d %d", "dd d 7"},
      {"s", "2026-03-07T18:05:09"},
      {"R", "Sat, 07 Mar 2026 18:05:09 GMT"},
      {"d", "03/07/2026"},
  };
  for (auto [pattern, expected] : cases) EXPECT_EQ(timetext::Format(t, pattern), expected) << pattern;
  EXPECT_EQ(timetext::Format(MakeDateTime(2026, 1, 1, 0, 0, 0), "h tt"), "12 AM");
}

TEST(TimeTextTest, StoredTimesReadBackAndEverythingElseIsRefused) {
  // Round trip over the edges of days, months and years.
  for (DateTime t : {MakeDateTime(2025, 12, 31, 23, 59, 59), MakeDateTime(2026, 1, 1, 0, 0, 0),
                     MakeDateTime(2024, 2, 29, 12, 0, 0), MakeDateTime(1999, 7, 4, 9, 8, 7)}) {
    auto back = Parse(timetext::Format(t, kStored), kStored, kToday);
    ASSERT_TRUE(back) << timetext::Format(t, kStored);
    EXPECT_EQ(*back, t);
  }
  const char* refused[] = {
      "",
      "07/03/2026",                         // too short
      "07/03/2026 18:05:09 ",               // a blank too many
      " 07/03/2026 18:05:09",               // no blank is skipped
      "7/03/2026 18:05:09",                 // dd wants two digits
      "31/02/2026 10:00:00",                // no such day
      "29/02/2025 10:00:00",                // not a leap year
      "07/13/2026 10:00:00",                // no such month
      "07/03/2026 24:00:00",                // no such hour
      "07/03/2026 18:60:09",                //
      "07-03-2026 18:05:09",                // separators are literal
      "07/03/26 18:05:09",                  // yyyy wants four digits
      "\xd9\xa0\xd9\xa7/03/2026 18:05:09",  // Arabic-Indic digits
      "03/07/2026 6:05:09 PM",              // another culture's form
  };
  for (const char* text : refused) EXPECT_FALSE(Parse(text, kStored, kToday)) << '"' << text << '"';
}

TEST(TimeTextTest, MissingPartsAndNamesFollowTheInvariantRules) {
  EXPECT_EQ(Parse("Mar 9", "MMM d", kToday), MakeDateTime(2026, 3, 9)) << "the year comes from today";
  EXPECT_EQ(Parse("march 9", "MMMM d", kToday), MakeDateTime(2026, 3, 9)) << "names ignore case";
  EXPECT_EQ(Parse("05 2027", "MM yyyy", kToday), MakeDateTime(2027, 5, 1));
  EXPECT_EQ(Parse("10:30", "HH:mm", kToday), MakeDateTime(2026, 3, 7, 10, 30)) << "no date part: today";
  EXPECT_EQ(Parse("6:05 PM", "h:mm tt", kToday), MakeDateTime(2026, 3, 7, 18, 5));
  EXPECT_EQ(Parse("12:00 AM", "hh:mm tt", kToday), MakeDateTime(2026, 3, 7, 0, 0));
  EXPECT_EQ(Parse("Sat 07/03/2026", "ddd dd/MM/yyyy", kToday), MakeDateTime(2026, 3, 7));
  EXPECT_FALSE(Parse("Sun 07/03/2026", "ddd dd/MM/yyyy", kToday)) << "the day name disagrees with the date";
}

// A global locale that groups digits and uses another decimal mark: a
// formatter that went through streams or printf's locale would show it.
struct OddPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\1"; }
};

TEST(TimeTextTest, NoLocaleChangesTheText) {
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new OddPunct));
  std::ostringstream probe;
  probe << 2026;
  EXPECT_EQ(probe.str(), "2.0.2.6") << "the odd locale is not in effect";
  const DateTime t = MakeDateTime(2026, 3, 7, 18, 5, 9);
  EXPECT_EQ(timetext::Format(t, kStored), "07/03/2026 18:05:09");
  EXPECT_EQ(Parse("07/03/2026 18:05:09", kStored, kToday), t);
  EXPECT_EQ(FormatSpan(hours(26) + minutes(3) + seconds(4), "d\\d\\,hh\\:mm\\:ss"), "1d,02:03:04");
  EXPECT_EQ(timetext::FormatUtcOffsetMinutes(-210), "-03:30");
  std::locale::global(saved);
}

TEST(TimeTextTest, HttpDatesInEveryFormARecipientMustRead) {
  const sys_seconds expected = sys_days{2026y / 3 / 7} + hours(11) + minutes(5) + seconds(9);
  const char* accepted[] = {
      "Sat, 07 Mar 2026 11:05:09 GMT",     "Saturday, 07-Mar-26 11:05:09 GMT",
      "Sat Mar  7 11:05:09 2026",          "sat, 07 mar 2026 11:05:09 gmt",
      "Sat, 7 Mar 2026 11:05:09 UTC",      "Sat, 07 Mar 2026 18:05:09 +0700",
      "  Sat, 07 Mar 2026 11:05:09 GMT\r",
  };
  for (const char* text : accepted) EXPECT_EQ(timetext::ParseHttpDate(text), expected) << text;
  const char* refused[] = {
      "",
      "Sat, 07 Mar 2026 11:05:09",      // no zone
      "Sun, 07 Mar 2026 11:05:09 GMT",  // the wrong day name
      "Sat, 07 Mar 2026 11:05:09 CET",  // a zone name we do not guess
      "Sat, 31 Feb 2026 11:05:09 GMT",
      "Sat, 07 Mar 2026 25:05:09 GMT",
      "Sat, 07 Mar 2026 11:05:09 GMT trailing",
      "1772881509",
      "soon",
  };
  for (const char* text : refused) EXPECT_FALSE(timetext::ParseHttpDate(text)) << '"' << text << '"';
}

TEST(TimeTextTest, UtcOffsetsAreSignedMinutes) {
  const std::pair<const char*, int> good[] = {{"+07:00", 420}, {"-03:30", -210}, {"+00:00", 0},
                                              {"-00:00", 0},   {"+05:45", 345},  {"+14:00", 840}};
  for (auto [text, minutes] : good) {
    EXPECT_EQ(timetext::ParseUtcOffsetMinutes(text), minutes) << text;
  }
  EXPECT_EQ(timetext::FormatUtcOffsetMinutes(420), "+07:00");
  EXPECT_EQ(timetext::FormatUtcOffsetMinutes(0), "+00:00");
  for (const char* text : {"", "07:00", "+7:00", "+07:0", "+0700", "+24:00", "+07:60", "UTC", "+07:00 "})
    EXPECT_FALSE(timetext::ParseUtcOffsetMinutes(text)) << '"' << text << '"';
}

TEST(TimeTextTest, DurationPatternsShowEachPartOnItsOwn) {
  const TimeSpan sample = days(1) + hours(2) + minutes(3) + seconds(4);
  const struct {
    TimeSpan span;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {sample, "d\\d\\,hh\\:mm\\:ss", "1d,02:03:04"},
      {sample, "%d\\d\\ hh\\h", "1d 02h"},
      {sample, "mm\\:ss", "03:04"},
      {sample, "hh\\:mm\\:ss", "02:03:04"},
      {sample, "hh\\h mm\\m", "02h 03m"},
      {minutes(65), "mm\\:ss", "05:00"},                        // the hour is not carried into minutes
      {days(3) + hours(1), "hh\\:mm\\:ss", "01:00:00"},         // nor days into hours
      {minutes(59) + milliseconds(59600), "mm\\:ss", "59:59"},  // seconds are cut, not rounded
      {days(12) + hours(5), "dd\\d", "12d"},
      {days(2), "ddd", "002"},
      {seconds(4) + milliseconds(250), "s\\.ff 'sec'", "4.25 sec"},
      {-(minutes(2) + seconds(5)), "mm\\:ss", "02:05"},  // no sign in a custom pattern
      {sample, "c", "1.02:03:04"},
      {seconds(5) + milliseconds(500), "c", "00:00:05.5000000"},
      {-hours(1), "c", "-01:00:00"},
      {sample, "g", "1:2:03:04"},
      {minutes(3), "G", "0:00:03:00.0000000"},
  };
  for (auto& c : cases) EXPECT_EQ(FormatSpan(c.span, c.pattern), c.expected) << c.pattern;
}

}  // namespace
