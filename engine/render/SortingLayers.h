#pragma once
// Named drawing layers of sprites and particles. The list comes from content
// "Data/SortingLayers" (a JSON array of names, drawn first to last); without
// it the list is {"Background", "Default", "Foreground", "Effects"}. A
// sprite's layer is written in content as a name from the list or as a
// plain number (its position in the list; numbers beyond it draw later).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldCodecFwd.h"

namespace engine {

struct SortingLayer {
  SortingLayer() = default;
  explicit SortingLayer(std::string layerName) : name(std::move(layerName)) {}
  explicit SortingLayer(int order) : value_(order) {}

  std::string name = "Default";
  // Draw order (lower first): the name's position in the list, looked up on
  // first use; an unknown name draws as "Default".
  int Order() const;

 private:
  friend struct FieldCodec<SortingLayer>;
  mutable int value_ = -1;
};

namespace sortingLayers {
// The layer names, loaded from content on first use.
const std::vector<std::string>& Names();
// Position of `name` in the list, or -1.
int IndexOf(std::string_view name);
// Reloads the list from content (tests, after changing the content roots).
void Reload();
}  // namespace sortingLayers

template <>
struct FieldCodec<SortingLayer> {
  static bool Read(const Json& v, SortingLayer& out, LoadContext& ctx, const std::string& where);
  static void Copy(SortingLayer& d, const SortingLayer& s, const RefMap&) { d = s; }
};

}  // namespace engine
