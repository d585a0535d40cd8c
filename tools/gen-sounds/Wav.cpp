/*
 * Builds a whole WAV file in memory and writes byte strings to disk. EncodeWav lays down a 44-byte
 * header and then the samples, with every number going through Put16 or Put32, so the byte order
 * doesn't depend on the machine. WriteFile takes any bytes, whatever their format.
 */
#include "Wav.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace gensounds {

namespace {

// Low byte first, as RIFF needs: 0x1234 is stored as 34 12.
void Put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

std::string EncodeWav(const Buffer& samples, int rate) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);  // fmt chunk size
  Put16(out, 1);   // PCM
  Put16(out, 1);   // mono
  Put32(out, static_cast<std::uint32_t>(rate));
  Put32(out, static_cast<std::uint32_t>(rate) * 2);  // bytes per second
  Put16(out, 2);                                     // bytes per frame
  Put16(out, 16);                                    // bits per sample
  out += "data";
  Put32(out, dataBytes);
  for (float s : samples) {
    // Without the clamp, 1.5 would round to 49151 and wrap to -16385.
    const long v = std::lround(std::clamp(s, -1.f, 1.f) * 32767.f);
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  return out;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace gensounds
