/*
 * Answers typed lookups of dotted keys from one merged JSON object shared by the whole process.
 * The first lookup loads the shipped file and patches the player's override onto it; later ones
 * reuse the result until Reload. The getters go through Lookup, which copies the value out under
 * the mutex, and then check the type on their own copy. A missing key gives the default silently,
 * a wrong type gives it with a warning.
 */
#include "engine/core/Settings.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"

namespace engine::settings {
namespace {

struct State {
  std::mutex mutex;
  bool loaded = false;
  Json values = Json::object();
};

State& GetState() {
  static State state;
  return state;
}

// Parses one settings file. The parser's own message quotes the text it read
// last, which may be a secret, so only the byte offset is logged.
std::optional<Json> ParseFile(const std::string& file) {
  auto text = resources::ReadFile(file);
  if (!text) {
    Log::Error(Cat("Settings: cannot read ", file, "; using the defaults"));
    return std::nullopt;
  }
  Json json;
  try {
    json = Json::parse(*text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const Json::parse_error& e) {
    Log::Error(Cat("Settings: ", file, " is not valid JSON (near byte ", e.byte, "); using the defaults"));
    return std::nullopt;
  }
  if (!json.is_object()) {
    Log::Error(Cat("Settings: ", file, " must hold a JSON object; using the defaults"));
    return std::nullopt;
  }
  return json;
}

// The caller must hold the mutex. Values start as an empty object, so an override still applies
// when the shipped file is missing or bad.
void LoadLocked(State& s) {
  s.values = Json::object();
  if (auto shipped = resources::Find(kShippedResource, {".json"})) {
    if (auto json = ParseFile(*shipped)) s.values = std::move(*json);
  } else {
    Log::Warning(
        Cat("Settings: ", kShippedResource, ".json not found in the content folder; using the defaults"));
  }
  // The override file is optional: most players never have one.
  std::string overridePath = paths::Join(paths::DataDir(), kOverrideFileName);
  std::error_code ec;
  if (std::filesystem::exists(overridePath, ec)) {
    // Shipped {"ads": {"a": 1, "b": 2}} patched with {"ads": {"b": 3}} becomes {"ads": {"a": 1,
    // "b": 3}}; an array is replaced whole.
    if (auto json = ParseFile(overridePath)) s.values.merge_patch(*json);
  }
  // Set even when a file was bad, so the error is logged once per load and not at each lookup.
  s.loaded = true;
}

// The value at a dotted key, or nullopt. Copies so the lock can be released.
std::optional<Json> Lookup(std::string_view key) {
  auto& s = GetState();
  std::lock_guard lock(s.mutex);
  if (!s.loaded) LoadLocked(s);
  const Json* node = &s.values;
  // For "cipher.passPhrase" the first pass finds "cipher" and cuts seven characters; the second
  // sees no dot and stops at "passPhrase". A path that runs through a non-object, such as an
  // array, counts as missing.
  while (true) {
    std::size_t dot = key.find('.');
    std::string part(key.substr(0, dot));
    if (!node->is_object()) return std::nullopt;
    auto it = node->find(part);
    if (it == node->end()) return std::nullopt;
    node = &*it;
    if (dot == std::string_view::npos) break;
    key.remove_prefix(dot + 1);
  }
  if (node->is_null()) return std::nullopt;
  return *node;
}

void WrongType(std::string_view key, const char* expected) {
  Log::Warning(Cat("Settings: \"", key, "\" is not ", expected, "; using the default"));
}

}  // namespace

std::string GetString(std::string_view key, std::string_view defaultValue) {
  auto value = Lookup(key);
  if (!value) return std::string(defaultValue);
  if (!value->is_string()) {
    WrongType(key, "a string");
    return std::string(defaultValue);
  }
  return value->get<std::string>();
}

int GetInt(std::string_view key, int defaultValue) {
  auto value = Lookup(key);
  if (!value) return defaultValue;
  // The parser stores non-negative whole numbers as unsigned, and is_number_integer() is true for
  // those too, so this test comes first. 3000000000 exceeds INT_MAX and falls through to the
  // warning.
  if (value->is_number_unsigned()) {
    auto u = value->get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(u);
  } else if (value->is_number_integer()) {
    auto i = value->get<std::int64_t>();
    if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
  }
  WrongType(key, "an integer in int's range");
  return defaultValue;
}

float GetFloat(std::string_view key, float defaultValue) {
  auto value = Lookup(key);
  if (!value) return defaultValue;
  // Out-of-range doubles don't convert to float (undefined behaviour).
  if (!value->is_number() || !(std::fabs(value->get<double>()) <= FLT_MAX)) {
    // Reached by 1e39, for example, as FLT_MAX is about 3.4e38; the negated comparison turns NaN
    // away as well.
    WrongType(key, "a number in float's range");
    return defaultValue;
  }
  return static_cast<float>(value->get<double>());
}

bool GetBool(std::string_view key, bool defaultValue) {
  auto value = Lookup(key);
  if (!value) return defaultValue;
  if (!value->is_boolean()) {
    WrongType(key, "true or false");
    return defaultValue;
  }
  return value->get<bool>();
}

bool Has(std::string_view key) { return Lookup(key).has_value(); }

Kind KindOf(std::string_view key) {
  auto value = Lookup(key);
  if (!value) return Kind::Missing;  // a null removes a key, as in the getters
  switch (value->type()) {
    case Json::value_t::boolean:
      return Kind::Boolean;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      // The range is not checked here: 3000000000 is an Integer, though GetInt refuses it.
      return Kind::Integer;
    case Json::value_t::number_float:
      return Kind::Number;
    case Json::value_t::string:
      return Kind::String;
    case Json::value_t::array:
      return Kind::Array;
    case Json::value_t::object:
      return Kind::Object;
    default:
      return Kind::Missing;
  }
}

bool CheckFile(const std::string& file) { return ParseFile(file).has_value(); }

void Reload() {
  auto& s = GetState();
  // Held through both file reads, so lookups on other threads wait and never see half-merged
  // values.
  std::lock_guard lock(s.mutex);
  LoadLocked(s);
}

}  // namespace engine::settings
