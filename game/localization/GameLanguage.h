#pragma once
// Language tables: every player-facing word comes from the table of the
// current language (the progress store's "Language"), looked up by key.
//
// A table is the text resource "Language/<name in lower case>" (for example
// content/Language/german.txt), or "Language/<name>" when that is missing.
// Its lines are "key|text": lines split at '\n', empty lines skipped, a line
// with no '|' or with an empty key or text skipped, further '|' parts
// ignored, the two characters "\n" in a text turned into a line break, and
// nothing trimmed. Keys are matched without regard to letter case; when a key
// appears twice the first one wins.
//
// The table of the current language is loaded on first use and kept until
// Reset() (a language switch). Main thread only.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class GameLanguage {
 public:
  GameLanguage() = delete;

  // The five languages, in the order the settings button cycles through them.
  static constexpr std::array<const char*, 5> kLanguages{"English", "Spanish", "Russian", "German",
                                                         "Indonesian"};
  static constexpr const char* kFolder = "Language/";
  static constexpr const char* kFallback = "English";

  struct GameText {
    std::string font;  // always empty
    std::string name;  // the key
    std::string text;
  };

  class GameTexts {
   public:
    std::vector<GameText> values;  // in file order
    std::string defaultFont;       // not used

    // The text of `name` (any letter case); "" for an empty key, and "" with
    // the error line "Error text at nameID=<key>" when the table lacks it.
    std::string getText(std::string_view name) const;
    // Whether the table has `name` (any letter case); no log line.
    bool Has(std::string_view name) const;
    void Add(std::string name, std::string text);

   private:
    std::unordered_map<std::string, std::size_t> index_;  // lower-case key -> first entry
  };

  // Lines of a table that the parser skipped (the content checker reports them).
  struct Skipped {
    int line = 0;  // 1-based
    std::string reason;
  };
  static GameTexts ParseTable(std::string_view text, std::vector<Skipped>* skipped = nullptr);

  // The loaded table of the current language; loads it on first use.
  static const GameTexts& gameTexts();
  // The table of `language`; a missing or empty one gives the English table
  // with an error line (an empty table when even that is missing).
  static GameTexts loadLanguage(std::string_view language);
  // The raw table of one language, without the fallback: nullopt when the
  // resource is missing or empty.
  static std::optional<GameTexts> LoadTableOnly(std::string_view language,
                                                std::vector<Skipped>* skipped = nullptr);
  // Look-up in the current table.
  static std::string getText(std::string_view nameID);

  // The current language: the progress store's "Language" ("English" when absent).
  static std::string CurrentLanguage();
  // Drops the loaded table; the next look-up loads the current language's.
  static void Reset();
  // Position of a language in the cycle, or -1.
  static int IndexOf(std::string_view language);

 private:
  static std::optional<GameTexts>& Loaded();
};
