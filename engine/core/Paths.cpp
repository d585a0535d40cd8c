/*
 * Keeps the data folder and content roots in static storage and fills in defaults when they are
 * read while still empty. Setters replace the stored value; a reference returned earlier then
 * shows the new one.
 */
#include "engine/core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine::paths {
namespace {
std::string& DataDirRef() {
  static std::string dir;
  return dir;
}
std::vector<std::string>& RootsRef() {
  static std::vector<std::string> roots;
  return roots;
}
}  // namespace

bool MakeDirs(const std::string& dir) {
  std::error_code ec;
  // The return value is ignored because it is false for a folder that already exists; the checks
  // below decide.
  fs::create_directories(dir, ec);
  return !ec && fs::is_directory(dir, ec);
}

// An absolute b replaces a: Join("/a", "/b") is "/b".
std::string Join(const std::string& a, const std::string& b) { return (fs::path(a) / b).string(); }

std::string DefaultDataDir(const std::string& appName) {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return Join(xdg, appName);
  if (const char* home = std::getenv("HOME"); home && *home) return Join(Join(home, ".local/share"), appName);
  return Join(fs::temp_directory_path().string(), appName);
}

void SetDataDir(const std::string& dir) {
  DataDirRef() = dir;
  if (!MakeDirs(dir)) Log::Error(Cat("Cannot create the data folder ", dir));
}

const std::string& DataDir() {
  auto& d = DataDirRef();
  // SetDataDir writes the same string d refers to, so d is filled when returned, even if creating
  // the folder failed.
  if (d.empty()) SetDataDir(DefaultDataDir("tumblewreck"));
  return d;
}

std::string CacheDir() {
  std::string dir = Join(DataDir(), "cache");
  MakeDirs(dir);
  return dir;
}

void SetContentRoots(std::vector<std::string> roots) { RootsRef() = std::move(roots); }

const std::vector<std::string>& ContentRoots() {
  auto& r = RootsRef();
  // Setting an empty list therefore brings the defaults back.
  if (r.empty()) r = DefaultContentRoots("");
  return r;
}

std::vector<std::string> DefaultContentRoots(const std::string& executablePath) {
  std::vector<std::string> roots;
  std::error_code ec;
  if (!executablePath.empty()) {
    fs::path dir = fs::absolute(executablePath, ec).parent_path();
    // For /g/build/bin/app this tries content in /g/build/bin, /g/build, /g and /. The counter is
    // needed because the parent of / is / again, never empty.
    for (int up = 0; up < 4 && !dir.empty(); ++up) {
      fs::path c = dir / "content";
      // Requiring Scenes skips unrelated folders that happen to be called content.
      if (fs::is_directory(c / "Scenes", ec)) {
        roots.push_back(c.string());
        if (fs::is_directory(dir / "generated", ec)) roots.push_back((dir / "generated").string());
        break;
      }
      dir = dir.parent_path();
    }
  }
  if (roots.empty()) roots.push_back(TW_CONTENT_DIR);
  // Generated art and sounds come from the build tree.
  if (fs::is_directory(TW_GENERATED_DIR, ec)) roots.push_back(TW_GENERATED_DIR);
  return roots;
}

}  // namespace engine::paths
