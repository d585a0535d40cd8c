#pragma once
// The language the device's user interface is set to, named in English
// ("German", "French", "Indonesian"; "Unknown" when none is set or the code
// is not one we know). On Linux it comes from the locale variables the way
// message catalogs pick it: LC_ALL, else LC_MESSAGES, else LANG; when that
// names a real locale (not C or POSIX) the first entry of LANGUAGE, if set,
// takes precedence.
//
// Override for tests and for trying another first-launch language:
//   TW_SYSTEM_LANGUAGE=German   or   TW_SYSTEM_LANGUAGE=de_DE.UTF-8
// (a language name in any letter case, or a locale code).
#include <functional>
#include <string>
#include <string_view>

struct DeviceLanguage {
  DeviceLanguage() = delete;

  static constexpr const char* kOverrideVariable = "TW_SYSTEM_LANGUAGE";
  static constexpr const char* kUnknown = "Unknown";

  // Reads the process environment.
  static std::string Name();
  // The same rules over any environment (getEnv returns null when unset).
  static std::string FromEnvironment(const std::function<const char*(const char*)>& getEnv);
  // "de_DE.UTF-8", "de", "pt_BR@euro" -> the language of the code.
  static std::string FromLocale(std::string_view locale);
};
