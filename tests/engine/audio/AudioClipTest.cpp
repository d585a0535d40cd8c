// Clips from files: WAV in the formats SDL reads, OGG Vorbis, bad files, and
// loading by content path with the cache.
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioContent.h"
#include "engine/core/Log.h"

using namespace audiotest;
using engine::AudioClip;
namespace fs = std::filesystem;

namespace {

// A sine of amplitude 0.8, clear of full scale. Used as interleaved data, its neighbouring samples
// differ, so swapped channels would show up in a sample by sample comparison.
std::vector<float> Ramp(std::size_t n) {
  std::vector<float> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = std::sin(0.05f * static_cast<float>(i)) * 0.8f;
  return s;
}

}  // namespace

TEST(AudioClip, DecodesWavFormatsToFloatFrames) {
  struct Case {
    const char* name;
    int channels, rate, formatTag, bits;
    float tolerance;  // two quantisation steps (SDL scales by 2^-15 and 2^-7, our writer by 32767 and 127)
    int expectChannels;
  };
  const Case cases[] = {
      {"16-bit mono", 1, 48000, 1, 16, 2.f / 32768, 1},
      {"16-bit stereo at 44.1 kHz", 2, 44100, 1, 16, 2.f / 32768, 2},
      {"8-bit mono at 22 kHz", 1, 22050, 1, 8, 2.f / 128, 1},
      {"float stereo", 2, 48000, 3, 32, 1e-7f, 2},
      {"four channels mixed down", 4, 48000, 1, 16, 0, 1},
  };
  ContentRoot content;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t frames = 1000;
    auto samples = Ramp(frames * static_cast<std::size_t>(c.channels));
    const fs::path file = content.Dir() / (std::string(c.name) + ".wav");
    WriteWav(file, samples, c.channels, c.rate, c.formatTag, c.bits);

    std::string error;
    auto clip = AudioClip::DecodeFile(file.string(), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Channels(), c.expectChannels);
    EXPECT_EQ(clip->SampleRate(), c.rate);
    EXPECT_EQ(clip->Frames(), frames);
    // The clip keeps the file's own rate: 1000 frames at 22050 Hz must report that rate and last
    // about 0.0454 s.
    EXPECT_NEAR(clip->Length(), static_cast<double>(frames) / c.rate, 1e-9);
    // The four-channel clip comes back as mono, so its samples no longer pair up with the ones
    // written. Only its format and length are checked, and its tolerance of 0 is never used.
    if (c.channels == c.expectChannels) {
      float maxError = 0;
      for (std::size_t i = 0; i < samples.size(); ++i)
        maxError = std::max(maxError, std::fabs(clip->Samples()[i] - samples[i]));
      EXPECT_LE(maxError, c.tolerance);
    }
  }
}

// The music loops are generated as OGG: the decoder returns the exact length
// that was encoded, at the level it was normalised to.
TEST(AudioClip, DecodesOggVorbis) {
  const std::string file = std::string(TW_GENERATED_DIR) + "/Sounds/Music1.ogg";
  std::string error;
  auto clip = AudioClip::DecodeFile(file, &error);
  ASSERT_TRUE(clip) << error << " (" << file << ")";
  EXPECT_EQ(clip->Channels(), 1);
  // The frame count below relies on this rate: 16 beats of 60/112 s are about 8.571 s, which at
  // 48000 Hz rounds to 411429 frames.
  EXPECT_EQ(clip->SampleRate(), 48000);
  // Four bars of 4/4 at 112 beats per minute.
  EXPECT_EQ(clip->Frames(), static_cast<std::size_t>(std::lround(16 * 60.0 / 112 * 48000)));
  float peak = 0;
  for (float s : clip->Samples()) peak = std::max(peak, std::fabs(s));
  // Vorbis is lossy, so the peak may land between 0.63 and 0.77 instead of exactly on 0.7.
  EXPECT_NEAR(peak, 0.7f, 0.07f);
}

TEST(AudioClip, BadFilesFailWithAReason) {
  ContentRoot content;
  content.Write("text.wav", "this is not audio");
  content.Write("header-only.wav", "RIFF\x24\0\0\0WAVEfmt ");
  std::ifstream music(std::string(TW_GENERATED_DIR) + "/Sounds/Music1.ogg", std::ios::binary);
  // A real track cut after 300 bytes starts as proper Ogg and then ends, which a check of the
  // leading bytes alone would accept.
  std::string head(300, '\0');
  music.read(head.data(), 300);
  content.Write("cut.ogg", head);

  // "missing.wav" is never written, so a file that cannot be opened has to give a reason just like
  // one that cannot be decoded.
  for (const char* name : {"text.wav", "header-only.wav", "cut.ogg", "missing.wav"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(AudioClip::DecodeFile((content.Dir() / name).string(), &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(AudioClip, LoadFindsEitherFormatOnceAndWarnsOnceForAMissingClip) {
  ContentRoot content;
  WriteWav(content.Dir() / "Sounds/LoadTestBeep.wav", Ramp(480), 1, 48000);
  fs::create_directories(content.Dir() / "Sounds");
  fs::copy_file(std::string(TW_GENERATED_DIR) + "/Sounds/Music2.ogg",
                content.Dir() / "Sounds/LoadTestSong.ogg");
  engine::LogCapture log;

  // Load takes the path without an extension; this clip exists only as WAV and the song below only
  // as OGG.
  auto beep = AudioClip::Load("Sounds/LoadTestBeep");
  ASSERT_TRUE(beep);
  EXPECT_EQ(beep->Name(), "Sounds/LoadTestBeep");
  EXPECT_EQ(beep->Frames(), 480u);
  // Equal pointers show that the second call returns the cached clip and does not decode the file
  // again.
  EXPECT_EQ(AudioClip::Load("Sounds/LoadTestBeep"), beep);
  auto song = AudioClip::Load("Sounds/LoadTestSong");
  ASSERT_TRUE(song);
  EXPECT_GT(song->Length(), 7.0);

  EXPECT_FALSE(AudioClip::Load("Sounds/LoadTestNothing"));
  // The repeated miss must fail as well but add no second warning, or a sound requested often
  // would flood the log.
  EXPECT_FALSE(AudioClip::Load("Sounds/LoadTestNothing"));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "Sounds/LoadTestNothing"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}
