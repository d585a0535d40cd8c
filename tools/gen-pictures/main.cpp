// Writes the picture of every catalog item for the map list and the shops,
// drawn from the item's own template with the game's renderer, so a new map,
// vehicle, prop or character gets its picture without any drawing by hand:
//
//   maps        Level/<LevelName>       -> Sprites/Shop/Maps/<LevelName>.png
//   vehicles    Vehicles/<NameVehicle>  -> Sprites/Shop/Vehicles/<NameVehicle>.png
//   props       Props/<Name>            -> Sprites/Shop/Props/<Name>.png
//   characters  Characters/<NameDoll>   -> Sprites/Shop/Characters/<NameDoll>.png
//
// Vehicle 0 ("None", no vehicle) is drawn as the first character on foot.
// Maps are miniatures of their play area with the backdrop seen as the run's
// cameras see it; the others are cut tight around the item on a clear
// background. The tool exits 1 when a catalog or a template is missing, so a
// catalog entry without a picture never reaches the game.
//
//   gen_pictures CONTENT_DIR GENERATED_DIR STAMP_FILE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "tools/gen-pictures/Pictures.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gen_pictures CONTENT_DIR GENERATED_DIR STAMP_FILE\n");
    return 2;
  }
  const std::string content = argv[1], generated = argv[2];
  engine::paths::SetContentRoots({content, generated});

  engine::RendererOptions options;
  options.headless = true;
  options.width = pictures::kSupersample * 400;
  options.height = pictures::kSupersample * 400;
  std::unique_ptr<engine::Renderer> renderer = engine::Renderer::Create(options);
  if (!renderer) {
    std::fprintf(stderr, "gen_pictures: no renderer\n");
    return 1;
  }
  engine::World world;
  const pictures::Result result = pictures::WriteAll(world, *renderer, fs::path(generated) / "Sprites/Shop");
  if (!result.errors.empty()) {
    for (const auto& e : result.errors) std::fprintf(stderr, "gen_pictures: %s\n", e.c_str());
    return 1;
  }
  std::ofstream stamp(argv[3], std::ios::trunc);
  stamp << result.written << " pictures\n";
  std::printf("gen_pictures: %d pictures in %s/Sprites/Shop\n", result.written, generated.c_str());
  return 0;
}
