#pragma once
// Content fields that name a sound clip: "clip": "Sounds/Thud" loads (and
// caches) the clip; null means no clip. A name that finds no playable file is
// an error line with the file and field, like any bad field value.
#include "engine/audio/AudioClip.h"
#include "engine/core/FieldCodecFwd.h"

namespace engine {

template <>
struct FieldCodec<ClipPtr> {
  static bool Read(const Json& v, ClipPtr& out, LoadContext& ctx, const std::string& where);
  static void Copy(ClipPtr& d, const ClipPtr& s, const RefMap&) { d = s; }
};

}  // namespace engine
