/*
 * Turns relative resource names into files under the content roots, reads them as text or JSON,
 * and writes files by full path. A name passes through Find, ReadFile and the JSON parser, and an
 * empty result at any step ends the load. Parsed documents can be stored early in a table guarded
 * by a mutex; LoadJson takes the entry out, or reads the disk when there is none. A preload
 * therefore saves work only if it finishes before the matching LoadJson.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace fs = std::filesystem;

namespace engine::resources {

// The root is the outer loop, so an earlier root wins whatever the extension: with {".json",
// ".txt"}, "a.txt" in the first root beats "a.json" in the second.
std::optional<std::string> Find(const std::string& path, const std::vector<std::string>& extensions) {
  // Resource paths are relative and stay inside the content roots.
  if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return std::nullopt;
  std::error_code ec;
  for (const auto& root : paths::ContentRoots()) {
    for (const auto& ext : extensions) {
      fs::path p = fs::path(root) / (path + ext);
      if (fs::is_regular_file(p, ec)) return p.string();
    }
  }
  return std::nullopt;
}

std::optional<std::string> ReadFile(const std::string& fullPath) {
  std::error_code ec;
  if (!fs::is_regular_file(fullPath, ec)) return std::nullopt;
  std::ifstream in(fullPath, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool WriteFileAtomic(const std::string& fullPath, const std::string& data) {
  // A uniquely named temporary file, synced, renamed over the target, and
  // the folder synced: a crash or power loss leaves the old file or the new.
  std::string error;
  if (files::WriteAtomic(fullPath, data, &error)) return true;
  Log::Error(Cat("Cannot write ", fullPath, ": ", error));
  return false;
}

std::optional<std::string> LoadText(const std::string& path) {
  auto file = Find(path, {".json", ".txt", ""});
  if (!file) return std::nullopt;
  return ReadFile(*file);
}

std::optional<Json> ParseJson(const std::string& text, const std::string& origin) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {  // parse_error, and out_of_range for numbers like 1e999
    Log::Error(Cat(origin, ": invalid JSON: ", e.what()));
    return std::nullopt;
  }
}

namespace {
std::mutex gPreloadMutex;
std::unordered_map<std::string, Json> gPreloaded;

std::optional<Json> ReadJsonFile(const std::string& path) {
  auto file = Find(path, {".json"});
  if (!file) return std::nullopt;
  auto text = ReadFile(*file);
  if (!text) return std::nullopt;
  return ParseJson(*text, *file);
}
}  // namespace

std::optional<Json> PreloadJson(const std::string& path) {
  auto json = ReadJsonFile(path);
  if (!json) return std::nullopt;
  std::lock_guard lock(gPreloadMutex);
  gPreloaded[path] = *json;
  return json;
}

// The inspect callback may run while gPreloadMutex is held, so it must not call the preload
// functions or LoadJson: the mutex is not recursive.
bool PreloadJsonWith(const std::string& path, const std::function<void(const Json&)>& inspect) {
  {
    std::lock_guard lock(gPreloadMutex);
    if (auto it = gPreloaded.find(path); it != gPreloaded.end()) {
      inspect(it->second);
      return true;
    }
  }
  // Quietly: a missing or broken file is left for LoadJson to report, once.
  auto file = Find(path, {".json"});
  auto text = file ? ReadFile(*file) : std::nullopt;
  if (!text) return false;
  Json json;
  try {
    // With exceptions turned off, a syntax error comes back as a discarded value, so nothing is
    // logged here.
    json = Json::parse(*text, nullptr, false);
  } catch (const Json::exception&) {
    return false;
  }
  if (json.is_discarded()) return false;
  inspect(json);
  std::lock_guard lock(gPreloadMutex);
  // The lock was free during the parse, so another thread may have stored this path meanwhile;
  // emplace then keeps that entry.
  gPreloaded.emplace(path, std::move(json));
  return true;
}

void DropPreloaded(const std::string& path) {
  std::lock_guard lock(gPreloadMutex);
  gPreloaded.erase(path);
}

// A preloaded entry serves one call: it is moved out and erased, and the next call for the same
// path reads the file again.
std::optional<Json> LoadJson(const std::string& path) {
  {
    std::lock_guard lock(gPreloadMutex);
    if (auto it = gPreloaded.find(path); it != gPreloaded.end()) {
      Json j = std::move(it->second);
      gPreloaded.erase(it);
      return j;
    }
  }
  return ReadJsonFile(path);
}

std::vector<std::string> ListFolder(const std::string& folder, const std::string& extension) {
  // The set merges a name found under several roots into one and returns the names sorted.
  std::set<std::string> found;
  if (folder.empty() || folder.front() == '/' || folder.find("..") != std::string::npos) return {};
  std::error_code ec;
  for (const auto& root : paths::ContentRoots()) {
    fs::path base = fs::path(root);
    fs::path dir = base / folder;
    if (!fs::is_directory(dir, ec)) continue;
    // A successful increment clears ec, so a failed check on one entry does not end the walk,
    // while a failed step ends it for this root and keeps the names found so far.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec) || it->path().extension() != extension) continue;
      // The walk's paths start with `dir`, so the relative path is lexical
      // (fs::relative would resolve every file's path on disk).
      fs::path rel = it->path().lexically_relative(base);
      // Only the last extension goes: "levels/a.b.json" is listed as "levels/a.b".
      rel.replace_extension();
      found.insert(rel.generic_string());
    }
  }
  return {found.begin(), found.end()};
}

}  // namespace engine::resources
