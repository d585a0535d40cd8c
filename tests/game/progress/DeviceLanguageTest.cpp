// The device's system language from the locale variables.
#include "game/progress/DeviceLanguage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// Checks the two steps that turn locale settings into a language name. FromLocale reads a single
// locale text: upper or lower case makes no difference, and the region, encoding and modifier are
// ignored, so "DE_at" gives German. FromEnvironment decides which variable counts and reads it
// through a function passed in, so the tests supply a map and leave the real environment alone.
TEST(DeviceLanguage, LocaleCodesNameTheirLanguage) {
  struct Case {
    const char* locale;
    const char* name;
  } cases[] = {
      {"de_DE.UTF-8", "German"},   {"de", "German"},        {"DE_at", "German"},
      {"fr_FR@euro", "French"},    {"in_ID", "Indonesian"}, {"id", "Indonesian"},
      {"ru_RU.KOI8-R", "Russian"}, {"es-419", "Spanish"},   {"pt_BR", "Portuguese"},
      {"zh_TW.UTF-8", "Chinese"},  {"en_GB", "English"},    {"C", "Unknown"},
      {"C.UTF-8", "Unknown"},      {"POSIX", "Unknown"},    {"", "Unknown"},
      {"xx_YY", "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(DeviceLanguage::FromLocale(c.locale), c.name) << c.locale;
}

// LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty variable is passed over.
// TW_SYSTEM_LANGUAGE wins over LANG and takes a language name or a locale; its "C" gives "Unknown"
// without falling back to LANG.
TEST(DeviceLanguage, EnvironmentFollowsTheMessageLocaleOrder) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    const char* name;
  } cases[] = {
      {{}, "Unknown"},
      {{{"LANG", "ru_RU.UTF-8"}}, "Russian"},
      {{{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "es_ES"}}, "Spanish"},
      {{{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "es_ES"}, {"LC_ALL", "de_DE"}}, "German"},
      {{{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", ""}}, "Russian"},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "id:en"}}, "Indonesian"},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ":fr"}}, "French"},
      {{{"LANG", "C"}, {"LANGUAGE", "de"}}, "Unknown"},  // LANGUAGE counts only with a real locale
      {{{"LANG", "fr_FR"}, {"TW_SYSTEM_LANGUAGE", "german"}}, "German"},
      {{{"LANG", "fr_FR"}, {"TW_SYSTEM_LANGUAGE", "es_AR.UTF-8"}}, "Spanish"},
      {{{"LANG", "de_DE"}, {"TW_SYSTEM_LANGUAGE", "C"}}, "Unknown"},
      {{{"LANG", "de_DE"}, {"TW_SYSTEM_LANGUAGE", ""}}, "German"},
  };
  for (const auto& c : cases) {
    // An unset variable is returned as null, as getenv does, which keeps it distinct from one set
    // to empty text.
    auto getEnv = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    std::string shown;
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    EXPECT_EQ(DeviceLanguage::FromEnvironment(getEnv), c.name) << shown;
  }
}
