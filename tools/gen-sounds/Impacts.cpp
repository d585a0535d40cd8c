// Short percussive sounds: clicks, thuds, body hits, bone crunches, metal
// crashes, explosions and whooshes.
#include <algorithm>

#include "Recipes.h"

namespace gensounds {

// A decaying sine plus high-passed noise. The noise gets 0.4 of the tone's decay time, 0.6 ms
// against 1.5 ms by default, so it marks only the onset.
Buffer Click(const Json& p, Rng& rng) {
  const double length = Param(p, "lengthMs", 12.0) / 1000;
  const double hz = Param(p, "toneHz", 2400.0);
  const double tau = Param(p, "decayMs", 1.5) / 1000;
  const float noise = Param(p, "noise", 0.35f);
  Svf tick(Param(p, "noiseHz", 6000.0), 0.8);
  Buffer b(Samples(length));
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] = static_cast<float>(std::sin(kTwoPi * hz * t)) * Decay(t, tau) +
           noise * tick.High(rng.Noise()) * Decay(t, tau * 0.4);
  }
  return b;
}

// A falling sine (a heavy body landing) with a low-passed noise knock.
Buffer Thud(const Json& p, Rng& rng) {
  const double length = Param(p, "lengthMs", 350.0) / 1000;
  const double startHz = Param(p, "startHz", 110.0), endHz = Param(p, "endHz", 40.0);
  const double sweep = Param(p, "sweepMs", 60.0) / 1000;
  const double tau = Param(p, "decayMs", 80.0) / 1000;
  const float knock = Param(p, "knock", 0.5f);
  const double knockTau = Param(p, "knockDecayMs", 25.0) / 1000;
  Svf lp(Param(p, "knockHz", 700.0), 0.7);
  Buffer b(Samples(length));
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch glides exponentially towards endHz. With the defaults it starts at 110 Hz and
    // after one sweep time, 60 ms, is at 40 + 70 * 0.37, about 66 Hz.
    const double hz = endHz + (startHz - endHz) * std::exp(-t / sweep);
    // Phase is summed in cycles, sample by sample, so the wave stays continuous while the pitch
    // changes.
    phase += hz / kRate;
    b[i] = static_cast<float>(std::sin(kTwoPi * phase)) * Decay(t, tau) +
           knock * lp.Low(rng.Noise()) * Decay(t, knockTau);
  }
  return b;
}

// A slap on a body: a short band of noise over a damped low resonance.
Buffer Hit(const Json& p, Rng& rng) {
  const double length = Param(p, "lengthMs", 180.0) / 1000;
  const double bodyHz = Param(p, "bodyHz", 170.0);
  const double bodyTau = Param(p, "bodyDecayMs", 45.0) / 1000;
  // Much shorter than the body's decay, 12 ms against 45 by default, so the noise gives the
  // contact and the resonance is left to ring.
  const double slapTau = Param(p, "slapDecayMs", 12.0) / 1000;
  const float slap = Param(p, "slap", 0.8f);
  Svf band(Param(p, "slapHz", 1400.0), 1.2);
  Buffer b(Samples(length));
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = bodyHz * (1 + 0.6 * std::exp(-t / 0.02));
    b[i] = static_cast<float>(std::sin(kTwoPi * hz * t)) * Decay(t, bodyTau) +
           slap * band.Band(rng.Noise()) * Decay(t, slapTau);
  }
  return b;
}

// Bone breaks: random grains of band-passed noise under a decaying envelope,
// with a few sharp snaps.
Buffer Crunch(const Json& p, Rng& rng) {
  const double length = Param(p, "lengthMs", 300.0) / 1000;
  const double grainMin = Param(p, "grainMinMs", 2.0) / 1000, grainMax = Param(p, "grainMaxMs", 12.0) / 1000;
  const double tau = Param(p, "decayMs", 110.0) / 1000;
  const auto bands = Param(p, "bandsHz", std::vector<double>{1800, 4200});
  const int snaps = Param(p, "snaps", 3);
  // Grains and snaps are first gathered here unfiltered, so that every band below filters the same
  // events.
  Buffer noise(Samples(length), 0.f);
  // The loop has no step of its own: t moves on by a share of each grain's length, so the grain
  // lengths must be above zero.
  for (double t = 0; t < length;) {
    const double g = rng.Range(grainMin, grainMax);
    const std::size_t start = Samples(t), n = Samples(g);
    const float amp = static_cast<float>(rng.Range(0.3, 1.0)) * Decay(t, tau);
    // The second test cuts off a grain that would run past the end of the buffer.
    for (std::size_t i = 0; i < n && start + i < noise.size(); ++i) {
      // A squared sine window rises from zero and falls back towards it, so a grain adds no click
      // at its edges.
      const double w = std::sin(kPi * static_cast<double>(i) / static_cast<double>(n));
      noise[start + i] += amp * static_cast<float>(w * w) * rng.Noise();
    }
    // Factors below 1 overlap the next grain with this one, those above 1 leave a gap: after a 10
    // ms grain the next starts 6 to 16 ms later.
    t += g * rng.Range(0.6, 1.6);
  }
  for (int s = 0; s < snaps; ++s) {
    // Snaps fall in the first half of the sound only.
    const std::size_t at = Samples(rng.Range(0, length * 0.5));
    for (std::size_t i = 0; i < Samples(0.0015) && at + i < noise.size(); ++i)
      noise[at + i] += (i % 2 ? -1.f : 1.f) * Decay(static_cast<double>(i) / kRate, 0.0004);
  }
  Buffer b(noise.size(), 0.f);
  for (double hz : bands) {
    // A new filter for each band, so no ringing carries over from the previous one; the band
    // outputs are summed.
    Svf f(hz, 2.5);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] += f.Band(noise[i]);
  }
  return b;
}

// A vehicle part breaking off: inharmonic metal partials, a noise burst and
// a rattle of small grains.
Buffer Metal(const Json& p, Rng& rng) {
  const double length = Param(p, "lengthMs", 700.0) / 1000;
  const double baseHz = Param(p, "baseHz", 320.0);
  const auto ratios = Param(p, "ratios", std::vector<double>{1, 2.32, 4.25, 6.63, 9.38});
  const double tau = Param(p, "decayMs", 180.0) / 1000;
  const float rattle = Param(p, "rattle", 0.4f);
  Buffer b(Samples(length), 0.f);
  for (std::size_t k = 0; k < ratios.size(); ++k) {
    // Each partial is detuned by up to 2 percent, so strikes made with different random numbers
    // differ slightly in colour.
    const double hz = baseHz * ratios[k] * rng.Range(0.98, 1.02);
    // Higher partials die sooner and start quieter: the third one (k = 2) gets half the decay
    // time, 90 ms instead of 180, and a third of the amplitude.
    const double partTau = tau / (1 + 0.5 * static_cast<double>(k));
    const float amp = 1.f / static_cast<float>(1 + k);
    for (std::size_t i = 0; i < b.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      b[i] += amp * static_cast<float>(std::sin(kTwoPi * hz * t)) * Decay(t, partTau);
    }
  }
  Svf high(2500, 0.7), grains(3500, 3);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] += 0.8f * high.High(rng.Noise()) * Decay(t, 0.03);
    // Decided anew for every sample, with a chance that shrinks as the sound fades, so the rattle
    // thins out.
    const bool grain = rng.Uniform() < 0.004 * Decay(t, length / 3);
    // The filter runs on silence between grains too, which lets each single-sample impulse ring
    // out.
    b[i] += rattle * grains.Band(grain ? rng.Noise() * 8 : 0.f);
  }
  return b;
}

// A blast: a crack, a sub thump and a low rumble whose brightness falls, with
// sparse crackle on top.
Buffer Explosion(const Json& p, Rng& rng) {
  const double length = Param(p, "lengthMs", 1600.0) / 1000;
  const double tau = Param(p, "decayMs", 450.0) / 1000;
  const double fromHz = Param(p, "rumbleFromHz", 1200.0), toHz = Param(p, "rumbleToHz", 140.0);
  const float crackle = Param(p, "crackle", 0.35f);
  Svf rumble(fromHz, 0.8), crack(5000, 0.7), sparks(2600, 4);
  Buffer b(Samples(length));
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Retuned on every sample, so the rumble darkens smoothly: by default from 1200 Hz to about
    // 530 Hz after 150 ms, and on towards 140.
    rumble.Set(toHz + (fromHz - toHz) * std::exp(-t / 0.15), 0.8);
    // A 4 ms ramp, at half level after 2 ms, that softens the start of the rumble only; the crack
    // keeps its hard edge.
    const float attack = static_cast<float>(std::fmin(1.0, t / 0.004));
    // The sub thump falls from 70 Hz towards 30 Hz, with its phase summed in cycles as in Thud.
    phase += (30 + 40 * std::exp(-t / 0.08)) / kRate;
    float s = attack * rumble.Low(rng.Noise()) * 1.6f * Decay(t, tau);
    s += 0.9f * static_cast<float>(std::sin(kTwoPi * phase)) * Decay(t, 0.18);
    s += 0.7f * crack.High(rng.Noise()) * Decay(t, 0.025);
    // Sparse impulses ringing through a narrow band, as in the rattle of Metal, but thinning out
    // over half the length.
    const bool spark = rng.Uniform() < 0.0025 * Decay(t, length / 2);
    s += crackle * sparks.Band(spark ? rng.Noise() * 10 : 0.f);
    b[i] = s;
  }
  return b;
}

// Air moving past: band-passed noise whose centre sweeps, under a bell.
Buffer Whoosh(const Json& p, Rng& rng) {
  const double length = Param(p, "lengthMs", 420.0) / 1000;
  const double fromHz = Param(p, "fromHz", 350.0), toHz = Param(p, "toHz", 2800.0);
  const double q = Param(p, "q", 1.8);
  const double hold = Param(p, "hold", 0.0);  // 0: bell; 1: flat (a hiss)
  Svf f(fromHz, q);
  Buffer b(Samples(length));
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Position in the sound, from 0 to just under 1. An empty buffer never enters the loop, so the
    // length is not zero here.
    const double x = static_cast<double>(i) / static_cast<double>(b.size());
    // Equal times cover equal musical intervals, so both ends must be above zero. From 350 to 2800
    // Hz is three octaves, and halfway the centre is near 990 Hz.
    f.Set(fromHz * std::pow(toHz / fromHz, x), q);
    const double bell = std::pow(std::sin(kPi * x), 2);
    // The flat shape still ramps over the first and last twentieth of the sound, being at half
    // level at x = 0.025. Values of hold between 0 and 1 blend the two shapes.
    const double env = hold * std::fmin(1.0, std::fmin(x, 1 - x) * 20) + (1 - hold) * bell;
    b[i] = static_cast<float>(env) * f.Band(rng.Noise());
  }
  return b;
}

}  // namespace gensounds
