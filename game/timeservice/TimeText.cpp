/*
 * Turns dates and durations into text by letter patterns, reads dates back, and reads HTTP dates
 * and UTC offsets. Format and Parse pass their pattern through the same expansion and walk it in
 * runs of equal letters: Format fills each run from the split date, Parse consumes the text
 * through a Reader and builds the date only after the whole text has matched. FormatSpan walks
 * patterns the same way but has its own letters and short forms. Names come from fixed English
 * tables, so the device's language plays no part. A text that cannot be read gives an empty
 * optional, not a partial value.
 */
#include "game/timeservice/TimeText.h"

#include <array>
#include <cstdlib>

namespace timetext {
namespace {

using namespace std::chrono;

// The order is part of the contract: an index here is compared with weekday::c_encoding(), where
// Sunday is 0. The first three letters of each name serve as its short form.
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
// An index is the month number less one, so reading adds 1 and writing subtracts 1.
constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};
constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Non-negative `value` with at least `width` digits.
void AppendNumber(std::string& out, std::int64_t value, int width) {
  char digits[24];
  int n = 0;
  if (value < 0) value = -value;
  // Digits come out lowest first and are written back in reverse. The do-while makes zero yield
  // one digit, so 0 with width 2 gives "00" and 7 gives "07".
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 20);
  for (int i = n; i < width; ++i) out.push_back('0');
  while (n > 0) out.push_back(digits[--n]);
}

// The first `count` digits of a seven-digit fraction (ten-millionths);
// `trim` drops trailing zeros (the F form).
void AppendFraction(std::string& out, std::int64_t micros, int count, bool trim) {
  std::string seven;
  // Microseconds have six digits, so times ten fills the seven places. The cut does not round:
  // 259999 with count 2 gives "25". With `trim`, 500000 and count 3 gives "5", and 0 gives nothing
  // at all.
  AppendNumber(seven, micros * 10, 7);
  std::string part = seven.substr(0, static_cast<std::size_t>(count));
  if (trim)
    while (!part.empty() && part.back() == '0') part.pop_back();
  out += part;
}

int RunLength(std::string_view p, std::size_t i) {
  // Starts at 1, so a pattern loop that advances by the result moves on at each step.
  int n = 1;
  while (i + n < p.size() && p[i + n] == p[i]) ++n;
  return n;
}

// Copies a quoted literal starting at p[i] (the quote); returns the index
// after the closing quote. A backslash inside escapes the next character.
std::size_t CopyQuoted(std::string_view p, std::size_t i, std::string& out) {
  const char quote = p[i++];
  // A quote without its closing partner takes the rest of the pattern as literal text.
  while (i < p.size() && p[i] != quote) {
    if (p[i] == '\\' && i + 1 < p.size()) ++i;
    out.push_back(p[i++]);
  }
  return i < p.size() ? i + 1 : i;
}

std::string_view StandardDatePattern(char c) {
  switch (c) {
    case 'd':
      return "MM/dd/yyyy";
    case 'D':
      return "dddd, dd MMMM yyyy";
    case 'f':
      return "dddd, dd MMMM yyyy HH:mm";
    case 'F':
    case 'U':
      return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g':
      return "MM/dd/yyyy HH:mm";
    case 'G':
      return "MM/dd/yyyy HH:mm:ss";
    case 'm':
    case 'M':
      return "MMMM dd";
    case 'o':
    case 'O':
      return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffff";
    case 'r':
    case 'R':
      // GMT is quoted because its M would otherwise be read as a month field.
      return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case 's':
      return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't':
      return "HH:mm";
    case 'T':
      return "HH:mm:ss";
    case 'u':
      return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case 'y':
    case 'Y':
      return "yyyy MMMM";
    default:
      return {};
  }
}

std::string_view Expand(std::string_view pattern) {
  if (pattern.empty()) return "MM/dd/yyyy HH:mm:ss";
  // A lone letter with a standard form means that whole form: "d" writes 03/07/2026, while "%d"
  // writes just the day, 7. A lone letter without one, such as "H", stays a custom pattern.
  if (pattern.size() == 1) {
    std::string_view standard = StandardDatePattern(pattern[0]);
    if (!standard.empty()) return standard;
  }
  return pattern;
}

struct Fields {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  std::int64_t micros = 0;  // of the second
  int weekday = 0;          // 0 Sunday
};

Fields Split(DateTime time) {
  // floor, not truncation, keeps `rest` from going negative before 1970: 23:00 on 31 December 1969
  // is minus one hour, which splits into day -1 and a rest of 23 hours.
  const auto dayPoint = floor<days>(time);
  const year_month_day ymd{dayPoint};
  const std::int64_t rest = (time - dayPoint).count();
  Fields f;
  f.year = static_cast<int>(ymd.year());
  f.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  f.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  f.weekday = static_cast<int>(weekday{dayPoint}.c_encoding());
  f.hour = static_cast<int>(rest / (3600 * kMicrosPerSecond));
  f.minute = static_cast<int>(rest / (60 * kMicrosPerSecond) % 60);
  f.second = static_cast<int>(rest / kMicrosPerSecond % 60);
  f.micros = rest % kMicrosPerSecond;
  return f;
}

// ------------------------------------------------------------------ reading

class Reader {
 public:
  // Keeps a view, so the text must outlive the reader. A failed Take, Name or Literal leaves the
  // position where it was, but a failed Number may have consumed digits; the callers give up at
  // that point and do not try another reading.
  explicit Reader(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Take(char c) {
    // Peek gives '\0' at the end, so the end test keeps Take('\0') from succeeding there.
    if (Peek() != c || AtEnd()) return false;
    ++pos_;
    return true;
  }
  // Between `minDigits` and `maxDigits` ASCII digits (greedy).
  std::optional<int> Number(int minDigits, int maxDigits) {
    int value = 0, n = 0;
    // Greedy up to the maximum: with limits 1 and 2, "123" gives 12 and leaves the "3" for the
    // next field.
    while (n < maxDigits && !AtEnd() && IsDigit(text_[pos_])) {
      value = value * 10 + (text_[pos_++] - '0');
      ++n;
    }
    if (n < minDigits) return std::nullopt;
    return value;
  }
  // One of `names` (ignoring case), the longest that matches; its index.
  template <std::size_t N>
  std::optional<int> Name(const std::array<std::string_view, N>& names, bool abbreviated) {
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t k = 0; k < N; ++k) {
      std::string_view name = abbreviated ? names[k].substr(0, 3) : names[k];
      if (text_.size() - pos_ >= name.size() && EqualsIgnoreCase(text_.substr(pos_, name.size()), name) &&
          name.size() > bestLength) {
        best = static_cast<int>(k);
        bestLength = name.size();
      }
    }
    if (best < 0) return std::nullopt;
    pos_ += bestLength;
    return best;
  }
  bool Literal(std::string_view s) {
    // substr clips at the end of the text, so a literal longer than what is left compares unequal.
    // An empty literal matches anywhere.
    if (text_.substr(pos_, s.size()) != s) return false;
    pos_ += s.size();
    return true;
  }
  // The count lets a caller demand at least one space while accepting more.
  std::size_t SkipSpaces() {
    std::size_t n = 0;
    while (Peek() == ' ' && !AtEnd()) {
      ++pos_;
      ++n;
    }
    return n;
  }
  std::string_view Word() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsLetter(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The pivot lies between 49 and 50: 49 is 2049, 50 is 1950.
int TwoDigitYear(int yy) { return yy <= 49 ? 2000 + yy : 1900 + yy; }

// ok() knows the length of each month and the leap years: 29 February passes for 2024 and fails
// for 2025. The lower bounds are tested first because the values are cast to unsigned.
bool ValidDate(int y, int m, int d) {
  return m >= 1 && m <= 12 && d >= 1 &&
         year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok();
}

}  // namespace

// Checks nothing, so the caller must bring a real date, as Parse does through ValidDate. Hours,
// minutes and seconds are simply added, so 24 hours would land on the next day.
DateTime MakeDateTime(int y, int m, int d, int hh, int mm, int ss) {
  const local_days date{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
  return DateTime{date.time_since_epoch()} + hours(hh) + minutes(mm) + seconds(ss);
}

DateTime FromUtc(system_clock::time_point utc, seconds offset) {
  // The offset is added, since local time is UTC plus offset: 11:05:09 UTC at +07:00 becomes
  // 18:05:09.
  return DateTime{duration_cast<microseconds>(utc.time_since_epoch()) + offset};
}

std::string Format(DateTime time, std::string_view patternIn) {
  const std::string_view p = Expand(patternIn);
  const Fields f = Split(time);
  std::string out;
  std::size_t i = 0;
  while (i < p.size()) {
    if (p[i] == '\'' || p[i] == '"') {
      i = CopyQuoted(p, i, out);
      continue;
    }
    if (p[i] == '\\') {
      // A backslash at the very end writes nothing, and the step of 2 then ends the loop.
      if (i + 1 < p.size()) out.push_back(p[i + 1]);
      i += 2;
      continue;
    }
    int n = 0;
    char c = p[i];
    // Here `i` moves onto the letter itself, so the common advance by `n` at the bottom passes
    // just that letter: on the 7th "%dd" writes "77", where "dd" writes "07".
    if (c == '%') {
      if (i + 1 >= p.size()) break;
      c = p[++i];  // the next letter stands alone
      n = 1;
    } else {
      n = RunLength(p, i);
    }
    switch (c) {
      case 'd':
        if (n <= 2)
          AppendNumber(out, f.day, n);
        else
          out += n == 3 ? kDayNames[f.weekday].substr(0, 3) : kDayNames[f.weekday];
        break;
      case 'M':
        if (n <= 2)
          AppendNumber(out, f.month, n);
        else
          out += n == 3 ? kMonthNames[f.month - 1].substr(0, 3) : kMonthNames[f.month - 1];
        break;
      case 'y':
        // For the year 2005 "y" gives 5, "yy" gives 05 and "yyyy" gives 2005.
        if (n == 1)
          AppendNumber(out, f.year % 100, 1);
        else if (n == 2)
          AppendNumber(out, f.year % 100, 2);
        else
          AppendNumber(out, f.year, n);
        break;
      case 'H':
        AppendNumber(out, f.hour, n >= 2 ? 2 : 1);
        break;
      case 'h':
        // The 12-hour clock has no zero: hours 0 and 12 both write 12, and 13 writes 1.
        AppendNumber(out, f.hour % 12 == 0 ? 12 : f.hour % 12, n >= 2 ? 2 : 1);
        break;
      case 'm':
        AppendNumber(out, f.minute, n >= 2 ? 2 : 1);
        break;
      case 's':
        AppendNumber(out, f.second, n >= 2 ? 2 : 1);
        break;
      case 'f':
      case 'F':
        AppendFraction(out, f.micros, n > 7 ? 7 : n, c == 'F');
        break;
      case 't':
        out += n == 1 ? (f.hour < 12 ? "A" : "P") : (f.hour < 12 ? "AM" : "PM");
        break;
      case 'g':
        out += "A.D.";
        break;
      case 'K':
      case 'z':
        break;  // no zone to write
      default:
        out.append(static_cast<std::size_t>(n), c);
        break;
    }
    i += static_cast<std::size_t>(n);
  }
  return out;
}

std::optional<DateTime> Parse(std::string_view text, std::string_view patternIn, DateTime today) {
  const std::string_view p = Expand(patternIn);
  Reader r(text);
  // Optionals tell a field the pattern lacks from one that was read as zero; the defaults after
  // the loop depend on that. When a pattern names a field twice, the later reading wins.
  std::optional<int> year, month, day, hour, minute, second, dayName;
  std::int64_t micros = 0;
  std::optional<bool> pm;
  bool hour12 = false;
  std::size_t i = 0;
  while (i < p.size()) {
    char c = p[i];
    if (c == '\'' || c == '"') {
      std::string literal;
      i = CopyQuoted(p, i, literal);
      if (!r.Literal(literal)) return std::nullopt;
      continue;
    }
    if (c == '\\') {
      if (i + 1 < p.size() && !r.Take(p[i + 1])) return std::nullopt;
      i += 2;
      continue;
    }
    int n = 0;
    if (c == '%') {
      // A lone '%' at the end refuses the text, whereas Format just stops there.
      if (i + 1 >= p.size()) return std::nullopt;
      c = p[++i];
      n = 1;
    } else {
      n = RunLength(p, i);
    }
    std::optional<int> v;
    switch (c) {
      case 'd':
        // One letter accepts one or two digits, two letters demand both: "d" reads "7" and "07",
        // "dd" only "07".
        if (n <= 2) {
          if (!(day = r.Number(n, 2))) return std::nullopt;
        } else if (!(dayName = r.Name(kDayNames, n == 3))) {
          return std::nullopt;
        }
        break;
      case 'M':
        if (n <= 2)
          v = r.Number(n, 2);
        else if ((v = r.Name(kMonthNames, n == 3)))
          v = *v + 1;
        if (!(month = v)) return std::nullopt;
        break;
      case 'y':
        // Up to two letters read a short year through the pivot. Three accept three or four
        // digits, and from four on the count must be exact.
        if (n <= 2) {
          if (!(v = r.Number(n, 2))) return std::nullopt;
          year = TwoDigitYear(*v);
        } else if (!(year = r.Number(n == 3 ? 3 : n, n == 3 ? 4 : n))) {
          return std::nullopt;
        }
        break;
      case 'H':
      case 'h':
        if (!(hour = r.Number(n >= 2 ? 2 : 1, 2))) return std::nullopt;
        // Remembered because 'h' has a narrower range than 'H', tested once the whole text is
        // read.
        hour12 = c == 'h';
        break;
      case 'm':
        if (!(minute = r.Number(n >= 2 ? 2 : 1, 2))) return std::nullopt;
        break;
      case 's':
        if (!(second = r.Number(n >= 2 ? 2 : 1, 2))) return std::nullopt;
        break;
      case 'f':
      case 'F': {
        const int count = n > 7 ? 7 : n;
        int digits = 0;
        std::int64_t value = 0;
        while (digits < count && IsDigit(r.Peek())) {
          value = value * 10 + (r.Peek() - '0');
          r.Take(r.Peek());
          ++digits;
        }
        // 'f' demands all its digits; 'F' takes as many as are there, even none.
        if (c == 'f' && digits < count) return std::nullopt;
        // Padding to seven places gives the digits their weight whatever their number: "25"
        // becomes 2500000 ten-millionths, which is 250000 microseconds. A seventh digit is lost in
        // the division.
        for (int k = digits; k < 7; ++k) value *= 10;
        micros = value / 10;
        break;
      }
      case 't':
        if (n == 1) {
          if (r.Take('A') || r.Take('a'))
            pm = false;
          else if (r.Take('P') || r.Take('p'))
            pm = true;
          else
            return std::nullopt;
        } else {
          const std::array<std::string_view, 2> designators = {"AM", "PM"};
          auto which = r.Name(designators, false);
          if (!which) return std::nullopt;
          pm = *which == 1;
        }
        break;
      case 'g':
        if (!r.Literal("A.D.")) return std::nullopt;
        break;
      case 'K':
      case 'z':
        // Nothing is consumed for a zone, so "18:05+07:00" does not match "HH:mmzzz": the offset
        // is left over and the end test refuses it.
        break;
      default:
        // Separators must match one for one; extra spaces in the text are not skipped.
        for (int k = 0; k < n; ++k)
          if (!r.Take(c)) return std::nullopt;
        break;
    }
    i += static_cast<std::size_t>(n);
  }
  if (!r.AtEnd()) return std::nullopt;

  const Fields now = Split(today);
  // A pattern with the time alone means that time today. With any date part present, a missing
  // year comes from `today` and a missing month or day is 1, so "03 2026" in "MM yyyy" is 1 March
  // 2026 at midnight.
  if (!year && !month && !day) {
    year = now.year;
    month = now.month;
    day = now.day;
  }
  const int y = year.value_or(now.year), mo = month.value_or(1), d = day.value_or(1);
  int h = hour.value_or(0);
  if (hour12 || pm) {
    if (hour12 && (h < 1 || h > 12)) return std::nullopt;
    // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12 and 5 PM
    // is 17.
    if (pm) h = h % 12 + (*pm ? 12 : 0);
  }
  const int mi = minute.value_or(0), s = second.value_or(0);
  // Must stay ahead of MakeDateTime, which does not check its values. Second 60 is refused here,
  // unlike in ParseHttpDate.
  if (y < 1 || y > 9999 || !ValidDate(y, mo, d) || h > 23 || mi > 59 || s > 59) return std::nullopt;
  DateTime result = MakeDateTime(y, mo, d, h, mi, s) + microseconds(micros);
  // A day name cannot choose the date, it can only contradict it: 7 March 2026 is a Saturday, so
  // "Sunday" with that date fails.
  if (dayName && Split(result).weekday != *dayName) return std::nullopt;
  return result;
}

std::string FormatSpan(TimeSpan span, std::string_view pattern) {
  const bool negative = span.count() < 0;
  // Everything below works on the magnitude. The fixed forms write the sign themselves, but a
  // custom pattern loses it: minus 90 seconds in "mm\:ss" gives "01:30".
  const std::int64_t total = negative ? -span.count() : span.count();
  const std::int64_t dayCount = total / kMicrosPerDay;
  const std::int64_t rest = total % kMicrosPerDay;
  // Hours are what is left after whole days, so they stop at 23: 26 hours in "hh\:mm" shows
  // "02:00", and the day appears only if the pattern has a 'd'.
  const std::int64_t h = rest / (3600 * kMicrosPerSecond), m = rest / (60 * kMicrosPerSecond) % 60,
                     s = rest / kMicrosPerSecond % 60, micros = rest % kMicrosPerSecond;
  std::string out;
  // The constant form: 1 day 02:03:04 and a half second gives "1.02:03:04.5000000". Zero days and
  // a zero fraction are left out.
  if (pattern.empty() || pattern == "c" || pattern == "t" || pattern == "T") {
    if (negative) out.push_back('-');
    if (dayCount > 0) {
      AppendNumber(out, dayCount, 1);
      out.push_back('.');
    }
    AppendNumber(out, h, 2);
    out.push_back(':');
    AppendNumber(out, m, 2);
    out.push_back(':');
    AppendNumber(out, s, 2);
    if (micros > 0) {
      out.push_back('.');
      AppendFraction(out, micros, 7, false);
    }
    return out;
  }
  // For the same span "g" gives "1:2:03:04.5" and "G" gives "1:02:03:04.5000000". "G" writes the
  // day and the fraction even when they are zero.
  if (pattern == "g" || pattern == "G") {
    const bool full = pattern == "G";
    if (negative) out.push_back('-');
    if (full || dayCount > 0) {
      AppendNumber(out, dayCount, 1);
      out.push_back(':');
    }
    AppendNumber(out, h, full ? 2 : 1);
    out.push_back(':');
    AppendNumber(out, m, 2);
    out.push_back(':');
    AppendNumber(out, s, 2);
    if (full || micros > 0) {
      out.push_back('.');
      AppendFraction(out, micros, 7, !full);
    }
    return out;
  }
  std::size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '\'' || c == '"') {
      i = CopyQuoted(pattern, i, out);
      continue;
    }
    if (c == '\\') {
      if (i + 1 < pattern.size()) out.push_back(pattern[i + 1]);
      i += 2;
      continue;
    }
    int n = 0;
    if (c == '%') {
      if (i + 1 >= pattern.size()) break;
      c = pattern[++i];
      n = 1;
    } else {
      n = RunLength(pattern, i);
    }
    switch (c) {
      case 'd':
        AppendNumber(out, dayCount, n > 8 ? 8 : n);
        break;
      case 'h':
        AppendNumber(out, h, n >= 2 ? 2 : 1);
        break;
      case 'm':
        AppendNumber(out, m, n >= 2 ? 2 : 1);
        break;
      case 's':
        AppendNumber(out, s, n >= 2 ? 2 : 1);
        break;
      case 'f':
      case 'F':
        AppendFraction(out, micros, n > 7 ? 7 : n, c == 'F');
        break;
      default:
        // Colons and spaces reach this branch, so they print with or without a backslash; a
        // literal d, h, m, s or f needs one.
        out.append(static_cast<std::size_t>(n), c);
        break;
    }
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// The comma after the weekday separates the two forms with a zone from the one without. The result
// is in UTC, and a text with anything left over, or a weekday that does not fit its date, is
// refused.
std::optional<sys_seconds> ParseHttpDate(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  Reader r(text);
  const std::string_view dayWord = r.Word();
  int weekdayIndex = -1;
  for (std::size_t k = 0; k < kDayNames.size(); ++k)
    if (EqualsIgnoreCase(dayWord, kDayNames[k]) || EqualsIgnoreCase(dayWord, kDayNames[k].substr(0, 3)))
      weekdayIndex = static_cast<int>(k);
  // An unknown or missing day word ends the reading here, so the index is valid at the comparison
  // further down.
  if (weekdayIndex < 0) return std::nullopt;
  std::optional<int> d, mo, y, hh, mi, ss;
  int zoneMinutes = 0;
  auto readTime = [&]() {
    hh = r.Number(1, 2);
    if (!hh || !r.Take(':')) return false;
    mi = r.Number(2, 2);
    if (!mi || !r.Take(':')) return false;
    ss = r.Number(2, 2);
    return ss.has_value();
  };
  auto readMonth = [&]() {
    // Matches the three-letter form alone: "March" would leave "ch", which then fails as a
    // separator.
    auto m = r.Name(kMonthNames, true);
    if (m) mo = *m + 1;
    return m.has_value();
  };
  if (r.Take(',')) {
    // "Sat, 07 Mar 2026 11:05:09 GMT" or "Saturday, 07-Mar-26 11:05:09 GMT".
    r.SkipSpaces();
    d = r.Number(1, 2);
    if (!d) return std::nullopt;
    // The first separator settles the second: after a dash another dash must follow the month,
    // after spaces at least one space.
    const bool dashed = r.Take('-');
    if (!dashed && r.SkipSpaces() == 0) return std::nullopt;
    if (!readMonth()) return std::nullopt;
    if (dashed ? !r.Take('-') : r.SkipSpaces() == 0) return std::nullopt;
    y = r.Number(2, 4);
    if (!y) return std::nullopt;
    // Tests the value, not the digit count, so "26" and "0026" both become 2026.
    if (*y < 100) y = TwoDigitYear(*y);
    if (r.SkipSpaces() == 0 || !readTime() || r.SkipSpaces() == 0) return std::nullopt;
    if (r.Peek() == '+' || r.Peek() == '-') {
      const int sign = r.Peek() == '-' ? -1 : 1;
      r.Take(r.Peek());
      auto hhmm = r.Number(4, 4);
      if (!hhmm || *hhmm / 100 > 23 || *hhmm % 100 > 59) return std::nullopt;
      // The four digits are read as one number: "+0700" is 700, so 7 * 60 + 0 = 420 minutes, and
      // "-0330" is -(3 * 60 + 30) = -210.
      zoneMinutes = sign * (*hhmm / 100 * 60 + *hhmm % 100);
    } else {
      const std::string_view zone = r.Word();
      if (!EqualsIgnoreCase(zone, "GMT") && !EqualsIgnoreCase(zone, "UTC") && !EqualsIgnoreCase(zone, "UT") &&
          !EqualsIgnoreCase(zone, "Z"))
        return std::nullopt;
    }
  } else {
    // "Sat Mar  7 11:05:09 2026": no zone, always GMT.
    if (r.SkipSpaces() == 0 || !readMonth() || r.SkipSpaces() == 0) return std::nullopt;
    d = r.Number(1, 2);
    if (!d || r.SkipSpaces() == 0 || !readTime() || r.SkipSpaces() == 0) return std::nullopt;
    y = r.Number(4, 4);
    if (!y) return std::nullopt;
  }
  r.SkipSpaces();
  if (!r.AtEnd()) return std::nullopt;
  // Second 60 is let through for leap seconds and folded to 59 below, so the result stays within
  // its minute.
  if (!ValidDate(*y, *mo, *d) || *hh > 23 || *mi > 59 || *ss > 60) return std::nullopt;
  const sys_days date{year{*y} / month{static_cast<unsigned>(*mo)} / day{static_cast<unsigned>(*d)}};
  if (static_cast<int>(weekday{date}.c_encoding()) != weekdayIndex) return std::nullopt;
  // A leap second reads as the last second of its minute.
  const int second = *ss == 60 ? 59 : *ss;
  // The zone is subtracted because the text holds local time: 18:05:09 +0700 is 11:05:09 UTC.
  return sys_seconds{date} + hours(*hh) + minutes(*mi) + seconds(second) - minutes(zoneMinutes);
}

std::optional<int> ParseUtcOffsetMinutes(std::string_view text) {
  // Just the form FormatUtcOffsetMinutes writes is accepted, sign and leading zeros included:
  // "+7:00" and "0700" are refused.
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return std::nullopt;
  for (std::size_t k : {1u, 2u, 4u, 5u})
    if (!IsDigit(text[k])) return std::nullopt;
  const int h = (text[1] - '0') * 10 + (text[2] - '0');
  const int m = (text[4] - '0') * 10 + (text[5] - '0');
  if (h > 23 || m > 59) return std::nullopt;
  // The sign covers hours and minutes together: "-03:30" gives -210, not -150.
  return (text[0] == '-' ? -1 : 1) * (h * 60 + m);
}

std::string FormatUtcOffsetMinutes(int minutes) {
  // The sign comes from the total, since the hours alone would lose it: -30 has 0 hours and must
  // give "-00:30". Zero gives "+00:00".
  std::string out(1, minutes < 0 ? '-' : '+');
  const int a = std::abs(minutes);
  AppendNumber(out, a / 60, 2);
  out.push_back(':');
  AppendNumber(out, a % 60, 2);
  return out;
}

}  // namespace timetext
