#pragma once
// Plain records read from and written to JSON through one description.
//
// A record lists its fields once, in a template that any table type can walk:
//
//   struct SaveLevel {
//     int ID = 0;
//     std::vector<int> stars;
//     std::optional<std::string> note;  // may be absent (or null)
//     template <typename Table>
//     static void Describe(Table& t) { t.Field("ID", &SaveLevel::ID).Field("stars", &SaveLevel::stars)
//                                       .Field("note", &SaveLevel::note); }
//   };
//
// The same description serves the content loader's RecordTable (FieldCodec.h),
// the strict reader and the writer below. Scalar values are read by the field
// codecs (FieldCodec<T>::Read), so a stored record accepts exactly the values
// content does.
//
// Reading (records::FromText, records::Read) is strict about what a record
// must hold: a value that is not an object, a field that is missing (only
// std::optional fields may be absent) or of the wrong type fails the read
// with an error line naming the origin and the path; an unknown field is a
// warning and is skipped. Nested records, lists, optionals and maps of
// records are read the same way.
//
// Writing (records::ToJson, records::ToText) emits an object's fields in the
// order of the description, lists as arrays, maps as objects (in key order),
// an absent optional as null, enumerations as their integer value.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Resources.h"

namespace engine {

using OrderedJson = nlohmann::ordered_json;

namespace records {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsList : std::false_type {};
template <typename T, typename A>
struct IsList<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsTextMap : std::false_type {};
template <typename T>
struct IsTextMap<std::map<std::string, T>> : std::true_type {};

template <typename R>
class ReadTable;
template <typename R>
class WriteTable;

// A record whose description both tables can walk.
template <typename R>
concept Described = requires(ReadTable<R>& r, WriteTable<R>& w) {
  R::Describe(r);
  R::Describe(w);
};

// ---- Strict reading ---------------------------------------------------------------

template <typename T>
bool ReadValue(const Json& v, T& out, LoadContext& ctx, const std::string& where);

template <typename R>
class ReadTable {
 public:
  ReadTable(const Json& object, R& out, LoadContext& ctx, const std::string& where)
      : object_(object), out_(out), ctx_(ctx), where_(where) {}

  template <typename M>
  ReadTable& Field(const char* name, M R::*member) {
    known_.emplace_back(name);
    const std::string at = where_ + "." + name;
    auto it = object_.find(name);
    if (it == object_.end()) {
      if constexpr (!IsOptional<M>::value) {
        ctx_.Error(at, "missing");
        ok_ = false;
      } else {
        (out_.*member).reset();
      }
      return *this;
    }
    ok_ &= ReadValue(*it, out_.*member, ctx_, at);
    return *this;
  }

  bool Finish() {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      bool known = false;
      for (const auto& k : known_) known = known || k == it.key();
      if (!known) Log::Warning(Cat(ctx_.origin, ": ", where_, ".", it.key(), ": unknown field, skipped"));
    }
    return ok_;
  }

 private:
  const Json& object_;
  R& out_;
  LoadContext& ctx_;
  const std::string& where_;
  std::vector<std::string> known_;
  bool ok_ = true;
};

// Reads `v` into `out`; false (with error lines) when anything is wrong. On
// failure `out` may hold part of the value; callers keep their own fallback.
template <typename T>
bool ReadValue(const Json& v, T& out, LoadContext& ctx, const std::string& where) {
  if constexpr (Described<T>) {
    if (!v.is_object()) {
      ctx.Error(where, "expected an object, got " + JsonTypeName(v));
      return false;
    }
    ReadTable<T> table(v, out, ctx, where);
    T::Describe(table);
    return table.Finish();
  } else if constexpr (IsOptional<T>::value) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    typename T::value_type value{};
    if (!ReadValue(v, value, ctx, where)) return false;
    out = std::move(value);
    return true;
  } else if constexpr (IsList<T>::value) {
    if (!v.is_array()) {
      ctx.Error(where, "expected an array, got " + JsonTypeName(v));
      return false;
    }
    T result(v.size());
    bool ok = true;
    for (std::size_t i = 0; i < v.size(); ++i)
      ok &= ReadValue(v[i], result[i], ctx, where + "[" + std::to_string(i) + "]");
    if (ok) out = std::move(result);
    return ok;
  } else if constexpr (IsTextMap<T>::value) {
    if (!v.is_object()) {
      ctx.Error(where, "expected an object, got " + JsonTypeName(v));
      return false;
    }
    T result;
    bool ok = true;
    for (auto it = v.begin(); it != v.end(); ++it)
      ok &= ReadValue(it.value(), result[it.key()], ctx, where + "." + it.key());
    if (ok) out = std::move(result);
    return ok;
  } else {
    return FieldCodec<T>::Read(v, out, ctx, where);
  }
}

// Reads a whole value from parsed JSON; `origin` names the source in error lines.
template <typename T>
bool Read(const Json& v, T& out, const std::string& origin) {
  LoadContext ctx;
  ctx.origin = origin;
  return ReadValue(v, out, ctx, "$") && ctx.errors == 0;
}

// Parses `text` and reads it; false, with an error line, when it is not JSON
// or not a valid value. `out` is left unchanged on failure.
template <typename T>
bool FromText(std::string_view text, T& out, const std::string& origin) {
  std::optional<Json> parsed = resources::ParseJson(std::string(text), origin);
  if (!parsed) return false;
  T value{};
  if (!Read(*parsed, value, origin)) return false;
  out = std::move(value);
  return true;
}

// ---- Writing ----------------------------------------------------------------------

template <typename T>
OrderedJson ToJson(const T& value);

template <typename R>
class WriteTable {
 public:
  explicit WriteTable(const R& in) : in_(in), out_(OrderedJson::object()) {}

  template <typename M>
  WriteTable& Field(const char* name, M R::*member) {
    out_[name] = ToJson(in_.*member);
    return *this;
  }
  OrderedJson Take() { return std::move(out_); }

 private:
  const R& in_;
  OrderedJson out_;
};

template <typename T>
OrderedJson ToJson(const T& value) {
  if constexpr (Described<T>) {
    WriteTable<T> table(value);
    T::Describe(table);
    return table.Take();
  } else if constexpr (IsOptional<T>::value) {
    return value ? ToJson(*value) : OrderedJson(nullptr);
  } else if constexpr (IsList<T>::value) {
    OrderedJson array = OrderedJson::array();
    for (const auto& element : value) array.push_back(ToJson(element));
    return array;
  } else if constexpr (IsTextMap<T>::value) {
    OrderedJson object = OrderedJson::object();
    for (const auto& [key, element] : value) object[key] = ToJson(element);
    return object;
  } else if constexpr (std::is_enum_v<T>) {
    return OrderedJson(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return OrderedJson(value);
  } else {
    static_assert(sizeof(T) == 0, "no JSON writer for this field type");
  }
}

// Compact JSON text ("{"ID":1,"index":0}").
template <typename T>
std::string ToText(const T& value) {
  return ToJson(value).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace records
}  // namespace engine
