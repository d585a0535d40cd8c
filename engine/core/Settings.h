#pragma once
// Settings of the build: ad unit ids, service addresses, the cipher pass
// phrase and the like. They live in one JSON file shipped with the content,
// content/Settings.json, so a build can change them without touching code.
// An optional settings.json in the player's data folder overrides single
// values (objects are merged key by key, null removes a shipped key).
//
// Keys are dotted paths into nested objects: "cipher.passPhrase" names
//   { "cipher": { "passPhrase": "..." } }.
// Both files are read at the first Get; Reload reads them again.
//
// A missing shipped file is a warning, a bad file an error line (with the file
// and byte offset only); the getters then fall back to their code defaults. A
// value of the wrong type gives the code default with a warning naming the
// key. Values are never written to the log: some of them are secrets.
// Safe to call from any thread.
#include <string>
#include <string_view>

namespace engine::settings {

std::string GetString(std::string_view key, std::string_view defaultValue = {});
// Integers only (a JSON number with a fraction or outside int's range is the
// wrong type).
int GetInt(std::string_view key, int defaultValue = 0);
// Any JSON number.
float GetFloat(std::string_view key, float defaultValue = 0.f);
bool GetBool(std::string_view key, bool defaultValue = false);
// Whether the key has a value (of any type) in the merged settings.
bool Has(std::string_view key);

// The JSON type of the value at a key (Missing also for null), for checks
// that a setting is of the type its reader wants.
enum class Kind { Missing, Boolean, Integer, Number, String, Array, Object };
Kind KindOf(std::string_view key);

// Reads both files again (after the data folder or content roots changed).
void Reload();

// Parses a settings file as Reload does; false with an error line (the file
// and the byte offset only, never the text) when it is not a JSON object.
bool CheckFile(const std::string& file);

// File names, for tools and messages.
inline constexpr const char* kShippedResource = "Settings";        // content/Settings.json
inline constexpr const char* kOverrideFileName = "settings.json";  // in the data folder

}  // namespace engine::settings
