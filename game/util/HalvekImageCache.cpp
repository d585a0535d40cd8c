// The image cache in "<data folder>/<product name>/". Another local program
// may plant links there, so no operation follows a symbolic link: not the
// folder, not a file, not a temporary file.
#include <filesystem>
#include <string_view>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "engine/render/ImageCodec.h"
#include "game/util/Halvek.h"
#include "game/util/HalvekFileName.h"

namespace Corvane {
namespace {

constexpr const char* kDefaultProductName = "Tumblewreck";

// The product name names a folder inside the data folder. It comes from the
// settings, which the player can override, so it must be a plain name.
std::string ProductName() {
  // The default stands in for a missing setting, so what can fail the test is a value somebody
  // set.
  std::string name = engine::settings::GetString(Halvek::kProductNameSetting, kDefaultProductName);
  if (engine::files::IsPlainFileName(name)) return name;
  static std::string reported;  // one line per bad value, not one per call
  if (reported == name) return kDefaultProductName;
  // Just the latest bad value is remembered, so a change to another bad name is reported again.
  reported = name;
  engine::Log::Error(engine::Cat("Image cache: the setting ", Halvek::kProductNameSetting, " \"",
                                 engine::LogValue(name), "\" is not a plain folder name; using \"",
                                 kDefaultProductName, "\""));
  return kDefaultProductName;
}

// Built afresh on each call, so an operation takes the folder once and joins its file names to
// that one value.
std::string CacheFolder() { return engine::paths::Join(engine::paths::DataDir(), ProductName()); }

// The folder for an operation, or empty (with an error line) when it is a link.
std::string SafeFolder(const char* context) {
  // Callers must stop on an empty result: a file name joined to it would no longer lie in the
  // cache folder.
  std::string folder = CacheFolder();
  if (engine::files::IsSymlink(folder)) {
    engine::Log::Error(engine::Cat(context, ": the cache folder ", folder, " is a symbolic link; refused"));
    return {};
  }
  return folder;
}

// True means stop, with the error already logged. A path with nothing there passes, which saving a
// new image relies on.
bool RefuseLink(const std::string& path, const char* context) {
  if (!engine::files::IsSymlink(path)) return false;
  engine::Log::Error(engine::Cat(context, ": ", path, " is a symbolic link; refused"));
  return true;
}

// Copies the pixels and checks nothing; SaveTextureFile tests the result for matching size and
// data.
engine::Image ToEngineImage(const Halvek::Image& image) {
  engine::Image out;
  out.width = image.width;
  out.height = image.height;
  out.rgba = image.rgba;
  return out;
}

}  // namespace

// Doesn't look whether the file exists, so an image not yet saved gets a path as well. An empty
// string means refused.
std::string Halvek::GetPathTextureFile(const std::string& fileName) {
  if (!detail::CheckPlainFileName(fileName, "GetPathTextureFile")) return {};
  std::string folder = SafeFolder("GetPathTextureFile");
  if (folder.empty()) return {};
  std::string path = engine::paths::Join(folder, fileName);
  if (RefuseLink(path, "GetPathTextureFile")) return {};
  return path;
}

// False covers both a missing image and a refusal; the refusals leave a log line. A folder of that
// name isn't an image either.
bool Halvek::isExistsTextureFile(const std::string& fileName) {
  if (!detail::CheckPlainFileName(fileName, "isExistsTextureFile")) return false;
  std::string folder = SafeFolder("isExistsTextureFile");
  if (folder.empty()) return false;
  std::string path = engine::paths::Join(folder, fileName);
  if (RefuseLink(path, "isExistsTextureFile")) return false;
  return engine::files::IsRegularNoFollow(path);
}

// True only when this call wrote a new file. An image cached already gives false with an info
// line, so callers can't take false for a failure.
bool Halvek::SaveTextureFile(const std::string& fileName, const Image& image) {
  if (!detail::CheckPlainFileName(fileName, "SaveTextureFile")) return false;
  engine::Image pixels = ToEngineImage(image);
  // Tested before the folder is made, so a bad image leaves nothing behind on disk.
  if (!engine::image::IsValid(pixels)) {
    engine::Log::Error(engine::Cat("SaveTextureFile: \"", fileName, "\" has no valid pixels (", image.width,
                                   "x", image.height, ", ", image.rgba.size(), " bytes)"));
    return false;
  }
  std::string folder = SafeFolder("SaveTextureFile");
  if (folder.empty()) return false;
  std::error_code ec;
  // A missing folder gives false here and doesn't throw, which leads to its creation on the first
  // save.
  if (!std::filesystem::is_directory(folder, ec)) {
    engine::Log::Info(engine::Cat("Image cache: creating the folder ", ProductName(), " (chưa có thư mục ",
                                  ProductName(), ")"));
    if (!engine::paths::MakeDirs(folder)) {
      engine::Log::Error(engine::Cat("SaveTextureFile: cannot create ", folder));
      return false;
    }
  }
  std::string path = engine::paths::Join(folder, fileName);
  // Must come before the test below, which would take a link for a cached image.
  if (RefuseLink(path, "SaveTextureFile")) return false;
  // symlink_status looks at the entry itself, so anything under that name counts as present, even
  // a link whose target is gone.
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    engine::Log::Info(
        engine::Cat("Image cache: ", fileName, " is cached already (Ảnh ", fileName, " đã có rồi!!)"));
    return false;
  }
  engine::Log::Info(engine::Cat("Image cache: saving ", fileName, " (Ảnh ", fileName, " chưa có!!)"));
  // Shared by both steps below. When Encode fails, the `||` skips WriteNew, so `bytes` isn't
  // dereferenced while empty and the message is the encoder's.
  std::string error;
  // The data is JPEG whatever extension fileName has, so transparency isn't kept.
  auto bytes = engine::image::Encode(pixels, engine::image::Format::Jpeg, kJpegQuality, &error);
  // Written under a unique temporary name and moved into place only when no
  // file has appeared there meanwhile.
  if (!bytes ||
      !engine::files::WriteNew(
          path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &error)) {
    engine::Log::Error(engine::Cat("SaveTextureFile: cannot write ", path, ": ", error));
    return false;
  }
  return true;
}

// Both names are checked and joined to the same folder, so a rename can't move an image out of the
// cache.
bool Halvek::RenameFile(const std::string& fileName, const std::string& newName) {
  if (!detail::CheckPlainFileName(fileName, "RenameFile") ||
      !detail::CheckPlainFileName(newName, "RenameFile")) {
    return false;
  }
  std::string folder = SafeFolder("RenameFile");
  if (folder.empty()) return false;
  std::string from = engine::paths::Join(folder, fileName);
  std::string to = engine::paths::Join(folder, newName);
  if (RefuseLink(from, "RenameFile") || RefuseLink(to, "RenameFile")) return false;
  if (!engine::files::IsRegularNoFollow(from)) {
    engine::Log::Error(engine::Cat("RenameFile: no image \"", fileName, "\""));
    return false;
  }
  std::error_code ec;
  // Catches the usual case with a clear message. Renaming an image to its own name ends here too.
  if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) {
    engine::Log::Error(engine::Cat("RenameFile: \"", newName, "\" already exists; not overwritten"));
    return false;
  }
  std::string error;
  // The test above may be out of date by now, so the rename itself must also refuse to replace a
  // file.
  if (!engine::files::RenameNoReplace(from, to, &error)) {
    engine::Log::Error(
        engine::Cat("RenameFile: cannot rename \"", fileName, "\" to \"", newName, "\": ", error));
    return false;
  }
  return true;
}

}  // namespace Corvane
