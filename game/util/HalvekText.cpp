// Text resources shipped with the game.
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/util/Halvek.h"

namespace Corvane {
namespace {

// Text resources are the .json and .txt files of the content folder; a path
// that only names another kind of file (an image, a sound) is not text.
std::optional<std::string> ReadTextResource(const std::string& path) {
  auto file = engine::resources::Find(path, {".json", ".txt"});
  if (!file) return std::nullopt;
  return engine::resources::ReadFile(*file);
}

}  // namespace

std::optional<std::string> Halvek::GetDataResource(const std::string& path) { return ReadTextResource(path); }

std::optional<std::string> Halvek::LoadString(const std::string& path) {
  auto text = ReadTextResource(path);
  if (!text) {
    engine::Log::Error(engine::Cat("LoadString: no text resource \"", path, "\""));
    return std::nullopt;
  }
  if (text->empty()) return std::nullopt;
  return text;
}

}  // namespace Corvane
