// Cost of the voice mixer per device buffer: N looping voices of mono and
// stereo clips at scattered pitches, mixed into a 512- and a 1024-frame
// stereo buffer (plus master gain and limiter). The "realtime_percent"
// counter is the share of the buffer's own duration spent mixing it; the
// goal is under 2 % for 64 voices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/VoiceMixer.h"

namespace {

constexpr int kRate = 48000;

engine::ClipPtr Noise(int channels, double seconds, unsigned seed) {
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate) * static_cast<std::size_t>(channels));
  for (float& v : s) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) / static_cast<float>(1 << 24) - 0.5f;
  }
  return std::make_shared<const engine::AudioClip>(std::move(s), channels, kRate);
}

void MixVoices(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const int frames = static_cast<int>(state.range(1));
  engine::VoiceMixer mixer(kRate);
  std::vector<engine::ClipPtr> clips;
  for (int i = 0; i < voices; ++i)
    clips.push_back(Noise(i % 4 == 0 ? 2 : 1, 2.0, static_cast<unsigned>(i + 1)));
  for (int i = 0; i < voices; ++i) {
    engine::VoiceParams p;
    p.loop = true;
    p.pitch = 0.5f + 1.5f * static_cast<float>(i) / static_cast<float>(voices);
    p.volume = 0.1f;
    p.pan = std::sin(static_cast<float>(i));
    mixer.Play(clips[static_cast<std::size_t>(i)], p);
  }
  mixer.SetTimeScale(0.8f);
  std::vector<float> buffer(static_cast<std::size_t>(frames) * 2);
  for (auto _ : state) {
    std::fill(buffer.begin(), buffer.end(), 0.f);
    mixer.Mix(buffer.data(), frames);
    benchmark::DoNotOptimize(buffer.data());
  }
  const double bufferSeconds = static_cast<double>(frames) / kRate;
  state.counters["realtime_percent"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * bufferSeconds / 100.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["playing"] = mixer.PlayingCount();
}

}  // namespace

BENCHMARK(MixVoices)->ArgsProduct({{1, 8, 32, 64}, {512, 1024}})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
