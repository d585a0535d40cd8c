#include "engine/audio/ClipField.h"

#include "engine/core/FieldCodec.h"

namespace engine {

bool FieldCodec<ClipPtr>::Read(const Json& v, ClipPtr& out, LoadContext& ctx, const std::string& where) {
  if (v.is_null()) {
    out = nullptr;
    return true;
  }
  if (!v.is_string()) {
    ctx.Error(where, "expected a sound clip path, got " + JsonTypeName(v));
    return false;
  }
  std::string error;
  out = AudioClip::Load(v.get<std::string>(), &error);
  if (!out) {
    // Every use of a bad name is an error line (the reason only the first time).
    ctx.Error(where,
              error.empty() ? "no playable sound clip '" + LogValue(v.get<std::string>()) + "'" : error);
    return false;
  }
  return true;
}

}  // namespace engine
