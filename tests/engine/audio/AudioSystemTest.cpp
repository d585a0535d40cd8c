// The whole path through SDL: the system opens SDL's dummy audio driver (set
// by the test main) and mixes on SDL's audio thread, or runs silent with one
// warning when no driver opens.
#include "engine/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioContent.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SignalAnalysis.h"
#include "engine/audio/StderrToLog.h"
#include "engine/core/Log.h"

using namespace audiotest;
using namespace engine;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Polls `done` for up to `seconds` of real time (the device runs on its own clock).
template <typename F>
bool WaitFor(F done, double seconds = 3) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

TEST(AudioSystem, OpensTheDummyDeviceAndMixesOnItsThread) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  ContentRoot content;
  std::filesystem::create_directories(content.Dir() / "Sounds");
  std::filesystem::copy_file(std::string(TW_GENERATED_DIR) + "/Sounds/Music1.ogg",
                             content.Dir() / "Sounds/DeviceTestSong.ogg");
  LogCapture log;
  World world;
  auto* audio = world.AddSystem(std::make_unique<AudioSystem>());
  ASSERT_TRUE(audio->HasDevice()) << (log.Lines().empty() ? "" : log.Lines().back().text);
  EXPECT_TRUE(log.Has(LogLevel::Info, "device open"));
  EXPECT_GT(audio->SampleRate(), 0);

  auto* source = world.CreateObject("Speaker")->AddComponent<AudioSource>();
  source->SetClip(Tone(1000, 0.1, audio->SampleRate()));
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  const auto before = audio->Mixer().FramesMixed();
  EXPECT_TRUE(WaitFor([&] { return !source->IsPlaying(); })) << "the device thread never finished the clip";
  EXPECT_GE(audio->Mixer().FramesMixed() - before, static_cast<std::uint64_t>(audio->SampleRate() / 10));

  EXPECT_TRUE(audio->PlayMusic("Sounds/DeviceTestSong"));
  EXPECT_TRUE(audio->MusicPlaying());
  audio->SetMusicVolume(0.5f);
  world.Frame(1.f / 60);
  world.SetApplicationPaused(true);
  world.SetApplicationPaused(false);
  audio->StopMusic();
  EXPECT_FALSE(audio->MusicPlaying());
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

// What a sound library prints to stderr while the device opens lands in the
// log as info lines (the log file), and nothing of it on the terminal.
TEST(AudioSystem, LibraryChatterOnStderrGoesToTheLogNotTheTerminal) {
  LogCapture log;
  ::testing::internal::CaptureStderr();
  {
    StderrToLog quiet("Audio library: ");
    std::fprintf(stderr, "ALSA lib pcm.c:2666: Unknown PCM default\nsecond line\n");
    std::string longLine(1500, 'x');
    std::fprintf(stderr, "%s", longLine.c_str());  // no newline, longer than a read
  }
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(terminal, "");
  ASSERT_EQ(log.Count(LogLevel::Info), 3);
  EXPECT_EQ(log.Lines()[0].text, "Audio library: ALSA lib pcm.c:2666: Unknown PCM default");
  EXPECT_EQ(log.Lines()[1].text, "Audio library: second line");
  EXPECT_EQ(log.Lines()[2].text, "Audio library: " + std::string(1500, 'x'));
  // Restored: later output reaches the terminal again.
  ::testing::internal::CaptureStderr();
  std::fprintf(stderr, "after\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "after\n");
}

TEST(AudioSystem, RunsSilentWithOneWarningWhenNoDeviceOpens) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  LogCapture log;
  World world;
  auto* audio = world.AddSystem(std::make_unique<AudioSystem>());
  EXPECT_FALSE(audio->HasDevice());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "running silent"));

  // Voices still run by the frame clock, so game logic sees clips end.
  auto* source = world.CreateObject("Speaker")->AddComponent<AudioSource>();
  source->SetClip(Tone(1000, 0.1, audio->SampleRate()));
  source->Play();
  for (int i = 0; i < 5; ++i) world.Frame(1.f / 60);
  EXPECT_TRUE(source->IsPlaying());
  for (int i = 0; i < 2; ++i) world.Frame(1.f / 60);
  EXPECT_FALSE(source->IsPlaying());
}

// SDL's disk driver writes the device stream to a file: music streamed by the
// (lazily opened) sound library really reaches the output, its volume and a
// pause act on it, and a corrupt music file is one warning, nothing more.
TEST(AudioSystem, MusicReachesTheDeviceStreamAndACorruptTrackIsOneWarning) {
  ContentRoot content;
  const std::filesystem::path capture = content.Dir() / "device.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", capture.c_str());
  std::filesystem::create_directories(content.Dir() / "Sounds");
  std::filesystem::copy_file(std::string(TW_GENERATED_DIR) + "/Sounds/Music1.ogg",
                             content.Dir() / "Sounds/Song.ogg");
  content.Write("Sounds/Broken.ogg", "OggS but nothing of a Vorbis stream follows");
  LogCapture log;
  // Peak level of what the device wrote since the last call.
  std::uintmax_t from = 0;
  auto peakSince = [&] {
    std::ifstream in(capture, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<float> s;
    float v = 0;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) s.push_back(v);
    from += s.size() * sizeof(float);
    return MaxAbs(s);
  };
  auto runFor = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
  {
    World world;
    auto* audio = world.AddSystem(std::make_unique<AudioSystem>());
    ASSERT_TRUE(audio->HasDevice()) << (log.Lines().empty() ? "" : log.Lines().back().text);
    runFor(0.15);
    EXPECT_LT(peakSince(), 1e-4f) << "silence before the music";

    ASSERT_TRUE(audio->PlayMusic("Sounds/Song", true));
    runFor(0.4);
    const float loud = peakSince();
    EXPECT_GT(loud, 0.05f) << "the music is in the device stream";

    audio->SetMusicVolume(0.f);
    runFor(0.1);  // the buffer in flight still has the old volume
    peakSince();
    runFor(0.3);
    EXPECT_LT(peakSince(), 1e-4f) << "volume 0 silences the music";

    audio->SetMusicVolume(1.f);
    world.SetApplicationPaused(true);
    runFor(0.1);
    peakSince();
    runFor(0.3);
    EXPECT_LT(peakSince(), 1e-4f) << "a paused application plays no music";
    world.SetApplicationPaused(false);
    runFor(0.4);
    EXPECT_GT(peakSince(), 0.05f) << "the music resumes";

    EXPECT_FALSE(audio->PlayMusic("Sounds/Broken"));
    EXPECT_FALSE(audio->MusicPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "music Sounds/Broken could not be played"));
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
