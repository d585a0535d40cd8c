// Records read and written through one description: what is written reads
// back equal, in the description's field order, and a stored text that is
// damaged in any way fails the read with a line instead of half a record.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/RecordCodec.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
namespace records = engine::records;

// Runs the codec on small records whose static Describe names each field and its member pointer.
// That one listing drives both writing and reading, so a member left out of it is in neither.
// SampleSheet supplies a filled record; the tests turn it into text and back, or feed hand-written
// text and check the result, the value left behind and the lines LogCapture collected.
enum class RecordKind { A = 0, B = 1 };

struct RecordPrize {
  int id = 0;
  RecordKind kind = RecordKind::A;
  std::string name;
  // T is whatever visitor the codec passes in. Field calls chain, and their order is the order of
  // the written text.
  template <typename T>
  static void Describe(T& t) {
    t.Field("id", &RecordPrize::id).Field("kind", &RecordPrize::kind).Field("name", &RecordPrize::name);
  }
  bool operator==(const RecordPrize&) const = default;
};

struct RecordTally {
  int count = 0;
  bool done = false;
  template <typename T>
  static void Describe(T& t) {
    t.Field("count", &RecordTally::count).Field("done", &RecordTally::done);
  }
  bool operator==(const RecordTally&) const = default;
};

// Fields deliberately not in alphabetical order.
struct RecordSheet {
  // First here but last by alphabet, so a writer that sorted its keys would fail the exact text
  // comparison below.
  int zeta = 0;
  // Written as null when empty, and the one field here whose absence from the text is accepted.
  std::optional<std::string> note;
  std::vector<int> tiers;
  std::vector<RecordPrize> prizes;
  std::map<std::string, RecordTally> tallies;
  float scale = 1;
  template <typename T>
  static void Describe(T& t) {
    t.Field("zeta", &RecordSheet::zeta)
        .Field("note", &RecordSheet::note)
        .Field("tiers", &RecordSheet::tiers)
        .Field("prizes", &RecordSheet::prizes)
        .Field("tallies", &RecordSheet::tallies)
        .Field("scale", &RecordSheet::scale);
  }
  // Compares every member, so a newly added field joins the round-trip checks without further
  // work.
  bool operator==(const RecordSheet&) const = default;
};

RecordSheet SampleSheet() {
  RecordSheet s;
  s.zeta = -7;
  s.tiers = {10, 50, 100};
  s.prizes = {{3, RecordKind::B, "Saw"}, {4, RecordKind::A, ""}};
  // The map orders its keys as strings, and '-' sorts before '1', so "-2" comes before "12" in the
  // expected text.
  s.tallies = {{"-2", {5, true}}, {"12", {0, false}}};
  // 0.5 is exact in binary, so it prints briefly and compares equal after the round trip.
  s.scale = 0.5f;
  return s;
}

}  // namespace

// The bounds 0 and 1 are the values of A and B; a new enumerator needs them moved along.
TW_ENUM_RANGE(RecordKind, 0, 1);

TEST(RecordCodec, WritesFieldsInTheirOrderAndReadsThemBack) {
  RecordSheet s = SampleSheet();
  const std::string text = records::ToText(s);
  EXPECT_EQ(text, R"({"zeta":-7,"note":null,"tiers":[10,50,100],"prizes":[{"id":3,"kind":1,"name":"Saw"},)"
                  R"({"id":4,"kind":0,"name":""}],"tallies":{"-2":{"count":5,"done":true},)"
                  R"("12":{"count":0,"done":false}},"scale":0.5})");
  RecordSheet back;
  LogCapture log;
  ASSERT_TRUE(records::FromText(text, back, "sheet"));
  EXPECT_EQ(back, s);
  EXPECT_TRUE(log.Lines().empty());

  // Quotes inside the text must be escaped on writing, or the string would end early when read
  // back.
  s.note = "hello \"quoted\"";
  ASSERT_TRUE(records::FromText(records::ToText(s), back, "sheet"));
  EXPECT_EQ(back.note, s.note);
}

TEST(RecordCodec, AnOptionalFieldMayBeAbsent) {
  RecordSheet back;
  // An old value is set first to show that an absent optional is cleared, not left as it was.
  back.note = "old";
  ASSERT_TRUE(records::FromText(R"({"zeta":1,"tiers":[],"prizes":[],"tallies":{},"scale":2})", back, "s"));
  EXPECT_FALSE(back.note.has_value());
  EXPECT_EQ(back.zeta, 1);
}

TEST(RecordCodec, DamagedTextFailsWithALineAndLeavesTheValue) {
  struct Case {
    const char* what;
    const char* text;
    const char* line;  // part of the error line
  };
  const Case cases[] = {
      {"not JSON", "{\"zeta\":1,", "sheet"},
      {"not an object", "[1,2]", "expected an object"},
      {"a missing field", R"({"zeta":1,"tiers":[],"prizes":[],"tallies":{}})", "$.scale: missing"},
      {"a wrong type", R"({"zeta":"1","tiers":[],"prizes":[],"tallies":{},"scale":1})", "$.zeta"},
      {"a fraction for an integer", R"({"zeta":1.5,"tiers":[],"prizes":[],"tallies":{},"scale":1})",
       "$.zeta"},
      {"a bad list element", R"({"zeta":1,"tiers":[1,"x"],"prizes":[],"tallies":{},"scale":1})",
       "$.tiers[1]"},
      {"a nested record without a field",
       R"({"zeta":1,"tiers":[],"prizes":[{"id":1,"kind":0}],"tallies":{},"scale":1})",
       "$.prizes[0].name: missing"},
      {"a map value of the wrong type", R"({"zeta":1,"tiers":[],"prizes":[],"tallies":{"3":5},"scale":1})",
       "$.tallies.3"},
      {"null for a required field", R"({"zeta":null,"tiers":[],"prizes":[],"tallies":{},"scale":1})",
       "$.zeta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from a filled record, because a partial write into a default one could go unnoticed.
    // In the list case, zeta and tiers[0] are good before tiers[1] fails, yet neither may reach
    // the value.
    RecordSheet value = SampleSheet();
    LogCapture log;
    EXPECT_FALSE(records::FromText(c.text, value, "sheet"));
    EXPECT_EQ(value, SampleSheet()) << "a failed read changed the value";
    EXPECT_GE(log.Count(LogLevel::Error), 1);
    // The expected fragments spell the path from the root: $.prizes[0].name is the name of the
    // first prize.
    EXPECT_TRUE(log.Has(LogLevel::Error, c.line)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
  }
}

TEST(RecordCodec, AnUnknownFieldIsSkippedWithAWarning) {
  RecordTally t;
  LogCapture log;
  ASSERT_TRUE(records::FromText(R"({"count":3,"done":true,"extra":[1]})", t, "tally"));
  // Both known fields arrive although an unknown one, here holding a list, stands beside them.
  EXPECT_EQ(t, (RecordTally{3, true}));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "$.extra: unknown field"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
