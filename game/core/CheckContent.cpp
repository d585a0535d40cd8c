// check-content: loads every scene, template and JSON file of the content
// headless and fails on any error line, naming each.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/TempDir.h"
#include "engine/core/Templates.h"
#include "game/core/CheckContent.h"
#include "game/core/CommandLine.h"

namespace {

int RunCheckContent(const CommandArgs& args) {
  engine::AppOptions options = args.options;
  options.headless = true;
  // A private folder: a fixed shared one would let another local user plant
  // a settings file there.
  std::optional<engine::TempDir> scratch;
  if (options.dataDir.empty()) options.dataDir = scratch.emplace("check-content").Path();
  if (options.dataDir.empty()) return 1;
  engine::App app(options);
  std::vector<std::string> errors;
  int id = engine::Log::AddListener([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Error) errors.emplace_back(text);
  });
  int checked = CheckContent(app.world());
  engine::Log::RemoveListener(id);
  if (!errors.empty()) {
    std::fprintf(stderr, "check-content: %zu error line(s):\n", errors.size());
    for (auto& e : errors) std::fprintf(stderr, "  %s\n", e.c_str());
    return 1;
  }
  std::printf("check-content: %d files, no errors\n", checked);
  return 0;
}

}  // namespace

int CheckContent(engine::World& world) {
  using namespace engine;
  int files = 0;
  // Every JSON file parses. The settings file holds secrets, and the general
  // parser's message quotes the text near an error, so it is checked by the
  // settings reader, which reports a position only.
  const std::optional<std::string> settingsFile = resources::Find(settings::kShippedResource, {".json"});
  std::error_code same;
  for (const auto& root : paths::ContentRoots()) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file() || it->path().extension() != ".json") continue;
      ++files;
      if (settingsFile && std::filesystem::equivalent(it->path(), *settingsFile, same)) {
        settings::CheckFile(*settingsFile);
        continue;
      }
      if (auto text = resources::ReadFile(it->path().string()))
        resources::ParseJson(*text, it->path().string());
    }
  }
  // Every template folder loads as templates.
  for (const char* folder : {"Level", "Props", "Characters", "Vehicles", "Templates", "UI"})
    for (const auto& path : resources::ListFolder(folder)) templates::Load(world, path);
  // Every scene builds.
  SceneManager scenes(world);
  for (int i = 0; i < scenes.SceneCount(); ++i) scenes.LoadSceneNow(i);
  world.DestroySceneObjects();
  for (const auto& check : ContentChecks()) check(world);
  return files;
}

std::vector<std::function<void(engine::World&)>>& ContentChecks() {
  static std::vector<std::function<void(engine::World&)>> checks;
  return checks;
}

TW_REGISTER_COMMAND(kCheckContentCommand,
                    CommandInfo{"check-content",
                                "load every scene, template and JSON file headless; exit 1 on any error line",
                                {},
                                {},
                                {},
                                RunCheckContent})
