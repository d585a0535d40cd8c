/*
 * Turns loosely typed JSON settings into the type a caller asks for, and gives enum values their
 * text names. The As* readers share one pattern: an absent value gives nullopt at once, a value of
 * the wanted type is read directly, and another type is converted where that is unambiguous.
 * Number texts go through ParseNumber, which takes the whole text or nothing.
 */
#include "engine/services/RemoteConfig.h"

#include <charconv>
#include <cmath>

namespace engine::services {
namespace {

std::optional<double> ParseNumber(const std::string& text) {
  double value = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, value);
  // from_chars stops at the first character it can't use, so `p != e` turns away "1.5x". It also
  // parses "inf" and "nan", hence the isfinite test.
  if (text.empty() || ec != std::errc() || p != e || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> NumberOf(const nlohmann::json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return ParseNumber(v.get<std::string>());
  return std::nullopt;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
      return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  // Reached only by a value outside the enum, such as one cast from an integer.
  return "UnavailableOther";
}

const char* LastFetchStatusName(LastFetchStatus status) {
  switch (status) {
    case LastFetchStatus::Success:
      return "Success";
    case LastFetchStatus::Failure:
      return "Failure";
    case LastFetchStatus::Pending:
      return "Pending";
  }
  return "Failure";
}

std::optional<bool> RemoteValue::AsBool() const {
  if (!present_) return std::nullopt;
  if (value_.is_boolean()) return value_.get<bool>();
  if (value_.is_string()) {
    const auto& s = value_.get_ref<const std::string&>();
    // Texts match exactly: "True" or " 1" gives nullopt.
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
    return std::nullopt;
  }
  if (value_.is_number()) {
    const double d = value_.get<double>();
    if (d == 1) return true;
    if (d == 0) return false;
  }
  return std::nullopt;
}

std::optional<double> RemoteValue::AsDouble() const {
  if (!present_) return std::nullopt;
  return NumberOf(value_);
}

std::optional<std::int64_t> RemoteValue::AsLong() const {
  if (!present_) return std::nullopt;
  // Whole numbers are read without passing through double, which is exact for every integer only
  // up to 2^53.
  if (value_.is_number_integer()) {
    // is_number_integer holds for unsigned values too; one above INT64_MAX would turn negative in
    // the conversion.
    if (value_.is_number_unsigned() && value_.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      return std::nullopt;
    return value_.get<std::int64_t>();
  }
  auto d = NumberOf(value_);
  // Inside the 64-bit range [-2^63, 2^63), truncated toward zero.
  if (!d || !(*d >= -9223372036854775808.0 && *d < 9223372036854775808.0)) return std::nullopt;
  // Text "1.9" gives 1 and -1.9 gives -1; the range test above keeps the cast defined.
  return static_cast<std::int64_t>(std::trunc(*d));
}

std::optional<std::string> RemoteValue::AsString() const {
  if (!present_) return std::nullopt;
  if (value_.is_string()) return value_.get<std::string>();
  // Not text, so written as JSON: true becomes "true", a JSON null becomes "null".
  return value_.dump();
}

}  // namespace engine::services
