#pragma once
// Checked conversions of floating-point values to integers. A cast of a NaN,
// an infinity or a value outside the target's range is undefined behaviour, so
// every conversion of a value that comes from content, a stored preference or
// the command line goes through here first.
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace engine {

// Whether `value` truncates to an integer of type I without overflow (NaN and
// infinities never do).
template <typename I, typename F>
requires(std::is_integral_v<I>&& std::is_floating_point_v<F>) constexpr bool FitsIn(F value) {
  if (!(value == value)) return false;  // NaN
  // The bounds as long doubles are exact for every integer type up to 64 bits
  // (min is a power of two, max + 1 is one).
  const long double v = static_cast<long double>(value);
  const long double lo = static_cast<long double>(std::numeric_limits<I>::min());
  const long double hiExclusive = static_cast<long double>(std::numeric_limits<I>::max() / 2 + 1) * 2.0L;
  return v > lo - 1.0L && v < hiExclusive;
}

// `value` truncated towards zero, or nullopt when it does not fit.
template <typename I, typename F>
requires(std::is_integral_v<I>&& std::is_floating_point_v<F>) constexpr std::optional<I> ToInt(F value) {
  if (!FitsIn<I>(value)) return std::nullopt;
  return static_cast<I>(value);
}

// A whole number that fits I (no fraction), or nullopt.
template <typename I, typename F>
requires(std::is_integral_v<I>&& std::is_floating_point_v<F>) std::optional<I> ToWholeInt(F value) {
  if (!FitsIn<I>(value) || std::trunc(value) != value) return std::nullopt;
  return static_cast<I>(value);
}

// Whether a double converts to a finite float (beyond float's range the
// conversion is undefined behaviour).
inline bool FitsInFloat(double value) {
  return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

}  // namespace engine
