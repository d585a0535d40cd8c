/*
 * Implements the curve, buffer and sawtooth helpers used to build sounds. None of them keeps
 * state: Curve and AdditiveSaw compute one value per call, while the others change the caller's
 * buffer in place.
 */
#include "Synth.h"

#include <algorithm>

namespace gensounds {

double Curve(const std::vector<std::pair<double, double>>& points, double t) {
  if (points.empty()) return 0;
  if (t <= points.front().first) return points.front().second;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (t <= points[i].first) {
      const auto& [t0, v0] = points[i - 1];
      const auto& [t1, v1] = points[i];
      // Between (0, 420) and (0.5, 820), t = 0.25 gives 620. The search relies on points in rising
      // time order.
      return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
    }
  }
  return points.back().second;
}

void Normalize(Buffer& b, float peak) {
  float m = 0;
  for (float v : b) m = std::max(m, std::fabs(v));
  // A silent buffer stays as it is, which avoids dividing by zero.
  if (m <= 0) return;
  const float g = peak / m;
  for (float& v : b) v *= g;
}

void MakeLoop(Buffer& b, double fade) {
  const std::size_t n = std::min(Samples(fade), b.size() / 2);
  if (n == 0) return;
  // The blend starts almost wholly on b[keep], the sample that followed b[keep - 1], so the wrap
  // from end to start is smooth.
  const std::size_t keep = b.size() - n;
  // Equal-power cross-fade: the tail fades out over the start fading in.
  for (std::size_t i = 0; i < n; ++i) {
    const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(n);
    const float in = static_cast<float>(std::sin(0.5 * kPi * x));
    const float out = static_cast<float>(std::cos(0.5 * kPi * x));
    b[i] = b[i] * in + b[keep + i] * out;
  }
  b.resize(keep);
}

void MixInto(Buffer& dst, const Buffer& src, std::size_t at, float gain) {
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.f);
  for (std::size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

float AdditiveSaw(double phase, double hz, int maxHarmonics) {
  double sum = 0;
  // At 820 Hz, harmonic 26 (21320 Hz) is under the 21600 Hz limit and 27 is dropped, which
  // prevents aliasing.
  for (int k = 1; k <= maxHarmonics && k * hz < 0.45 * kRate; ++k) sum += std::sin(kTwoPi * k * phase) / k;
  return static_cast<float>(sum * (2 / kPi));
}

}  // namespace gensounds
