/*
 * Checks the language tables against the keys that content and code use, and against each other.
 * The static initializer at the end adds the check to the content checks. CheckLanguageTables
 * loads each table without the English fallback, so that a missing one shows up, then gathers the
 * used keys from the JSON files and the code's list and compares. Problems are logged and counted
 * rather than ending the run, so one pass reports them together.
 */
#include "game/localization/LanguageCheck.h"

#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "game/core/CheckContent.h"
#include "game/localization/GameLanguage.h"
#include "game/localization/TextKeys.h"

namespace {

// Must fold letters as GameLanguage does, or the duplicate test below would disagree with the real
// look-up.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Walks the tree depth first, testing an object before its children, so a label nested at any
// depth is found. emplace leaves a key that is already recorded with its earlier file.
void CollectKeys(const engine::Json& node, const std::string& file, std::map<std::string, std::string>& out) {
  if (node.is_object()) {
    auto type = node.find("type");
    auto key = node.find("textID");
    if (type != node.end() && type->is_string() && *type == "UITextLanguageUpdate" && key != node.end() &&
        key->is_string() && !key->get<std::string>().empty())
      out.emplace(key->get<std::string>(), file);
    for (const auto& [name, child] : node.items()) CollectKeys(child, file, out);
  } else if (node.is_array()) {
    for (const auto& child : node) CollectKeys(child, file, out);
  }
}

}  // namespace

std::map<std::string, std::string> ContentTextKeys() {
  std::map<std::string, std::string> keys;
  for (const auto& root : engine::paths::ContentRoots()) {
    std::error_code ec;
    // With an error code, a root that cannot be opened ends its own loop instead of throwing, and
    // the next root is still read.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file() || it->path().extension() != ".json") continue;
      auto text = engine::resources::ReadFile(it->path().string());
      if (!text) continue;
      // Parsing runs with exceptions off: malformed JSON comes back as a discarded value and adds
      // no keys.
      auto json = engine::Json::parse(*text, nullptr, false);
      if (!json.is_discarded())
        CollectKeys(json, std::filesystem::relative(it->path(), root, ec).string(), keys);
    }
  }
  return keys;
}

int CheckLanguageTables() {
  int problems = 0;
  auto error = [&](const std::string& text) {
    ++problems;
    engine::Log::Error(text);
  };

  struct Table {
    std::string language;
    GameLanguage::GameTexts texts;
  };
  std::vector<Table> tables;
  for (const char* language : GameLanguage::kLanguages) {
    const std::string file = GameLanguage::kFolder + Lower(language);
    std::vector<GameLanguage::Skipped> skipped;
    auto texts = GameLanguage::LoadTableOnly(language, &skipped);
    if (!texts) {
      error(engine::Cat("Language table ", file, " is missing or empty"));
      // A missing table stays out of the comparisons below, so it is reported once and not again
      // for each key.
      continue;
    }
    for (const auto& s : skipped) error(engine::Cat(file, ": line ", s.line, " is skipped: ", s.reason));
    std::set<std::string> seen;
    for (const auto& entry : texts->values) {
      // A table's values hold repeated entries that its index leaves out, so they can be found
      // here. "Start" and "start" count as the same key.
      if (!seen.insert(Lower(entry.name)).second)
        error(engine::Cat(file, ": key '", entry.name, "' appears more than once (the first one is used)"));
      // The parser splits at '\n' alone, so a file saved with CRLF line ends leaves a '\r' on the
      // last part of each line.
      if (!entry.text.empty() && entry.text.back() == '\r')
        error(engine::Cat(file, ": the text of '", entry.name, "' ends with a carriage return"));
    }
    tables.push_back({language, std::move(*texts)});
  }

  // Keys the game asks for: from content and from code.
  std::map<std::string, std::string> used = ContentTextKeys();
  // A key that content uses too keeps its content file as the place named in the error.
  for (std::string_view key : textkeys::CodeKeys()) used.emplace(std::string(key), "the code");
  for (const auto& table : tables)
    for (const auto& [key, where] : used)
      if (!table.texts.Has(key))
        error(engine::Cat("Language table ", GameLanguage::kFolder, Lower(table.language), " has no key '",
                          key, "' (used by ", where, ")"));

  // Every table has the keys of every other table.
  for (const auto& table : tables)
    for (const auto& entry : table.texts.values)
      for (const auto& other : tables)
        if (&other != &table && !other.texts.Has(entry.name))
          error(engine::Cat("Language table ", GameLanguage::kFolder, Lower(table.language), " has key '",
                            entry.name, "' that ", GameLanguage::kFolder, Lower(other.language), " lacks"));
  return problems;
}

namespace {
// The variable exists only so that its initializer runs at program start; nothing reads it.
[[maybe_unused]] const bool kLanguageCheckAdded = [] {
  ContentChecks().push_back([](engine::World&) { CheckLanguageTables(); });
  return true;
}();
}  // namespace
