/*
 * Gives audio tests real files to load. WriteWav builds a whole WAV in memory from interleaved
 * float samples, then writes it to a full path; ContentRoot redirects the engine's content lookup
 * to its own folder while it lives, and Dir() links the two. Nested ContentRoots must end in
 * reverse order, because each one restores the roots it found.
 */
#pragma once
// A temporary content folder for the audio tests, with a WAV writer for
// clips in any of the formats SDL reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Paths.h"

namespace audiotest {

// Writes a WAV file: `formatTag` 1 = integer PCM (8 or 16 bits), 3 = float (32 bits).
inline void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int channels,
                     int rate, int formatTag = 1, int bits = 16) {
  // Samples must lie within -1..1, since nothing clamps them before the integer conversions.
  std::string data;
  for (float s : samples) {
    if (formatTag == 3) {
      data.append(reinterpret_cast<const char*>(&s), 4);
    } else if (bits == 8) {
      // 8-bit WAV is unsigned with silence at 128: 0.5 becomes 64 + 128 = 192.
      data += static_cast<char>(static_cast<std::uint8_t>(std::lround(s * 127.f) + 128));
    } else {
      const auto v = static_cast<std::int16_t>(std::lround(s * 32767.f));
      data.append(reinterpret_cast<const char*>(&v), 2);
    }
  }
  // Copies the bytes as the host stores them; RIFF numbers are little-endian, so the host must be
  // too.
  auto u32 = [](std::string& o, std::uint32_t v) { o.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::string& o, std::uint16_t v) { o.append(reinterpret_cast<const char*>(&v), 2); };
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the data.
  u32(out, static_cast<std::uint32_t>(36 + data.size()));
  out += "WAVEfmt ";
  u32(out, 16);
  u16(out, static_cast<std::uint16_t>(formatTag));
  u16(out, static_cast<std::uint16_t>(channels));
  u32(out, static_cast<std::uint32_t>(rate));
  u32(out, static_cast<std::uint32_t>(rate * channels * bits / 8));
  u16(out, static_cast<std::uint16_t>(channels * bits / 8));
  u16(out, static_cast<std::uint16_t>(bits));
  out += "data";
  u32(out, static_cast<std::uint32_t>(data.size()));
  out += data;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << out;
}

// A content root of its own for one test; the previous roots come back after.
class ContentRoot {
 public:
  ContentRoot() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Needs a running test, whose names together with the process id keep parallel test processes
    // apart.
    dir_ = std::filesystem::temp_directory_path() / (std::string("tw-audio-") + info->test_suite_name() +
                                                     "-" + info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    saved_ = engine::paths::ContentRoots();
    engine::paths::SetContentRoots({dir_.string()});
  }
  ~ContentRoot() {
    engine::paths::SetContentRoots(saved_);
    // The error code overload reports a failed removal without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& Dir() const { return dir_; }
  void Write(const std::string& rel, const std::string& text) {
    auto p = dir_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

 private:
  std::filesystem::path dir_;
  std::vector<std::string> saved_;
};

}  // namespace audiotest
