#pragma once
// Ogg Vorbis output (mono) for the longer sounds, the music loops.
#include <cstdint>
#include <string>

#include "Synth.h"

namespace gensounds {

// Encodes `samples` at `rate` Hz with VBR `quality` (-0.1 .. 1). Empty on
// encoder failure. The same input gives the same bytes.
std::string EncodeOgg(const Buffer& samples, int rate, float quality, std::uint32_t serial);

}  // namespace gensounds
