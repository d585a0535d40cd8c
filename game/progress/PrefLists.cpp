/*
 * Converts lists to and from a single text with "-" between the elements. The integer pair checks
 * its elements in both directions and drops, with a warning, what would not survive the trip. The
 * text pair passes its pieces through unchecked, so an element that itself holds "-" comes back as
 * several.
 */
#include "game/progress/PrefLists.h"

#include <charconv>

#include "engine/core/Log.h"

namespace {

constexpr char kSeparator = '-';

bool IsDecimal(std::string_view piece, int& out) {
  if (piece.empty()) return false;
  for (char c : piece)
    if (c < '0' || c > '9') return false;
  // Digits alone don't prove that the number fits: "2147483648" gets past the loop, and from_chars
  // reports it as out of range.
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), out);
  return ec == std::errc() && end == piece.data() + piece.size();
}

}  // namespace

std::string PrefLists::JoinInts(std::span<const int> list, std::string_view key) {
  std::string text;
  bool first = true;
  for (int value : list) {
    if (value < 0) {
      engine::Log::Warning(engine::Cat("Func: ", key, ": left out ", value,
                                       " from the stored list; negative numbers cannot be stored"));
      continue;
    }
    if (!first) text += kSeparator;
    text += std::to_string(value);
    // Cleared only once a number is written, so [-1, 4, 7] gives "4-7" with no leading separator.
    first = false;
  }
  return text;
}

std::vector<int> PrefLists::SplitInts(std::string_view text, std::string_view key) {
  std::vector<int> list;
  // Without this the loop would see one empty piece and warn about a list that is merely empty.
  if (text.empty()) return list;
  size_t start = 0;
  while (true) {
    size_t end = text.find(kSeparator, start);
    std::string_view piece =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    int value = 0;
    if (IsDecimal(piece, value))
      list.push_back(value);
    else
      engine::Log::Warning(engine::Cat("Func: ", key, ": skipped '", piece, "' of the stored list '", text,
                                       "'; it is not a decimal whole number"));
    if (end == std::string_view::npos) break;
    // May equal the text's length, which substr accepts: "4-" ends with an empty piece.
    start = end + 1;
  }
  return list;
}

std::string PrefLists::JoinTexts(std::span<const std::string> list) {
  std::string text;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text += kSeparator;
    text += list[i];
  }
  return text;
}

std::vector<std::string> PrefLists::SplitTexts(std::string_view text) {
  std::vector<std::string> list;
  size_t start = 0;
  while (true) {
    size_t end = text.find(kSeparator, start);
    if (end == std::string_view::npos) {
      list.emplace_back(text.substr(start));
      return list;
    }
    list.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}
