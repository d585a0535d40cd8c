// The "-"-joined list encodings at their edges.
#include "game/progress/PrefLists.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

using engine::LogCapture;
using engine::LogLevel;
using Ints = std::vector<int>;
using Texts = std::vector<std::string>;

TEST(PrefLists, IntegerListsRoundTrip) {
  // An empty integer list and the empty text stand for each other, unlike in text lists.
  // 2147483647 is the largest 32-bit int, so the top of the range must survive both ways.
  struct Case {
    Ints list;
    const char* text;
  } cases[] = {
      {{}, ""}, {{0}, "0"}, {{1, 4, 7}, "1-4-7"}, {{3, 3, 3}, "3-3-3"}, {{2147483647, 10}, "2147483647-10"},
  };
  LogCapture log;
  for (const auto& c : cases) {
    EXPECT_EQ(PrefLists::JoinInts(c.list, "K"), c.text);
    EXPECT_EQ(PrefLists::SplitInts(c.text, "K"), c.list) << c.text;
  }
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST(PrefLists, BadPiecesAreSkippedWithAWarning) {
  // The dash is never read as a sign: "-1" is an empty piece and then 1, and "-" alone is two
  // empty pieces. A leading plus or space spoils a piece, and a number too big for int is skipped,
  // not clamped.
  struct Case {
    const char* text;
    Ints list;
    int warnings;
  } cases[] = {
      {"1-", {1}, 1},   {"-1", {1}, 1},    {"1--2", {1, 2}, 1},       {"a-2", {2}, 1}, {" 1-2", {2}, 1},
      {"+3-4", {4}, 1}, {"1.5-2", {2}, 1}, {"99999999999-5", {5}, 1}, {"x", {}, 1},    {"-", {}, 2},
  };
  for (const auto& c : cases) {
    // A new capture per case keeps the warning counts apart.
    LogCapture log;
    EXPECT_EQ(PrefLists::SplitInts(c.text, "MapUnLock"), c.list) << c.text;
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings) << c.text;
    EXPECT_TRUE(log.Has(LogLevel::Warning, "MapUnLock")) << c.text;
  }
}

// "-" is the separator, so a negative number would come back as another list.
TEST(PrefLists, NegativeNumbersAreLeftOutOfAWrite) {
  LogCapture log;
  // Written out, the list would be "1--2-3", which reads back as 1, 2, 3.
  EXPECT_EQ(PrefLists::JoinInts(Ints{1, -2, 3}, "PropUnLock"), "1-3");
  EXPECT_TRUE(log.Has(LogLevel::Warning, "PropUnLock"));
}

TEST(PrefLists, TextListsKeepEmptyPieces) {
  struct Case {
    Texts list;
    const char* text;
  } cases[] = {
      {{""}, ""},
      {{"", "Coin", "Map"}, "-Coin-Map"},
      {{"Coin", ""}, "Coin-"},
      {{"a", "", "b"}, "a--b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrefLists::JoinTexts(c.list), c.text);
    EXPECT_EQ(PrefLists::SplitTexts(c.text), c.list) << c.text;
  }
  // Kept out of the table because it does not round-trip: "" splits back into one empty piece.
  EXPECT_EQ(PrefLists::JoinTexts(Texts{}), "");
}
