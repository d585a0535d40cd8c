/*
 * Keeps one shared list of layer names and turns a layer's name into its draw order. The list
 * fills on the first call to Names(), which IndexOf, Order and the content reader all go through,
 * so no setup call is needed. A layer read from content gets its position at once, while one built
 * from a name alone looks it up on its first Order().
 */
#include "engine/render/SortingLayers.h"

#include <algorithm>

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace sortingLayers {
namespace {

std::vector<std::string> gNames;
bool gLoaded = false;

void Load() {
  // The built-in names go in first, so each early return below leaves a usable list. The flag is
  // set before reading too, so a missing or malformed file is not tried again until Reload().
  gNames = {"Background", "Default", "Foreground", "Effects"};
  gLoaded = true;
  auto json = resources::LoadJson("Data/SortingLayers");
  if (!json) return;
  if (!json->is_array() || json->empty()) {
    Log::Error("Data/SortingLayers: expected a non-empty array of layer names; using the built-in list");
    return;
  }
  // Collected aside, so a bad entry halfway through cannot leave a partly replaced list.
  std::vector<std::string> names;
  for (auto& n : *json) {
    if (!n.is_string()) {
      Log::Error("Data/SortingLayers: every entry must be a name; using the built-in list");
      return;
    }
    names.push_back(n.get<std::string>());
  }
  gNames = std::move(names);
}

}  // namespace

const std::vector<std::string>& Names() {
  if (!gLoaded) Load();
  return gNames;
}

int IndexOf(std::string_view name) {
  const auto& names = Names();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

void Reload() { Load(); }

}  // namespace sortingLayers

int SortingLayer::Order() const {
  if (value_ < 0) {
    int index = sortingLayers::IndexOf(name);
    // A list without "Default" gives -1 here, which the max turns into 0, the first layer drawn.
    if (index < 0) index = std::max(0, sortingLayers::IndexOf("Default"));
    value_ = index;
  }
  return value_;
}

bool FieldCodec<SortingLayer>::Read(const Json& v, SortingLayer& out, LoadContext& ctx,
                                    const std::string& where) {
  if (v.is_number_integer()) {
    out.value_ = v.get<int>();
    const auto& names = sortingLayers::Names();
    // With the four built-in names, 2 is named "Foreground", while 7 is named "7" and still sorts
    // as 7.
    out.name = out.value_ >= 0 && out.value_ < static_cast<int>(names.size()) ? names[out.value_]
                                                                              : std::to_string(out.value_);
    return true;
  }
  if (v.is_string()) {
    std::string name = v.get<std::string>();
    int index = sortingLayers::IndexOf(name);
    if (index < 0) {
      ctx.Error(where, "unknown sorting layer '" + name + "' (see Data/SortingLayers)");
      return false;
    }
    out.name = name;
    out.value_ = index;
    return true;
  }
  ctx.Error(where, "expected a sorting layer name or number, got " + JsonTypeName(v));
  return false;
}

}  // namespace engine
