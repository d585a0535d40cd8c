// Writes the game's generated sprites: every drawing in the JSON sources
// given on the command line becomes <out>/<name>.png. The drawings use the
// same format as shapes in content (see engine/render/ShapeRaster.h), plus a
// "name" for the file.
//
//   gen_sprites OUT_DIR STAMP_FILE SOURCE.json...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/render/ImageCodec.h"
#include "engine/render/ShapeRaster.h"

namespace fs = std::filesystem;

namespace {

// Names are relative paths of letters, digits, '_', '-' and '/'.
bool SafeName(const std::string& name) {
  // Joining a name with a leading slash would discard the output folder, and a trailing slash
  // would leave a file called just ".png".
  if (name.empty() || name.front() == '/' || name.back() == '/' || name.find("..") != std::string::npos)
    return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/')) return false;
  return true;
}

}  // namespace

// Takes the sources in order and stops at the first error with status 1, leaving the sprites
// already saved in place; wrong usage returns 2.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: gen_sprites OUT_DIR STAMP_FILE SOURCE.json...\n");
    return 2;
  }
  const fs::path out = argv[1];
  // Shared by all sources, since equal names in two files would write the same PNG.
  std::set<std::string> names;
  int written = 0;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i]);
    if (!in) {
      std::fprintf(stderr, "gen_sprites: cannot read %s\n", argv[i]);
      return 1;
    }
    nlohmann::json doc;
    try {
      doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
      std::fprintf(stderr, "gen_sprites: %s: %s\n", argv[i], e.what());
      return 1;
    }
    if (!doc.is_array()) {
      std::fprintf(stderr, "gen_sprites: %s: expected an array of drawings\n", argv[i]);
      return 1;
    }
    for (size_t k = 0; k < doc.size(); ++k) {
      const auto& entry = doc[k];
      // An entry that isn't an object, or whose name is absent or not a string, gets an empty
      // name, which SafeName refuses. The type checks come first because get would throw here,
      // outside the try block.
      std::string name = entry.is_object() && entry.contains("name") && entry["name"].is_string()
                             ? entry["name"].get<std::string>()
                             : "";
      if (!SafeName(name)) {
        std::fprintf(stderr, "gen_sprites: %s[%zu]: missing or unsafe \"name\"\n", argv[i], k);
        return 1;
      }
      if (!names.insert(name).second) {
        std::fprintf(stderr, "gen_sprites: %s: '%s' is defined twice\n", argv[i], name.c_str());
        return 1;
      }
      engine::shapes::Drawing drawing;
      std::string error;
      if (!engine::shapes::ParseDrawing(entry, drawing, error)) {
        std::fprintf(stderr, "gen_sprites: %s: %s: %s\n", argv[i], name.c_str(), error.c_str());
        return 1;
      }
      // The name may hold folders: ui/coin becomes OUT_DIR/ui/coin.png, so the parent is created
      // first. The error_code form doesn't throw, and the result of Save decides whether the run
      // goes on.
      fs::path file = out / (name + ".png");
      std::error_code ec;
      fs::create_directories(file.parent_path(), ec);
      std::string writeError;
      if (!engine::image::Save(engine::shapes::Rasterize(drawing), file.string(), engine::image::Format::Png,
                               90, &writeError)) {
        std::fprintf(stderr, "gen_sprites: cannot write %s: %s\n", file.string().c_str(), writeError.c_str());
        return 1;
      }
      ++written;
    }
  }
  // Reached only when every source went through, so a run that fails on a drawing leaves the
  // earlier stamp untouched.
  std::ofstream stamp(argv[2], std::ios::trunc);
  stamp << written << " sprites\n";
  std::printf("gen_sprites: %d sprites in %s\n", written, out.string().c_str());
  return 0;
}
