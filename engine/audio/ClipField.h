#pragma once
// Content fields that name a sound clip: "clip": "Sounds/Thud" loads (and
// caches) the clip; null means no clip. A name that finds no playable file is
// an error line with the file and field, like any bad field value.
#include "engine/audio/AudioClip.h"
#include "engine/core/FieldCodec.h"

namespace engine {

template <>
struct FieldCodec<ClipPtr> {
  static bool Read(const Json& v, ClipPtr& out, LoadContext& ctx, const std::string& where) {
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
      ctx.Error(where, error.empty() ? "no playable sound clip '" + v.get<std::string>() + "'" : error);
      return false;
    }
    return true;
  }
  static void Copy(ClipPtr& d, const ClipPtr& s, const RefMap&) { d = s; }
};

}  // namespace engine
