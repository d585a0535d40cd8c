// A short music loop from a pattern: chords on a soft pad, a plucked bass,
// a lead melody and a drum kit on a sixteenth-note grid. The tail that rings
// past the end is folded back onto the start, so the loop is seamless.
#include <algorithm>
#include <string>

#include "Recipes.h"

namespace gensounds {

namespace {

double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

Buffer Pad(const std::vector<double>& notes, double seconds) {
  Buffer b(Samples(seconds), 0.f);
  Svf lp(1400, 0.7);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    float s = 0;
    for (double n : notes)
      for (double detune : {-0.004, 0.004}) {
        const double hz = MidiHz(n) * (1 + detune);
        s += AdditiveSaw(hz * t, hz, 12);
      }
    b[i] = lp.Low(s) * AttackRelease(t, 0.08, 0.3, seconds) * 0.12f;
  }
  return b;
}

Buffer Pluck(double note, double seconds, double tau, int harmonics, double cutoffHz) {
  Buffer b(Samples(seconds));
  Svf lp(cutoffHz, 0.9);
  const double hz = MidiHz(note);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float tone =
        0.6f * static_cast<float>(std::sin(kTwoPi * hz * t)) + 0.4f * AdditiveSaw(hz * t, hz, harmonics);
    b[i] = lp.Low(tone) * Decay(t, tau) * AttackRelease(t, 0.003, 0.02, seconds);
  }
  return b;
}

Buffer Kick() {
  Buffer b(Samples(0.35));
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += (45 + 110 * std::exp(-t / 0.03)) / kRate;
    b[i] = static_cast<float>(std::sin(kTwoPi * phase)) * Decay(t, 0.12);
  }
  return b;
}

Buffer Snare(Rng& rng) {
  Buffer b(Samples(0.22));
  Svf band(2200, 0.9);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] = 0.7f * band.Band(rng.Noise()) * Decay(t, 0.05) +
           0.4f * static_cast<float>(std::sin(kTwoPi * 185 * t)) * Decay(t, 0.03);
  }
  return b;
}

Buffer Hat(Rng& rng) {
  Buffer b(Samples(0.05));
  Svf high(7500, 0.7);
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] = high.High(rng.Noise()) * Decay(static_cast<double>(i) / kRate, 0.012);
  return b;
}

// Each 'x' of a bar pattern (one character per sixteenth) triggers `hit`.
void Drum(Buffer& out, const std::string& pattern, int bars, double step, const Buffer& hit, float gain) {
  const std::size_t steps = pattern.size();
  for (int bar = 0; bar < bars; ++bar)
    for (std::size_t s = 0; s < steps; ++s)
      if (pattern[s] == 'x') MixInto(out, hit, Samples((static_cast<double>(bar) * steps + s) * step), gain);
}

}  // namespace

Buffer Music(const Json& p, Rng& rng) {
  const double bpm = Param(p, "bpm", 112.0);
  const double step = 60.0 / bpm / 4;  // one sixteenth
  const auto chords = Param(
      p, "chords", std::vector<std::vector<double>>{{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}});
  const int bars = static_cast<int>(chords.size());
  const double bar = 16 * step, loop = bars * bar;
  Buffer out(Samples(loop + 2), 0.f);

  for (int i = 0; i < bars; ++i) {
    const auto& chord = chords[static_cast<std::size_t>(i)];
    MixInto(out, Pad(chord, bar + 0.3), Samples(i * bar));
    const std::string bass = Param(p, "bass", std::string("x.x.x.xxx.x.x.x."));
    for (std::size_t s = 0; s < bass.size(); ++s)
      if (bass[s] == 'x')
        MixInto(out, Pluck(chord[0] - 12, step * 1.8, 0.12, 10, 900),
                Samples(i * bar + static_cast<double>(s) * step), 0.35f);
  }
  // Melody: [sixteenth from the start, midi note, length in sixteenths].
  for (const auto& n : p.value("melody", Json::array())) {
    const double at = n.at(0).get<double>() * step, len = n.at(2).get<double>() * step;
    MixInto(out, Pluck(n.at(1).get<double>(), len + 0.15, len * 0.8 + 0.05, 16, 3200), Samples(at), 0.22f);
  }
  Drum(out, Param(p, "kick", std::string("x.......x.x.....")), bars, step, Kick(), 0.6f);
  Drum(out, Param(p, "snare", std::string("....x.......x...")), bars, step, Snare(rng), 0.35f);
  Drum(out, Param(p, "hat", std::string("x.x.x.x.x.x.x.x.")), bars, step, Hat(rng), 0.15f);

  // Fold what rings past the loop end back onto the start.
  const std::size_t n = Samples(loop);
  for (std::size_t i = n; i < out.size(); ++i) out[i - n] += out[i];
  out.resize(n);
  return out;
}

}  // namespace gensounds
