// Audio sources in a running world with a silent audio system: the mixer's
// output is captured block by block, as the device would receive it.
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioContent.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SignalAnalysis.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"

using namespace audiotest;
using namespace engine;

namespace {

constexpr int kRate = 48000;
constexpr float kFrame = 1.f / 60;

// Runs sources in a world whose silent audio system mixes as frames are stepped. The monitor
// appends each mixed block to out_, which grows until TakeOutput empties it, so a test drops
// unwanted output by calling TakeOutput and ignoring the result. At 48 kHz one step of 1/60 s is
// 800 stereo frames.
class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() {
    AudioOptions options;
    options.silent = true;
    audio_ = world_.AddSystem(std::make_unique<AudioSystem>(options));
    audio_->SetSilentMonitor(
        [this](const float* s, int frames) { out_.insert(out_.end(), s, s + 2 * frames); });
  }

  AudioSource* MakeSource(ClipPtr clip, const char* name = "Speaker") {
    auto* source = world_.CreateObject(name)->AddComponent<AudioSource>();
    source->SetClip(std::move(clip));
    return source;
  }
  void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) world_.Frame(kFrame);
  }
  // Left channel of everything mixed since the last call.
  std::vector<float> TakeOutput() {
    auto left = Channel(out_, 0);
    out_.clear();
    return left;
  }
  // Counts voices, not sources: a clip and two one-shots on one source make 3.
  int Playing() const { return audio_->Mixer().PlayingCount(); }

  World world_;
  // Owned by world_, which received it as a unique_ptr.
  AudioSystem* audio_ = nullptr;
  // Interleaved left and right samples, two floats per frame.
  std::vector<float> out_;
};

}  // namespace

// The source's pitch and the time scale both set the read speed; interface
// sources ignore the time scale. Measured on the mixer's output buffer.
TEST_F(AudioSourceTest, PitchAndTimeScaleSetThePlaybackSpeed) {
  // The read speed is pitch times time scale, where the source follows it. At 0.5 * 0.5 = 0.25 the
  // 1000 Hz, 0.25 s tone becomes 250 Hz for 1 s.
  struct Case {
    const char* name;
    float pitch, timeScale;
    bool follows;
    double expectHz, expectSeconds;
  };
  const Case cases[] = {
      {"pitch 0.5 plays at half speed", 0.5f, 1, true, 500, 0.5},
      {"pitch 1", 1, 1, true, 1000, 0.25},
      {"pitch 2", 2, 1, true, 2000, 0.125},
      {"slow motion lowers game sounds", 1, 0.5f, true, 500, 0.5},
      {"both multiply", 0.5f, 0.5f, true, 250, 1.0},
      {"interface sounds ignore slow motion", 1, 0.5f, false, 1000, 0.25},
  };
  auto clip = Tone(1000, 0.25, kRate);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.time().SetTimeScale(c.timeScale);
    AudioSource* source = MakeSource(clip);
    source->SetPitch(c.pitch);
    source->SetFollowsTimeScale(c.follows);
    TakeOutput();
    source->Play();
    // Brackets the end of the clip: 0.125 s is 7.5 frames, rounded to 8, so it must still play
    // after 7 frames (0.117 s) and be over after 9 (0.15 s).
    const int frames = static_cast<int>(std::lround(c.expectSeconds * 60));
    RunFrames(frames - 1);
    EXPECT_TRUE(source->IsPlaying());
    RunFrames(2);
    EXPECT_FALSE(source->IsPlaying());
    // Trailing silence, so that the end of the sound lies inside the captured output.
    RunFrames(3);

    auto left = TakeOutput();
    const std::size_t end = AudibleEnd(left);
    EXPECT_NEAR(static_cast<double>(end) / kRate, c.expectSeconds, 0.002);
    // Leaves out 100 samples at either end so that the edges of the sound do not disturb the
    // frequency count.
    EXPECT_NEAR(
        ZeroCrossingHz(std::vector<float>(left.begin() + 100, left.begin() + static_cast<long>(end) - 100),
                       kRate),
        c.expectHz, c.expectHz * 0.002);
    world_.Destroy(&source->gameObject());
  }
}

// Changes reach the main voice and the one-shots alike (an engine sound
// retuned every frame while a crash plays on the same source).
TEST_F(AudioSourceTest, PitchAndVolumeChangesReachEveryVoiceOfTheSource) {
  AudioSource* source = MakeSource(Tone(200, 0.5, kRate, 0.5f));
  source->SetLoop(true);
  source->Play();
  source->PlayOneShot(Tone(700, 1.0, kRate, 0.4f), 0.5f);
  RunFrames(6);
  TakeOutput();
  source->SetPitch(1.5f);
  source->SetVolume(0.5f);
  RunFrames(1);  // the change ramps in over this frame
  TakeOutput();
  // 12 frames are 0.2 s, a whole number of cycles for each of the four frequencies checked below,
  // which keeps one tone from leaking into another's reading. The one-shot has used about 0.43 s
  // of its 1 s by then, so it still sounds.
  RunFrames(12);
  auto left = TakeOutput();
  // Expected Goertzel reading for a sine of this amplitude. The loop has 0.5 * 0.5 = 0.25, giving
  // 0.0156; the one-shot also carries its own 0.5 and has 0.1, giving 0.0025.
  auto power = [](double amplitude) { return amplitude * amplitude / 4; };
  EXPECT_NEAR(GoertzelPower(left, 300, kRate), power(0.5 * 0.5), 0.1 * power(0.25));
  EXPECT_NEAR(GoertzelPower(left, 1050, kRate), power(0.4 * 0.5 * 0.5), 0.1 * power(0.1));
  // The old pitches must be gone, which shows that the voices were retuned and not doubled.
  EXPECT_LT(GoertzelPower(left, 200, kRate), 0.01 * power(0.25));
  EXPECT_LT(GoertzelPower(left, 700, kRate), 0.01 * power(0.1));
}

TEST_F(AudioSourceTest, OneShotsOverlapTheClipAndEachOther) {
  AudioSource* source = MakeSource(Tone(400, 1.0, kRate, 0.2f));
  auto hit = Tone(1500, 0.3, kRate, 0.2f);
  source->Play();
  source->PlayOneShot(hit, 0.5f);
  RunFrames(2);
  source->PlayOneShot(hit, 1.f);
  EXPECT_EQ(Playing(), 3);
  EXPECT_TRUE(source->IsPlaying());
  RunFrames(6);
  auto left = TakeOutput();
  // Skips the first 2400 samples. The second hit starts after two frames, at 1600, so all three
  // voices sound throughout the rest.
  const std::vector<float> overlap(left.begin() + kRate / 20, left.end());
  EXPECT_GT(GoertzelPower(overlap, 400, kRate), 0.8 * 0.2 * 0.2 / 4);
  // Both one-shots at 1.5 kHz: 0.5 x 0.2 and 1 x 0.2, a fixed phase apart.
  EXPECT_GT(GoertzelPower(overlap, 1500, kRate), 0.01 * 0.01);

  // Play restarts the main clip only; the one-shots carry on.
  source->Play();
  // Still 3 and not 4, because the new main voice replaces the old one.
  EXPECT_EQ(Playing(), 3);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  // Stop ends the one-shots along with the main clip.
  EXPECT_EQ(Playing(), 0);
  // Lets any fade-out pass and discards it before exact silence is demanded.
  RunFrames(2);
  TakeOutput();
  RunFrames(2);
  EXPECT_EQ(MaxAbs(TakeOutput()), 0.f);

  // A one-shot alone keeps the source "playing" until it ends.
  source->PlayOneShot(hit);
  EXPECT_TRUE(source->IsPlaying());
  // 20 frames are 0.33 s, just past the 0.3 s hit.
  RunFrames(20);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, SoundStopsWithItsObjectAndPlayOnAwakeRestartsIt) {
  auto loop = Tone(300, 0.2, kRate);
  AudioSource* source = MakeSource(loop);
  source->SetLoop(true);
  source->SetPlayOnAwake(true);
  GameObject& object = source->gameObject();

  // The source was already active when play on awake was set, so it takes an off and on switch to
  // trigger it.
  object.SetActive(false);
  object.SetActive(true);  // enabling plays it
  EXPECT_TRUE(source->IsPlaying());
  source->PlayOneShot(loop);
  EXPECT_EQ(Playing(), 2);

  object.SetActive(false);
  EXPECT_EQ(Playing(), 0);
  source->Play();  // an inactive source stays silent
  EXPECT_EQ(Playing(), 0);
  object.SetActive(true);
  // Only the main loop comes back; the one-shot cut off by the deactivation does not.
  EXPECT_EQ(Playing(), 1);

  source->SetEnabled(false);
  EXPECT_EQ(Playing(), 0);
  source->SetEnabled(true);
  source->PlayOneShot(loop);
  // Disabling just the component behaves the same way: the loop restarted on enabling, and the new
  // one-shot makes two.
  EXPECT_EQ(Playing(), 2);

  world_.Destroy(&object);
  // Gives the destruction a frame to take effect before the voices are counted.
  RunFrames(1);
  EXPECT_EQ(Playing(), 0);
  TakeOutput();
  RunFrames(2);
  EXPECT_EQ(MaxAbs(TakeOutput()), 0.f);
}

// With the sound setting off nothing new starts and what plays is muted;
// switching it on again makes the loop heard where it now is.
TEST_F(AudioSourceTest, SoundSwitchMutesAndRefuses) {
  AudioSource* loop = MakeSource(Tone(300, 0.2, kRate, 0.3f));
  loop->SetLoop(true);
  loop->Play();
  RunFrames(2);
  audio_->SetSoundOn(false);
  // The mute gets one frame to settle, and that output is dropped.
  RunFrames(1);
  TakeOutput();
  RunFrames(3);
  EXPECT_EQ(MaxAbs(TakeOutput()), 0.f);
  // A muted loop still counts as playing, unlike the refused source below, which never gets a
  // voice.
  EXPECT_TRUE(loop->IsPlaying());

  AudioSource* other = MakeSource(Tone(800, 0.2, kRate), "Other");
  other->Play();
  other->PlayOneShot(other->Clip());
  EXPECT_FALSE(other->IsPlaying());
  EXPECT_FALSE(audio_->PlayClip(other->Clip(), {}).Valid());

  audio_->SetSoundOn(true);
  RunFrames(4);
  // The peak is the loop's own 0.3, back at full level with nothing added by the refused sounds.
  EXPECT_NEAR(MaxAbs(TakeOutput()), 0.3f, 0.01f);
}

TEST_F(AudioSourceTest, ContentSetsTheFieldsAndNamesABadClip) {
  ContentRoot content;
  std::vector<float> tone(4800, 0.f);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(0.1f * static_cast<float>(i));
  WriteWav(content.Dir() / "Sounds/SourceTestTone.wav", tone, 1, kRate);
  content.Write("Props/Radio.json", R"({"name": "Radio", "components": [{"type": "AudioSource",
      "clip": "Sounds/SourceTestTone", "volume": 0.5, "pitch": 0.75, "pan": -0.5, "loop": true,
      "playOnAwake": true, "followsTimeScale": false}]})");
  // Two separate faults: a clip path with no file on the root, and values of the wrong type on a
  // child. The template must still load, with errors that name the clip and the template.
  content.Write("Props/Broken.json", R"({"name": "Broken", "components": [
      {"type": "AudioSource", "clip": "Sounds/SourceTestMissing"}], "children": [{"name": "Second", "components": [
      {"type": "AudioSource", "clip": 3, "volume": "loud"}]}]})");

  LogCapture log;
  GameObject* radioTemplate = templates::Load(world_, "Props/Radio");
  ASSERT_TRUE(radioTemplate);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  GameObject* radio = world_.Instantiate(*radioTemplate);
  auto* source = radio->GetComponent<AudioSource>();
  ASSERT_TRUE(source && source->Clip());
  EXPECT_EQ(source->Clip()->Frames(), 4800u);
  EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
  EXPECT_FLOAT_EQ(source->Pitch(), 0.75f);
  EXPECT_FLOAT_EQ(source->Pan(), -0.5f);
  EXPECT_TRUE(source->Loop());
  EXPECT_FALSE(source->FollowsTimeScale());
  EXPECT_TRUE(source->IsPlaying()) << "plays on awake";
  EXPECT_TRUE(radioTemplate->GetComponent<AudioSource>()->Clip());
  // One voice in total: the instance plays on awake, while the loaded template holds a clip but
  // makes no sound.
  EXPECT_EQ(Playing(), 1) << "the template itself stays silent";

  EXPECT_TRUE(templates::Load(world_, "Props/Broken"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "Sounds/SourceTestMissing"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "Props/Broken"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "sound clip path"));
}

TEST_F(AudioSourceTest, MusicWithoutADeviceIsTrackedAndMissingTracksWarn) {
  ContentRoot content;
  WriteWav(content.Dir() / "Sounds/SourceTestSong.wav", std::vector<float>(4800, 0.1f), 1, kRate);
  LogCapture log;
  EXPECT_TRUE(audio_->PlayMusic("Sounds/SourceTestSong"));
  EXPECT_TRUE(audio_->MusicPlaying());
  EXPECT_EQ(audio_->MusicPath(), "Sounds/SourceTestSong");
  audio_->StopMusic();
  EXPECT_FALSE(audio_->MusicPlaying());
  // A missing track makes PlayMusic return false and leaves the state at not playing.
  EXPECT_FALSE(audio_->PlayMusic("Sounds/SourceTestNoSong"));
  EXPECT_FALSE(audio_->MusicPlaying());
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Sounds/SourceTestNoSong"));
}

// The application going to the background holds every voice where it is.
TEST_F(AudioSourceTest, ApplicationPauseHoldsEveryVoice) {
  AudioSource* game = MakeSource(Tone(500, 0.1, kRate, 0.3f));
  AudioSource* ui = MakeSource(Tone(900, 0.1, kRate, 0.3f), "Button");
  // This source ignores the time scale, so its silence shows that the pause does not work through
  // the time scale alone.
  ui->SetFollowsTimeScale(false);
  game->Play();
  ui->Play();
  RunFrames(3);
  world_.SetApplicationPaused(true);
  // Emptied after the pause and before any further frame, so silence is required from the first
  // paused block on.
  TakeOutput();
  // 30 frames are 0.5 s, five times the clips' length; a voice that kept running would have ended
  // by now.
  RunFrames(30);
  EXPECT_EQ(MaxAbs(TakeOutput()), 0.f);
  EXPECT_TRUE(game->IsPlaying());
  EXPECT_TRUE(ui->IsPlaying());
  world_.SetApplicationPaused(false);
  RunFrames(2);
  EXPECT_TRUE(game->IsPlaying());  // 5 of the clip's 6 frames' worth played
  // Seven unpaused frames in total, 0.117 s, take both 0.1 s clips past their end.
  RunFrames(2);
  EXPECT_FALSE(game->IsPlaying());
  EXPECT_FALSE(ui->IsPlaying());
}
