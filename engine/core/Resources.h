#pragma once
// Text and JSON resources by path without extension, from the content roots:
// "Data/Pose" is content/Data/Pose.json. Missing files give nullopt (callers
// log with their own wording); malformed JSON logs an error naming the file.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

using Json = nlohmann::json;

namespace resources {

// Full path of the first file that matches `path` plus one of `extensions`
// under the content roots, or nullopt.
std::optional<std::string> Find(const std::string& path, const std::vector<std::string>& extensions);
// Text of "<path>.json", "<path>.txt" or "<path>" itself.
std::optional<std::string> LoadText(const std::string& path);
// Parsed JSON of "<path>.json". On a parse error: an error line with the file
// and the parser's position, and nullopt.
std::optional<Json> LoadJson(const std::string& path);
// Parses "<path>.json" ahead of use (any thread); the next LoadJson of that
// path on any thread takes the parsed value instead of reading the file.
// Returns a copy of the parsed value (nullopt when missing or broken).
std::optional<Json> PreloadJson(const std::string& path);
// Like PreloadJson, without the copy: `inspect` sees the parsed value before
// it is kept (a value kept already is inspected, not parsed again). False,
// and no log line, when the file is missing or broken (LoadJson reports it).
bool PreloadJsonWith(const std::string& path, const std::function<void(const Json&)>& inspect);
// Drops what was preloaded for `path` and not taken yet.
void DropPreloaded(const std::string& path);
// Parses text that came from `origin` (for the error line).
std::optional<Json> ParseJson(const std::string& text, const std::string& origin);
// Every resource path (without extension) under a folder of the content
// roots, sorted, e.g. ListFolder("Level") -> {"Level/Map1", ...}.
std::vector<std::string> ListFolder(const std::string& folder, const std::string& extension = ".json");

// Reads or writes a whole file on disk; write is atomic (temp file + rename).
std::optional<std::string> ReadFile(const std::string& fullPath);
bool WriteFileAtomic(const std::string& fullPath, const std::string& data);

}  // namespace resources

}  // namespace engine
