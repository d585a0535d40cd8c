#pragma once
// How the progress store keeps lists in one text value: the elements joined
// by "-", nothing before the first or after the last ([1, 4, 7] is "1-4-7").
// Integer lists parse each piece as a decimal number; text lists keep the
// pieces as they are. Order and repeats are kept.
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct PrefLists {
  PrefLists() = delete;

  // [] gives "". A negative element would read back as a different list
  // ("-" is the separator), so it is left out with a warning naming `key`.
  static std::string JoinInts(std::span<const int> list, std::string_view key);
  // "" gives []. A piece that is not a decimal whole number that fits an int
  // (empty, a letter, a sign, too large) is skipped with a warning naming
  // `key`; the other pieces are kept in order.
  static std::vector<int> SplitInts(std::string_view text, std::string_view key);

  // [] and [""] both give "".
  static std::string JoinTexts(std::span<const std::string> list);
  // Always at least one element: "" gives [""], "-Coin" gives ["", "Coin"].
  static std::vector<std::string> SplitTexts(std::string_view text);
};
