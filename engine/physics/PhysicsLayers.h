#pragma once
// The 32 physics layers: names and the collision matrix. Two colliders can
// touch only when their layers collide in the matrix; the matrix is kept
// symmetric. Content sets it in "Data/Physics":
//   { "layers": { "8": "StickMan", ... },          (or an array of 32 names)
//     "ignore": [ ["StickMan", "StickMan"], [15, 8], ["UI", "*"] ] }
// Layers are named or numbered; "*" stands for every layer.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/Resources.h"

namespace engine {

class PhysicsLayers {
 public:
  PhysicsLayers();

  // Bit j of Row(i) is set when layer i collides with layer j.
  std::uint32_t Row(int layer) const { return layer >= 0 && layer < 32 ? rows_[layer] : 0u; }
  bool Collide(int a, int b) const;
  // Sets both (a, b) and (b, a). Out-of-range layers are refused with a warning.
  void SetCollide(int a, int b, bool collide);
  void CollideAll();

  // "" for an unnamed layer; -1 for an unknown name.
  const std::string& Name(int layer) const;
  int FromName(std::string_view name) const;
  void SetName(int layer, std::string name);

  // Reads names and the matrix (errors name the origin and are skipped).
  // Returns the number of error lines written.
  int Load(const Json& doc, const std::string& origin);

 private:
  int ParseLayer(const Json& v, const std::string& origin, const std::string& where, int& errors,
                 bool& all) const;
  std::array<std::uint32_t, 32> rows_{};
  std::array<std::string, 32> names_{};
};

// Layer masks by name, as content and game code spell them.
namespace layer_mask {
// Mask of the named layers (unknown names are skipped with a warning).
std::uint32_t GetMask(std::initializer_list<std::string_view> names);
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
}  // namespace layer_mask

}  // namespace engine
