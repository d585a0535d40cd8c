/*
 * Finds the user's language from environment variables and returns its English name. Name hands
 * std::getenv to FromEnvironment, which settles which variable counts, and FromLocale cuts the
 * language code out of that text and looks it up in a fixed table. No state is kept between calls,
 * so a changed environment shows at the next call.
 */
#include "game/progress/DeviceLanguage.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace {

// Two-letter codes (and the old codes some systems still report) to names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 47> kLanguages{{
    {"af", "Afrikaans"},     {"ar", "Arabic"},     {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},    {"zh", "Chinese"},       {"cs", "Czech"},
    {"da", "Danish"},        {"nl", "Dutch"},      {"en", "English"},       {"et", "Estonian"},
    {"fo", "Faroese"},       {"fi", "Finnish"},    {"fr", "French"},        {"de", "German"},
    {"el", "Greek"},         {"he", "Hebrew"},     {"iw", "Hebrew"},        {"hu", "Hungarian"},
    {"is", "Icelandic"},     {"id", "Indonesian"}, {"in", "Indonesian"},    {"it", "Italian"},
    {"ja", "Japanese"},      {"ko", "Korean"},     {"lv", "Latvian"},       {"lt", "Lithuanian"},
    {"nb", "Norwegian"},     {"nn", "Norwegian"},  {"no", "Norwegian"},     {"pl", "Polish"},
    {"pt", "Portuguese"},    {"ro", "Romanian"},   {"ru", "Russian"},       {"sr", "SerboCroatian"},
    {"hr", "SerboCroatian"}, {"sk", "Slovak"},     {"sl", "Slovenian"},     {"es", "Spanish"},
    {"sv", "Swedish"},       {"th", "Thai"},       {"tr", "Turkish"},       {"uk", "Ukrainian"},
    {"vi", "Vietnamese"},    {"hi", "Hindi"},      {"bs", "SerboCroatian"},
}};

// Changes ASCII letters only, so the result does not depend on the C locale in force.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The encoding is cut off first, so "C.UTF-8" counts as plain just like "C". An empty text,
// meaning no variable was set, counts as plain too.
bool IsPlainLocale(std::string_view locale) {
  std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  return base.empty() || base == "C" || base == "POSIX";
}

// A variable set to an empty text is passed over like an unset one. The returned view points into
// the memory getEnv gave, so it must be used while that lasts.
std::string_view FirstSet(const std::function<const char*(const char*)>& getEnv,
                          std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (const char* value = getEnv(name); value && *value) return value;
  return {};
}

}  // namespace

std::string DeviceLanguage::FromLocale(std::string_view locale) {
  if (IsPlainLocale(locale)) return kUnknown;
  std::string code;
  // "pt_BR.UTF-8" is cut at the underscore to "pt" and gives "Portuguese"; cutting at the dash
  // lets "pt-BR" work as well.
  for (char c : locale.substr(0, locale.find_first_of("_.@-"))) code += Lower(c);
  for (const auto& [iso, name] : kLanguages)
    if (iso == code) return std::string(name);
  return kUnknown;
}

std::string DeviceLanguage::FromEnvironment(const std::function<const char*(const char*)>& getEnv) {
  // The override is tried as a language name, then as "Unknown", and last as a locale code.
  // "german" returns the table's spelling, "German", which callers can compare exactly.
  if (std::string_view forced = FirstSet(getEnv, {kOverrideVariable}); !forced.empty()) {
    for (const auto& entry : kLanguages)
      if (EqualsIgnoreCase(forced, entry.second)) return std::string(entry.second);
    if (EqualsIgnoreCase(forced, kUnknown)) return kUnknown;
    return FromLocale(forced);
  }
  std::string_view locale = FirstSet(getEnv, {"LC_ALL", "LC_MESSAGES", "LANG"});
  if (!IsPlainLocale(locale)) {
    std::string_view preferred = FirstSet(getEnv, {"LANGUAGE"});
    // A list such as "de:en"; empty entries are skipped.
    while (!preferred.empty()) {
      std::string_view first = preferred.substr(0, preferred.find(':'));
      if (!first.empty()) return FromLocale(first);
      // An empty first entry means the text starts with a colon, so dropping one character moves
      // to the next entry: ":de:en" becomes "de:en". The first entry that is not empty decides,
      // even when its code is not in the table.
      preferred.remove_prefix(1);
    }
  }
  return FromLocale(locale);
}

std::string DeviceLanguage::Name() {
  return FromEnvironment([](const char* name) { return std::getenv(name); });
}
