// The voice mixer, offline: no device, the output buffer is measured directly.
#include "engine/audio/SoftLimiter.h"
#include "engine/audio/VoiceMixer.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/audio/SignalAnalysis.h"
#include "engine/core/Log.h"

using namespace audiotest;
using engine::ClipPtr;
using engine::VoiceHandle;
using engine::VoiceMixer;
using engine::VoiceParams;

namespace {

constexpr int kMixerRate = 48000;

VoiceParams Params(float pitch = 1, float volume = 1, bool loop = false, bool follows = true) {
  VoiceParams p;
  p.pitch = pitch;
  p.volume = volume;
  p.loop = loop;
  p.followsTimeScale = follows;
  return p;
}

// Largest error of linear interpolation on a sine: A (w h)^2 / 8. Reading the
// nearest frame instead would be off by about A w h / 2, twenty times more.
float InterpolationBound(double amplitude, double hz) {
  const double wh = kTwoPi * hz / kMixerRate;
  return static_cast<float>(1.05 * amplitude * wh * wh / 8);
}

std::vector<float> Slice(const std::vector<float>& x, std::size_t from, std::size_t to) {
  return {x.begin() + static_cast<std::ptrdiff_t>(from), x.begin() + static_cast<std::ptrdiff_t>(to)};
}

}  // namespace

// A 1 kHz, 0.25 s tone under each combination of pitch, clip rate and time
// scale: the output's frequency and audible length are measured.
TEST(VoiceMixer, ReadSpeedFollowsPitchRateRatioAndTimeScale) {
  struct Case {
    const char* name;
    float pitch;
    int clipRate;
    float timeScale;
    bool follows;
    double expectHz, expectSeconds;
  };
  const Case cases[] = {
      {"half pitch", 0.5f, kMixerRate, 1, true, 500, 0.5},
      {"unit pitch", 1, kMixerRate, 1, true, 1000, 0.25},
      {"double pitch", 2, kMixerRate, 1, true, 2000, 0.125},
      {"clip at 24 kHz", 1, 24000, 1, true, 1000, 0.25},
      {"pitch x slow motion", 0.5f, kMixerRate, 0.2f, true, 100, 2.5},
      {"UI voice ignores time scale", 1, kMixerRate, 0.2f, false, 1000, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VoiceMixer mixer(kMixerRate);
    mixer.SetTimeScale(c.timeScale);
    const float amplitude = 0.5f;
    VoiceHandle h = mixer.Play(Tone(1000, 0.25, c.clipRate, amplitude), Params(c.pitch, 1, false, c.follows));
    ASSERT_TRUE(h.Valid());

    const auto total = static_cast<std::size_t>((c.expectSeconds + 0.1) * kMixerRate);
    auto out = Channel(Render(mixer, total), 0);
    EXPECT_FALSE(mixer.IsPlaying(h));

    const std::size_t end = AudibleEnd(out);
    EXPECT_NEAR(static_cast<double>(end) / kMixerRate, c.expectSeconds, 0.002);
    auto body = Slice(out, end / 10, end - end / 10);
    EXPECT_NEAR(ZeroCrossingHz(body, kMixerRate), c.expectHz, c.expectHz * 0.002);
    // All the tone's energy sits at the expected frequency, none at 1 kHz.
    const double full = amplitude * amplitude / 4;
    EXPECT_GT(GoertzelPower(body, c.expectHz, kMixerRate), 0.9 * full);
    if (c.expectHz != 1000) {
      EXPECT_LT(GoertzelPower(body, 1000, kMixerRate), 0.01 * full);
    }
  }
}

TEST(VoiceMixer, PlayingStateTracksTheVoiceUntilItsLastFrameIsMixed) {
  VoiceMixer mixer(kMixerRate);
  VoiceHandle h = mixer.Play(Tone(1000, 0.1, kMixerRate), Params());
  EXPECT_TRUE(mixer.IsPlaying(h));  // before the audio thread has seen it
  Render(mixer, kMixerRate / 20);
  EXPECT_TRUE(mixer.IsPlaying(h));
  Render(mixer, kMixerRate / 20 + 512);
  EXPECT_FALSE(mixer.IsPlaying(h));
  EXPECT_EQ(mixer.PlayingCount(), 0);

  // A looping voice never ends by itself.
  VoiceHandle loop = mixer.Play(Tone(1000, 0.01, kMixerRate), Params(1, 1, true));
  auto out = Channel(Render(mixer, kMixerRate), 0);
  EXPECT_TRUE(mixer.IsPlaying(loop));
  EXPECT_NEAR(ZeroCrossingHz(out, kMixerRate), 1000, 2);

  // Nothing to play gives no handle.
  EXPECT_FALSE(mixer.Play(nullptr, Params()).Valid());
  EXPECT_FALSE(
      mixer.Play(std::make_shared<const engine::AudioClip>(std::vector<float>{}, 1, kMixerRate), Params())
          .Valid());
}

// At time scale 0 game voices output exact silence (not a held sample) and
// keep their place; afterwards they finish the rest of the clip.
TEST(VoiceMixer, TimeScaleZeroFreezesSilentlyAndResumesWhereItStopped) {
  VoiceMixer mixer(kMixerRate);
  auto clip = Tone(1000, 0.2, kMixerRate);
  VoiceHandle game = mixer.Play(clip, Params());
  Render(mixer, kMixerRate / 20);  // 0.05 s played

  mixer.SetTimeScale(0);
  VoiceHandle ui = mixer.Play(Tone(1000, 0.05, kMixerRate), Params(1, 1, false, false));
  auto frozen = Channel(Render(mixer, kMixerRate / 2), 0);
  EXPECT_TRUE(mixer.IsPlaying(game));
  EXPECT_FALSE(mixer.IsPlaying(ui));  // the UI voice ran through the pause
  EXPECT_GT(MaxAbs(Slice(frozen, 0, kMixerRate / 20)), 0.4f);
  EXPECT_EQ(MaxAbs(Slice(frozen, kMixerRate / 20 + 512, frozen.size())), 0.f);

  mixer.SetTimeScale(1);
  auto resumed = Channel(Render(mixer, kMixerRate / 4), 0);
  EXPECT_NEAR(static_cast<double>(AudibleEnd(resumed)) / kMixerRate, 0.15, 0.002);
  // Phase carries on: the first resumed sample is the clip's frame at 0.05 s.
  EXPECT_NEAR(resumed[0], clip->Samples()[kMixerRate / 20], 1e-6);
  EXPECT_FALSE(mixer.IsPlaying(game));
}

// A finished voice's handle must never reach the voice that now owns its slot.
TEST(VoiceMixer, StaleHandlesAreIgnored) {
  auto shortClip = Tone(500, 0.01, kMixerRate);
  auto longClip = Tone(1000, 0.2, kMixerRate);

  VoiceMixer mixer(kMixerRate), reference(kMixerRate);
  VoiceHandle stale = mixer.Play(shortClip, Params());
  Render(mixer, 1024);
  ASSERT_FALSE(mixer.IsPlaying(stale));
  VoiceHandle current = mixer.Play(longClip, Params());
  ASSERT_EQ(current.slot, stale.slot);  // the slot was reused
  reference.Play(longClip, Params());

  mixer.Stop(stale);
  mixer.SetPitch(stale, 2);
  mixer.SetVolume(stale, 0);
  mixer.SetPan(stale, -1);
  EXPECT_FALSE(mixer.IsPlaying(stale));
  EXPECT_TRUE(mixer.IsPlaying(current));
  EXPECT_EQ(Render(mixer, kMixerRate / 10), Render(reference, kMixerRate / 10));

  // A stolen voice's handle is stale as well.
  VoiceMixer full(kMixerRate);
  std::vector<VoiceHandle> handles;
  for (int i = 0; i < VoiceMixer::kMaxVoices; ++i)
    handles.push_back(full.Play(Tone(100 + i, 0.05, kMixerRate), Params(1, 0.01f, true)));
  Render(full, 512);
  VoiceHandle newest = full.Play(Tone(3000, 0.05, kMixerRate), Params(1, 0.01f, true));
  EXPECT_EQ(newest.slot, handles[0].slot);  // the oldest was stolen
  EXPECT_FALSE(full.IsPlaying(handles[0]));
  EXPECT_TRUE(full.IsPlaying(handles[1]));
  EXPECT_EQ(full.PlayingCount(), VoiceMixer::kMaxVoices);
  full.Stop(handles[0]);
  EXPECT_TRUE(full.IsPlaying(newest));
}

TEST(VoiceMixer, OneClipCannotTakeMoreThanItsShareOfVoices) {
  VoiceMixer mixer(kMixerRate);
  auto thud = Tone(80, 0.5, kMixerRate);
  std::vector<VoiceHandle> thuds;
  for (int i = 0; i < VoiceMixer::kMaxVoicesPerClip + 1; ++i) thuds.push_back(mixer.Play(thud, Params()));
  VoiceHandle other = mixer.Play(Tone(440, 0.5, kMixerRate), Params());
  EXPECT_FALSE(mixer.IsPlaying(thuds[0]));
  for (std::size_t i = 1; i < thuds.size(); ++i) EXPECT_TRUE(mixer.IsPlaying(thuds[i]));
  EXPECT_TRUE(mixer.IsPlaying(other));
  EXPECT_EQ(mixer.PlayingCount(), VoiceMixer::kMaxVoicesPerClip + 1);
}

// One-shots started at different times overlap: the output is their sum,
// sample for sample, and a quiet voice passes through the mix unchanged.
TEST(VoiceMixer, OverlappingOneShotsAddUp) {
  auto a = Tone(700, 0.1, kMixerRate, 0.3f);
  auto b = Tone(1100, 0.1, kMixerRate, 0.3f);
  VoiceMixer both(kMixerRate), onlyA(kMixerRate), onlyB(kMixerRate);
  both.Play(a, Params());
  onlyA.Play(a, Params());
  auto headBoth = Render(both, 1536);
  auto headA = Render(onlyA, 1536);
  both.Play(b, Params());
  onlyB.Play(b, Params());
  auto tailBoth = Render(both, kMixerRate / 10);
  auto tailA = Render(onlyA, kMixerRate / 10);
  auto tailB = Render(onlyB, kMixerRate / 10);

  EXPECT_EQ(headBoth, headA);
  for (std::size_t i = 0; i < 1536; ++i) ASSERT_NEAR(headA[2 * i], a->Samples()[i], 1e-6) << i;
  float maxError = 0;
  for (std::size_t i = 0; i < tailBoth.size(); ++i)
    maxError = std::max(maxError, std::fabs(tailBoth[i] - (tailA[i] + tailB[i])));
  EXPECT_LT(maxError, 1e-6f);
  EXPECT_GT(MaxAbs(tailB), 0.29f);  // b really sounded
}

// Linear interpolation between frames at odd pitches, for mono and stereo.
TEST(VoiceMixer, InterpolatesBetweenFramesForMonoAndStereo) {
  const double hzL = 300, hzR = 1300;
  std::vector<float> stereo;
  for (int f = 0; f < kMixerRate / 5; ++f) {
    stereo.push_back(0.4f * static_cast<float>(std::sin(kTwoPi * hzL * f / kMixerRate)));
    stereo.push_back(0.4f * static_cast<float>(std::sin(kTwoPi * hzR * f / kMixerRate)));
  }
  auto stereoClip = std::make_shared<const engine::AudioClip>(stereo, 2, kMixerRate);
  const float pitch = 0.73f;
  VoiceMixer mixer(kMixerRate);
  mixer.Play(stereoClip, Params(pitch));
  auto out = Render(mixer, 4096);
  float maxError = 0;
  for (std::size_t i = 0; i < 4096; ++i) {
    const double t = pitch * static_cast<double>(i) / kMixerRate;
    maxError =
        std::max(maxError, std::fabs(out[2 * i] - 0.4f * static_cast<float>(std::sin(kTwoPi * hzL * t))));
    maxError =
        std::max(maxError, std::fabs(out[2 * i + 1] - 0.4f * static_cast<float>(std::sin(kTwoPi * hzR * t))));
  }
  EXPECT_LT(maxError, InterpolationBound(0.4, hzR));

  VoiceMixer monoMixer(kMixerRate);
  monoMixer.Play(Tone(1300, 0.2, kMixerRate, 0.4f), Params(1.37f));
  auto mono = Render(monoMixer, 4096);
  maxError = 0;
  for (std::size_t i = 0; i < 4096; ++i) {
    const float expect =
        0.4f * static_cast<float>(std::sin(kTwoPi * 1300 * 1.37 * static_cast<double>(i) / kMixerRate));
    maxError = std::max({maxError, std::fabs(mono[2 * i] - expect), std::fabs(mono[2 * i + 1] - expect)});
  }
  EXPECT_LT(maxError, InterpolationBound(0.4, 1300));
}

TEST(VoiceMixer, VolumeAndPanShapeTheChannels) {
  struct Case {
    float volume, pan, expectLeft, expectRight;
  };
  const Case cases[] = {
      {1, 0, 1, 1}, {0.5f, 0, 0.5f, 0.5f}, {1, -1, std::sqrt(2.f), 0}, {1, 1, 0, std::sqrt(2.f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    VoiceMixer mixer(kMixerRate);
    VoiceParams p = Params(1, c.volume);
    p.pan = c.pan;
    mixer.Play(Tone(500, 0.1, kMixerRate, 0.25f), p);
    auto out = Render(mixer, 2048);
    EXPECT_NEAR(MaxAbs(Channel(out, 0)), 0.25f * c.expectLeft, 1e-3);
    EXPECT_NEAR(MaxAbs(Channel(out, 1)), 0.25f * c.expectRight, 1e-3);
  }
}

// Volume changes and stops ramp across one buffer instead of jumping.
TEST(VoiceMixer, VolumeChangesAndStopsRampWithoutSteps) {
  std::vector<float> dc(kMixerRate, 0.5f);  // a constant makes the gain curve visible
  auto clip = std::make_shared<const engine::AudioClip>(dc, 1, kMixerRate);
  VoiceMixer mixer(kMixerRate);
  VoiceHandle h = mixer.Play(clip, Params(1, 1, true));
  Render(mixer, 512);
  mixer.SetVolume(h, 0.2f);
  auto ramp = Channel(Render(mixer, 512), 0);
  EXPECT_NEAR(ramp.front(), 0.5f, 0.01f);
  EXPECT_NEAR(ramp.back(), 0.1f, 1e-5f);
  for (std::size_t i = 1; i < ramp.size(); ++i) ASSERT_LT(std::fabs(ramp[i] - ramp[i - 1]), 0.001f);

  mixer.Stop(h);
  EXPECT_FALSE(mixer.IsPlaying(h));  // at once, before the fade is mixed
  auto fade = Channel(Render(mixer, 512), 0);
  EXPECT_NEAR(fade.front(), 0.1f, 0.001f);
  EXPECT_NEAR(fade.back(), 0.f, 1e-6f);
  EXPECT_EQ(MaxAbs(Render(mixer, 512)), 0.f);
}

// Thirty loud overlapping one-shots at random pitches and start times stay
// inside full scale, and quiet material passes the limiter untouched.
TEST(VoiceMixer, LimiterKeepsLoudBurstsInsideFullScale) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pitch(0.5f, 2.f);
  VoiceMixer mixer(kMixerRate);
  std::vector<ClipPtr> clips;
  for (int i = 0; i < 4; ++i) clips.push_back(Tone(80 + 170 * i, 0.3, kMixerRate, 1.f));
  float peak = 0;
  float unlimited = 0;
  for (int i = 0; i < 30; ++i) {
    mixer.Play(clips[static_cast<std::size_t>(i) % clips.size()], Params(pitch(rng), 1));
    unlimited += 1;
    peak = std::max(peak, MaxAbs(Render(mixer, 256)));
  }
  peak = std::max(peak, MaxAbs(Render(mixer, kMixerRate)));
  EXPECT_LE(peak, 1.f);
  EXPECT_GT(peak, 0.95f);  // it was really driven into the limiter

  for (float x : {-0.8f, -0.3f, 0.f, 0.5f, 0.8f}) EXPECT_EQ(engine::SoftLimit(x), x);
  for (float x : {0.81f, 1.f, 4.f, 1e9f, INFINITY}) {
    EXPECT_LE(engine::SoftLimit(x), 1.f);
    EXPECT_GT(engine::SoftLimit(x), 0.8f);
    EXPECT_EQ(engine::SoftLimit(-x), -engine::SoftLimit(x));
  }
  EXPECT_EQ(engine::SoftLimit(NAN), 0.f);
  // Monotonic above the knee: louder input never comes out quieter.
  EXPECT_LT(engine::SoftLimit(0.9f), engine::SoftLimit(1.2f));
}

// Music already in the buffer is kept; master gain 0 (sound off) and the
// application pause silence everything; a pause keeps voices where they are.
TEST(VoiceMixer, MasterGainAndPauseCoverTheWholeOutput) {
  VoiceMixer mixer(kMixerRate);
  VoiceHandle h = mixer.Play(Tone(1000, 0.5, kMixerRate, 0.3f), Params(1, 1, false, false));
  std::vector<float> music(1024, 0.25f);
  mixer.Mix(music.data(), 512);
  EXPECT_NEAR(music[0], 0.25f, 1e-6f);  // music + voice sample 0 (= 0)

  mixer.SetMasterGain(0);
  Render(mixer, 512);  // the ramp down
  std::vector<float> muted(1024, 0.25f);
  mixer.Mix(muted.data(), 512);
  EXPECT_EQ(MaxAbs(muted), 0.f);
  EXPECT_TRUE(mixer.IsPlaying(h));  // muted, not stopped

  mixer.SetMasterGain(1);
  Render(mixer, 512);
  mixer.SetPaused(true);
  auto paused = Render(mixer, kMixerRate);
  EXPECT_EQ(MaxAbs(paused), 0.f);
  EXPECT_TRUE(mixer.IsPlaying(h));
  mixer.SetPaused(false);
  auto rest = Channel(Render(mixer, kMixerRate), 0);
  EXPECT_NEAR(static_cast<double>(AudibleEnd(rest)) / kMixerRate, 0.5 - 4 * 512.0 / kMixerRate, 0.002);
}

// When the audio thread stops draining commands, plays fail visibly (no
// handle that claims to play) and one warning names the cause.
TEST(VoiceMixer, AFullCommandQueueRefusesPlaysInsteadOfPretending) {
  engine::LogCapture log;
  VoiceMixer mixer(kMixerRate);
  auto clip = Tone(1000, 0.01, kMixerRate);
  int accepted = 0;
  VoiceHandle last;
  for (int i = 0; i < 1100; ++i) {
    last = mixer.Play(clip, Params());
    accepted += last.Valid() ? 1 : 0;
  }
  EXPECT_EQ(accepted, 1024);
  EXPECT_FALSE(last.Valid());
  EXPECT_GT(mixer.DroppedCommands(), 0u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  Render(mixer, 512);  // draining makes room again
  EXPECT_TRUE(mixer.Play(clip, Params()).Valid());
}
