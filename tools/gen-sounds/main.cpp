// Generates the game's sound effects and music loops from the recipes and
// parameters in sounds.json, as 16-bit WAV (or Ogg Vorbis with "format": "ogg"):
//   gen-sounds <sounds.json> <output folder>
// Every file is made the same way on every build (seeded noise).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "Ogg.h"
#include "Recipes.h"
#include "Wav.h"

namespace gensounds {

bool Render(const std::string& recipe, const Json& params, Rng& rng, Buffer& out) {
  static const std::map<std::string, std::function<Buffer(const Json&, Rng&)>> recipes = {
      {"click", Click},   {"thud", Thud},   {"hit", Hit},       {"crunch", Crunch},
      {"metal", Metal},   {"voice", Voice}, {"engine", Engine}, {"explosion", Explosion},
      {"whoosh", Whoosh}, {"coin", Coin},   {"saw", Saw},       {"music", Music},
  };
  auto it = recipes.find(recipe);
  if (it == recipes.end()) return false;
  out = it->second(params, rng);
  return true;
}

// FNV-1a: a seed from the name that is the same with every compiler.
std::uint64_t NameSeed(const std::string& name) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace gensounds

int main(int argc, char** argv) {
  using namespace gensounds;
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen-sounds <sounds.json> <output folder>\n");
    return 2;
  }
  Json doc;
  try {
    std::ifstream in(argv[1]);
    doc = Json::parse(in);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gen-sounds: cannot read %s: %s\n", argv[1], e.what());
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[2], ec);
  const auto start = std::chrono::steady_clock::now();
  int count = 0, failures = 0;
  for (const auto& entry : doc.value("sounds", Json::array())) {
    const std::string name = entry.value("name", "");
    const std::string recipe = entry.value("recipe", "");
    try {
      Rng rng(entry.value("seed", NameSeed(name)));
      Buffer b;
      if (name.empty() || !Render(recipe, entry.value("params", Json::object()), rng, b) || b.empty()) {
        std::fprintf(stderr, "gen-sounds: %s: unknown recipe '%s' or empty sound\n", name.c_str(),
                     recipe.c_str());
        ++failures;
        continue;
      }
      Normalize(b, entry.value("peak", 0.9f));
      const bool ogg = entry.value("format", "wav") == "ogg";
      const std::string path = (std::filesystem::path(argv[2]) / (name + (ogg ? ".ogg" : ".wav"))).string();
      const std::string bytes =
          ogg ? EncodeOgg(b, kRate, entry.value("quality", 0.4f), static_cast<std::uint32_t>(NameSeed(name)))
              : EncodeWav(b, kRate);
      if (bytes.empty() || !WriteFile(path, bytes)) {
        std::fprintf(stderr, "gen-sounds: cannot write %s\n", path.c_str());
        ++failures;
        continue;
      }
      ++count;
    } catch (const std::exception& e) {  // a parameter of the wrong type
      std::fprintf(stderr, "gen-sounds: %s: bad parameters: %s\n", name.c_str(), e.what());
      ++failures;
    }
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("gen-sounds: %d sounds in %s (%.0f ms)\n", count, argv[2], ms);
  return failures ? 1 : 0;
}
