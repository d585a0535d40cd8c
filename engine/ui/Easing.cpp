/*
 * Computes easing values and converts between curves and their names. Evaluate clamps the progress
 * and switches to a closed formula, with small helpers for the power and bounce families. Name
 * lookups in both directions scan one table, so a new curve needs an enumerator, a case in
 * Evaluate and a table entry. Nothing here keeps state between calls.
 */
#include "engine/ui/Easing.h"

#include <array>
#include <cctype>
#include <cmath>

#include "engine/core/Math.h"

namespace engine::ui {

namespace {

// Sets how far the Back curves overshoot: OutBack peaks near 1.1 at t = 0.58.
constexpr float kBack = 1.70158f;
// InOutBack halves the height of each half, so it needs a larger constant to keep an overshoot of
// about 0.1.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas that meet at 1, where t is 1/d, 2/d and 2.5/d. Each subtraction centres t on the
// low point of its arc, and the added constant is the height of that point. At t = 1 the last arc
// gives 0.015625 + 0.984375 = 1.
float BounceOut(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float PowIn(float t, int p) { return std::pow(t, static_cast<float>(p)); }
float PowOut(float t, int p) { return 1 - std::pow(1 - t, static_cast<float>(p)); }
// The factor 2^(p-1) makes the first half reach 0.5 at t = 0.5, where the mirrored second half
// takes over. For p = 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float PowInOut(float t, int p) {
  return t < 0.5f ? std::pow(2.f, static_cast<float>(p - 1)) * std::pow(t, static_cast<float>(p))
                  : 1 - std::pow(-2 * t + 2, static_cast<float>(p)) / 2;
}

struct Named {
  std::string_view name;
  Ease ease;
};

// The size must match the entries: too few would leave blank names, which ParseEase would match to
// an empty string. Order is free, since lookups compare values and not positions.
constexpr std::array<Named, 34> kNames{{
    {"Linear", Ease::Linear},
    {"EaseIn", Ease::EaseIn},
    {"EaseOut", Ease::EaseOut},
    {"EaseInOut", Ease::EaseInOut},
    {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},
    {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},
    {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart},
    {"InQuint", Ease::InQuint},
    {"OutQuint", Ease::OutQuint},
    {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo},
    {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},
    {"InCirc", Ease::InCirc},
    {"OutCirc", Ease::OutCirc},
    {"InOutCirc", Ease::InOutCirc},
    {"InBack", Ease::InBack},
    {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},
    {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic},
    {"InOutElastic", Ease::InOutElastic},
    {"InBounce", Ease::InBounce},
    {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
}};

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // std::tolower is undefined for negative values other than EOF, hence the casts to unsigned
  // char.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // The clamp also keeps the square roots of the Circ curves real and lets the exact tests for 0
  // and 1 below catch out-of-range input.
  t = math::Clamp01(t);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::EaseIn:
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::EaseOut:
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::EaseInOut:
      // Starts slower than InOutSine: at t = 0.25 this gives about 0.091 against 0.146.
      return t - std::sin(2 * kPi * t) / (2 * kPi);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
      return PowIn(t, 2);
    case Ease::OutQuad:
      return PowOut(t, 2);
    case Ease::InOutQuad:
      return PowInOut(t, 2);
    case Ease::InCubic:
      return PowIn(t, 3);
    case Ease::OutCubic:
      return PowOut(t, 3);
    case Ease::InOutCubic:
      return PowInOut(t, 3);
    case Ease::InQuart:
      return PowIn(t, 4);
    case Ease::OutQuart:
      return PowOut(t, 4);
    case Ease::InOutQuart:
      return PowInOut(t, 4);
    case Ease::InQuint:
      return PowIn(t, 5);
    case Ease::OutQuint:
      return PowOut(t, 5);
    case Ease::InOutQuint:
      return PowInOut(t, 5);
    case Ease::InExpo:
      // The power alone would start at 2^-10, about 0.001, so 0 is returned exactly.
      return t == 0 ? 0 : std::pow(2.f, 10 * t - 10);
    case Ease::OutExpo:
      return t == 1 ? 1 : 1 - std::pow(2.f, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InBack:
      return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack:
      return t < 0.5f ? (4 * t * t * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                      : ((2 * t - 2) * (2 * t - 2) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
    case Ease::InElastic:
      // The formula leaves about -0.0005 at t = 0, so the ends are returned as they are. The sine
      // repeats every 0.3 of t.
      if (t == 0 || t == 1) return t;
      return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
      if (t == 0 || t == 1) return t;
      constexpr float c = 2 * kPi / 4.5f;
      return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                      : (std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
    }
    case Ease::InBounce:
      // OutBounce turned half round, so the small bounces come first.
      return 1 - BounceOut(1 - t);
    case Ease::OutBounce:
      return BounceOut(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
  }
  // Reached only by a value that is no enumerator, which then acts as Linear.
  return t;
}

std::optional<Ease> ParseEase(std::string_view name) {
  for (auto& n : kNames)
    if (EqualNoCase(n.name, name)) return n.ease;
  // Aliases stay out of the table, so EaseName gives "InBounce" for a curve parsed from
  // "BounceIn".
  if (EqualNoCase(name, "BounceIn")) return Ease::InBounce;
  if (EqualNoCase(name, "BounceOut")) return Ease::OutBounce;
  return std::nullopt;
}

std::string_view EaseName(Ease ease) {
  for (auto& n : kNames)
    if (n.ease == ease) return n.name;
  return "Linear";
}

}  // namespace engine::ui
