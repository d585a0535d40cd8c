#pragma once
// 16-bit PCM WAV output (mono): a RIFF header, a fmt chunk and the data.
#include <string>

#include "Synth.h"

namespace gensounds {

// Encodes `samples` (clamped to -1..1) at `rate` Hz.
std::string EncodeWav(const Buffer& samples, int rate);
// Writes (replaces) a file; false when it can't be written.
bool WriteFile(const std::string& path, const std::string& bytes);

}  // namespace gensounds
