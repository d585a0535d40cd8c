// Pitched sounds: voice-like pain sounds and screams, engine and saw loops,
// and the coin jingle.
#include <algorithm>
#include <utility>

#include "Recipes.h"

namespace gensounds {

namespace {

using Points = std::vector<std::pair<double, double>>;

// [[ms, value], ...] from the parameters, times converted to seconds.
Points ReadPoints(const Json& p, const char* key, Points fallback) {
  auto it = p.find(key);
  if (it == p.end()) return fallback;
  Points out;
  for (const auto& pt : *it) out.emplace_back(pt.at(0).get<double>() / 1000, pt.at(1).get<double>());
  return out;
}

}  // namespace

// A voice gliding along a pitch contour: a band-limited sawtooth with
// vibrato and jitter, shaped by three formant band-passes that can move from
// one vowel to another, plus breath noise through the same formants.
Buffer Voice(const Json& p, Rng& rng) {
  const double length = Param(p, "lengthMs", 1400.0) / 1000;
  const Points pitch = ReadPoints(p, "pitch", {{0, 420}, {0.5, 820}, {1.4, 420}});
  const Points f1 = ReadPoints(p, "formant1", {{0, 850}}), f2 = ReadPoints(p, "formant2", {{0, 1250}}),
               f3 = ReadPoints(p, "formant3", {{0, 2800}});
  const double vibratoHz = Param(p, "vibratoHz", 6.0), vibratoDepth = Param(p, "vibratoDepth", 0.03);
  const double jitter = Param(p, "jitter", 0.01);
  const float breath = Param(p, "breath", 0.12f);
  const double attack = Param(p, "attackMs", 40.0) / 1000, release = Param(p, "releaseMs", 250.0) / 1000;
  Svf a(850, 6), b2(1250, 7), c(2800, 8), breathLp(5000, 0.7);
  Buffer b(Samples(length));
  double phase = 0, wobble = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    wobble += (rng.Uniform() - 0.5) * 0.02 - wobble * 0.001;  // slow random drift of pitch
    const double hz =
        Curve(pitch, t) * (1 + vibratoDepth * std::sin(kTwoPi * vibratoHz * t) + jitter * wobble);
    phase += hz / kRate;
    const float source = AdditiveSaw(phase, hz, 40) + breath * breathLp.Low(rng.Noise());
    a.Set(Curve(f1, t), 6);
    b2.Set(Curve(f2, t), 7);
    c.Set(Curve(f3, t), 8);
    const float voiced = a.Band(source) + 0.7f * b2.Band(source) + 0.35f * c.Band(source);
    b[i] = voiced * AttackRelease(t, attack, release, length);
  }
  return b;
}

// An engine running at a steady speed, as a seamless loop: each firing is a
// short damped resonance of the block, with a little timing jitter, over a
// hum at the firing rate and low exhaust noise. The clip's pitch is raised
// in the game for more speed.
Buffer Engine(const Json& p, Rng& rng) {
  const double loop = Param(p, "loopSeconds", 1.0);
  const double firingHz = Param(p, "firingHz", 40.0);
  const double resonanceHz = Param(p, "resonanceHz", 180.0);
  const double pulseTau = Param(p, "pulseDecayMs", 9.0) / 1000;
  const double jitter = Param(p, "jitter", 0.04);
  const float hum = Param(p, "hum", 0.4f), exhaust = Param(p, "exhaust", 0.25f);
  const double fade = 0.12;
  Buffer b(Samples(loop + fade), 0.f);
  // Firing pulses.
  for (double t = 0; t < loop + fade; t += (1 + jitter * (rng.Uniform() - 0.5)) / firingHz) {
    const std::size_t at = Samples(t);
    const float amp = static_cast<float>(rng.Range(0.75, 1.0));
    const double hz = resonanceHz * rng.Range(0.95, 1.05);
    for (std::size_t i = 0; i < Samples(pulseTau * 6) && at + i < b.size(); ++i) {
      const double u = static_cast<double>(i) / kRate;
      b[at + i] += amp * static_cast<float>(std::sin(kTwoPi * hz * u)) * Decay(u, pulseTau);
    }
  }
  Svf lp(Param(p, "exhaustHz", 400.0), 0.7);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] += hum * (static_cast<float>(std::sin(kTwoPi * firingHz * t)) +
                   0.5f * static_cast<float>(std::sin(kTwoPi * 2 * firingHz * t)));
    b[i] += exhaust * lp.Low(rng.Noise()) * 3;
  }
  MakeLoop(b, fade);
  return b;
}

// A spinning blade as a seamless loop: a whine with its harmonics and
// tremolo from the teeth, plus grinding noise (more of it when cutting).
Buffer Saw(const Json& p, Rng& rng) {
  const double loop = Param(p, "loopSeconds", 1.0);
  const double hz = Param(p, "whineHz", 620.0);
  const double teethHz = Param(p, "teethHz", 45.0);
  const float grind = Param(p, "grind", 0.2f);
  const double fade = 0.1;
  Svf band(Param(p, "grindHz", 3200.0), 1.5);
  Buffer b(Samples(loop + fade));
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += hz * (1 + 0.004 * std::sin(kTwoPi * 3 * t)) / kRate;
    const float tremolo = 0.75f + 0.25f * static_cast<float>(std::sin(kTwoPi * teethHz * t));
    const float whine = static_cast<float>(std::sin(kTwoPi * phase) + 0.4 * std::sin(kTwoPi * 2 * phase) +
                                           0.2 * std::sin(kTwoPi * 3 * phase));
    b[i] = tremolo * whine * 0.5f + grind * band.Band(rng.Noise()) * (1.5f + tremolo);
  }
  MakeLoop(b, fade);
  return b;
}

// Two quick bright notes, the second ringing out, with a soft shimmer.
Buffer Coin(const Json& p, Rng& rng) {
  const auto notes = Param(p, "notesHz", std::vector<double>{988, 1319});
  const double first = Param(p, "firstMs", 70.0) / 1000, ring = Param(p, "ringMs", 380.0) / 1000;
  const double length = first * static_cast<double>(notes.size() - 1) + ring;
  Buffer b(Samples(length), 0.f);
  for (std::size_t n = 0; n < notes.size(); ++n) {
    const std::size_t at = Samples(first * static_cast<double>(n));
    const bool last = n + 1 == notes.size();
    const double dur = last ? ring : first;
    for (std::size_t i = 0; i < Samples(dur) && at + i < b.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      // Odd harmonics give the square-ish chime; the short release avoids clicks.
      double s = 0;
      for (int k = 1; k <= 7; k += 2) s += std::sin(kTwoPi * notes[n] * k * t) / (k * k);
      const float env = Decay(t, last ? ring / 3 : first) * AttackRelease(t, 0.002, 0.005, dur);
      b[at + i] += static_cast<float>(s) * env + 0.02f * rng.Noise() * env;
    }
  }
  return b;
}

}  // namespace gensounds
