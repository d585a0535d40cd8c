/*
 * Turns "key|text" resources into look-up tables and keeps one of them, the current language's, in
 * a function-local static. A look-up goes from the static getText to gameTexts, which on first use
 * runs loadLanguage, LoadTableOnly and ParseTable in turn, and then to that table's index. Code
 * that switches the language must call Reset, because a loaded table is not compared with the
 * current language again. Loading falls back to English and then to an empty table, so a look-up
 * has a table to read even when no resource loads.
 */
#include "game/localization/GameLanguage.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Resources.h"
#include "game/progress/Func.h"

namespace {

// Folds only the ASCII letters; the bytes of other UTF-8 letters pass unchanged, so a key with
// such letters matches only in the same case.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ExpandLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs a character after the backslash, so a backslash that ends the text is copied as it is.
    // The extra ++i below steps over the 'n', which would otherwise be copied after the line
    // break.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- GameTexts

void GameLanguage::GameTexts::Add(std::string name, std::string text) {
  // The size before the push is the position the new entry takes, so this line must stay ahead of
  // push_back. A repeated key still goes into values, where the content check can find it.
  index_.emplace(Lower(name), values.size());  // keeps the first entry of a key
  values.push_back(GameText{"", std::move(name), std::move(text)});
}

bool GameLanguage::GameTexts::Has(std::string_view name) const {
  return !name.empty() && index_.count(Lower(name)) > 0;
}

std::string GameLanguage::GameTexts::getText(std::string_view name) const {
  if (name.empty()) return "";
  auto it = index_.find(Lower(name));
  if (it == index_.end()) {
    engine::Log::Error(engine::Cat("Error text at nameID=", name));
    return "";
  }
  return values[it->second].text;
}

// ---------------------------------------------------------------- parsing and loading

GameLanguage::GameTexts GameLanguage::ParseTable(std::string_view text, std::vector<Skipped>* skipped) {
  GameTexts table;
  int lineNumber = 0;
  std::size_t start = 0;
  // `<=` allows one last pass when the text ends with a line break: for "a|b\n" (size 4) the first
  // pass sets start to 4, and the second finds an empty line with end at 4 and leaves the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    ++lineNumber;
    start = end + 1;
    if (line.empty()) {
      if (end == text.size()) break;
      continue;
    }
    auto skip = [&](const char* reason) {
      if (skipped) skipped->push_back({lineNumber, reason});
    };
    std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) {
      skip("no '|' between key and text");
    } else {
      std::string_view key = line.substr(0, bar);
      std::string_view rest = line.substr(bar + 1);
      // Without a second '|' the find gives npos and substr takes the whole rest; "Start|Go|x"
      // gives the key "Start" and the value "Go".
      std::string_view value = rest.substr(0, rest.find('|'));
      if (key.empty())
        skip("empty key");
      else if (value.empty())
        skip("empty text");
      else
        table.Add(std::string(key), ExpandLineBreaks(value));
    }
    if (end == text.size()) break;
  }
  return table;
}

std::optional<GameLanguage::GameTexts> GameLanguage::LoadTableOnly(std::string_view language,
                                                                   std::vector<Skipped>* skipped) {
  std::optional<std::string> text = engine::resources::LoadText(kFolder + Lower(language));
  if (!text) text = engine::resources::LoadText(kFolder + std::string(language));
  if (!text || text->empty()) return std::nullopt;
  GameTexts table = ParseTable(*text, skipped);
  // A file whose lines were all skipped counts as missing too, so loadLanguage goes on to the
  // fallback.
  if (table.values.empty()) return std::nullopt;
  return table;
}

GameLanguage::GameTexts GameLanguage::loadLanguage(std::string_view language) {
  if (auto table = LoadTableOnly(language)) return std::move(*table);
  // When the fallback itself was asked for, a second try would only read the same resource again.
  if (language != kFallback) {
    engine::Log::Error(engine::Cat("Language table '", kFolder, Lower(language),
                                   "' is missing or empty; using English instead"));
    if (auto english = LoadTableOnly(kFallback)) return std::move(*english);
  }
  engine::Log::Error(engine::Cat("Language table '", kFolder, Lower(kFallback),
                                 "' is missing or empty; every label will be blank"));
  return {};
}

// ---------------------------------------------------------------- the current table

std::optional<GameLanguage::GameTexts>& GameLanguage::Loaded() {
  static std::optional<GameTexts> loaded;
  return loaded;
}

std::string GameLanguage::CurrentLanguage() {
  if (Func::_instance) return Func::_instance->Language();
  return engine::Prefs().GetString("Language", "English");
}

// The reference points into the static table and is no longer valid after Reset, so it must not be
// kept across a language switch.
const GameLanguage::GameTexts& GameLanguage::gameTexts() {
  auto& loaded = Loaded();
  if (!loaded) loaded = loadLanguage(CurrentLanguage());
  return *loaded;
}

std::string GameLanguage::getText(std::string_view nameID) {
  if (nameID.empty()) return "";
  return gameTexts().getText(nameID);
}

void GameLanguage::Reset() { Loaded().reset(); }

int GameLanguage::IndexOf(std::string_view language) {
  for (std::size_t i = 0; i < kLanguages.size(); ++i)
    if (language == kLanguages[i]) return static_cast<int>(i);
  return -1;
}
