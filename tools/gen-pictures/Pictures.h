#pragma once
// Draws the item pictures of the map list and the shops from the items'
// templates (see main.cpp for the files). Each picture is drawn at
// kSupersample times its size and averaged down, so the software renderer's
// nearest sampling leaves no jagged edges.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace pictures {

constexpr int kSupersample = 4;

// Largest picture of each kind, in pixels (one pixel per canvas unit on the
// interface). Vehicles and props are cut tight around their sprites and
// scaled to fit; maps and characters always fill the whole frame.
constexpr int kMapWidth = 320, kMapHeight = 160;
constexpr int kVehicleWidth = 280, kVehicleHeight = 200;
constexpr int kPropWidth = 200, kPropHeight = 200;
constexpr int kCharacterWidth = 165, kCharacterHeight = 330;

struct Result {
  int written = 0;
  std::vector<std::string> errors;  // one per catalog entry that got no picture
};

// Draws every entry of the four catalogs into `outDir`/<Kind>/<name>.png.
Result WriteAll(engine::World& world, engine::Renderer& renderer, const std::filesystem::path& outDir);

}  // namespace pictures
