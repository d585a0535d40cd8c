// The image cache in "<data folder>/<product name>/".
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "game/util/Halvek.h"
#include "game/util/HalvekFileName.h"

namespace fs = std::filesystem;

namespace Corvane {
namespace {

std::string ProductName() { return engine::settings::GetString(Halvek::kProductNameSetting, "Tumblewreck"); }

std::string CacheFolder() { return engine::paths::Join(engine::paths::DataDir(), ProductName()); }

bool ValidImage(const Halvek::Image& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  // Pitch (width * 4) must fit SDL's int.
  if (image.width > std::numeric_limits<int>::max() / 4) return false;
  auto bytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  return image.rgba.size() == bytes;
}

// JPEG through a temporary file, so a crash never leaves half an image under
// the final name.
bool WriteJpeg(const std::string& path, const Halvek::Image& image) {
  // SDL only reads the pixels here; the cast drops const for its C API.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    engine::Log::Error(engine::Cat("SaveTextureFile: ", SDL_GetError()));
    return false;
  }
  std::string tmp = path + ".tmp";
  int rc = IMG_SaveJPG(surface, tmp.c_str(), Halvek::kJpegQuality);
  SDL_FreeSurface(surface);
  std::error_code ec;
  if (rc != 0) {
    engine::Log::Error(engine::Cat("SaveTextureFile: cannot write ", path, ": ", IMG_GetError()));
    fs::remove(tmp, ec);
    return false;
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    engine::Log::Error(engine::Cat("SaveTextureFile: cannot write ", path, ": ", ec.message()));
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

std::string Halvek::GetPathTextureFile(const std::string& fileName) {
  if (!detail::CheckPlainFileName(fileName, "GetPathTextureFile")) return {};
  return engine::paths::Join(CacheFolder(), fileName);
}

bool Halvek::isExistsTextureFile(const std::string& fileName) {
  if (!detail::CheckPlainFileName(fileName, "isExistsTextureFile")) return false;
  std::error_code ec;
  return fs::exists(engine::paths::Join(CacheFolder(), fileName), ec);
}

bool Halvek::SaveTextureFile(const std::string& fileName, const Image& image) {
  if (!detail::CheckPlainFileName(fileName, "SaveTextureFile")) return false;
  if (!ValidImage(image)) {
    engine::Log::Error(engine::Cat("SaveTextureFile: \"", fileName, "\" has no valid pixels (", image.width,
                                   "x", image.height, ", ", image.rgba.size(), " bytes)"));
    return false;
  }
  std::string folder = CacheFolder();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    engine::Log::Error("chưa có thư mục " + ProductName());
    if (!engine::paths::MakeDirs(folder)) {
      engine::Log::Error(engine::Cat("SaveTextureFile: cannot create ", folder));
      return false;
    }
  }
  std::string path = engine::paths::Join(folder, fileName);
  if (fs::exists(path, ec)) {
    engine::Log::Error("Ảnh " + fileName + " đã có rồi!!");
    return false;
  }
  engine::Log::Error("Ảnh " + fileName + " chưa có!!");
  return WriteJpeg(path, image);
}

bool Halvek::RenameFile(const std::string& fileName, const std::string& newName) {
  if (!detail::CheckPlainFileName(fileName, "RenameFile") ||
      !detail::CheckPlainFileName(newName, "RenameFile")) {
    return false;
  }
  std::string folder = CacheFolder();
  std::string from = engine::paths::Join(folder, fileName);
  std::string to = engine::paths::Join(folder, newName);
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) {
    engine::Log::Error(engine::Cat("RenameFile: no image \"", fileName, "\""));
    return false;
  }
  if (fs::exists(to, ec)) {
    engine::Log::Error(engine::Cat("RenameFile: \"", newName, "\" already exists; not overwritten"));
    return false;
  }
  fs::rename(from, to, ec);
  if (ec) {
    engine::Log::Error(engine::Cat("RenameFile: cannot rename \"", fileName, "\": ", ec.message()));
    return false;
  }
  return true;
}

}  // namespace Corvane
