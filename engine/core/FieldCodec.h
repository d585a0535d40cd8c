#pragma once
// How one C++ field type is read from content JSON and copied between
// instances. Add a specialization of FieldCodec<T> for a new value type, or
// give a plain struct `static void Describe(RecordTable<R>&)` to read it as a
// JSON object.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/FieldCodecFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/RangeCheck.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"

namespace engine {

class GameObject;
class Component;
class Transform;
class World;

// Maps objects, transforms and components of an original tree to their copies.
class RefMap {
 public:
  void Add(const void* from, void* to) { map_[from] = to; }
  template <typename T>
  T* Remap(T* p) const {
    if (!p) return nullptr;
    auto it = map_.find(static_cast<const void*>(p));
    return it == map_.end() ? p : static_cast<T*>(it->second);
  }

 private:
  std::unordered_map<const void*, void*> map_;
};

// State of one load: where the values come from (for error lines) and how
// references are resolved once the whole tree exists.
struct LoadContext {
  std::string origin;  // the file, for error lines
  int errors = 0;
  // Finds an object by path inside the tree being loaded.
  std::function<GameObject*(std::string_view path)> findObject;
  // Loads a template by content path ("Props/Bomb"); null when it fails.
  std::function<GameObject*(const std::string& path)> loadTemplate;
  // Run after the tree is built (reference fields). `slot` is the address the
  // fix-up writes to; a fix-up whose storage is freed before it runs (a list
  // field read a second time) is dropped instead of writing there.
  struct Fixup {
    const void* slot;
    std::function<void()> run;
  };
  std::vector<Fixup> fixups;

  void Error(const std::string& where, const std::string& what);
  void AddFixup(const void* slot, std::function<void()> run) { fixups.push_back({slot, std::move(run)}); }
  // Drops the pending fix-ups that would write into [begin, end).
  void CancelFixupsIn(const void* begin, const void* end);
  // Resolves a reference value: "path/in/tree", {"template": "Props/X"},
  // {"template": "Props/X", "path": "Child"} or null.
  GameObject* ResolveObject(const Json& value, const std::string& where);
};

std::string JsonTypeName(const Json& v);

// Plain records (structs read as JSON objects).
template <typename R>
class RecordTable {
 public:
  struct Entry {
    std::string name;
    std::function<bool(R&, const Json&, LoadContext&, const std::string&)> read;
    std::function<void(R&, const R&, const RefMap&)> copy;
    std::function<void(const R&, LoadContext&)> cancel;
  };
  template <typename M>
  RecordTable& Field(const char* name, M R::*member) {
    entries.push_back(
        {name,
         [member](R& r, const Json& v, LoadContext& ctx, const std::string& where) {
           return FieldCodec<M>::Read(v, r.*member, ctx, where);
         },
         [member](R& d, const R& s, const RefMap& map) { FieldCodec<M>::Copy(d.*member, s.*member, map); },
         [member](const R& r, LoadContext& ctx) { CancelNestedFixups(r.*member, ctx); }});
    return *this;
  }
  std::vector<Entry> entries;
};

template <typename R>
concept Record = requires(RecordTable<R>& t) {
  R::Describe(t);
};

// Drops the fix-ups that point into heap storage owned by `value` (the
// elements of a list, and lists inside records), before that storage is
// freed. Values stored inline are covered by their owner's range.
template <typename T>
void CancelNestedFixups(const T& value, LoadContext& ctx);

// ------------------------------------------------------------- scalar types

template <>
struct FieldCodec<bool> {
  static bool Read(const Json& v, bool& out, LoadContext& ctx, const std::string& where) {
    if (v.is_boolean()) {
      out = v.get<bool>();
      return true;
    }
    if (v.is_number_integer()) {  // 0/1 as content often writes it
      out = v.get<int>() != 0;
      return true;
    }
    ctx.Error(where, "expected a boolean, got " + JsonTypeName(v));
    return false;
  }
  static void Copy(bool& d, const bool& s, const RefMap&) { d = s; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static bool Read(const Json& v, T& out, LoadContext& ctx, const std::string& where) {
    if constexpr (std::is_integral_v<T>) {
      std::optional<T> value;
      if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) value = static_cast<T>(u);
      } else if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (std::in_range<T>(i)) value = static_cast<T>(i);
      } else if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::trunc(d) != d) {
          ctx.Error(where, "expected an integer, got " + JsonTypeName(v));
          return false;
        }
        value = ToWholeInt<T>(d);
      } else {
        ctx.Error(where, "expected an integer, got " + JsonTypeName(v));
        return false;
      }
      if (!value) {
        ctx.Error(where, "integer " + v.dump() + " is out of range");
        return false;
      }
      out = *value;
      return true;
    } else {
      if (!v.is_number()) {
        ctx.Error(where, "expected a number, got " + JsonTypeName(v));
        return false;
      }
      double d = v.get<double>();
      if (sizeof(T) < sizeof(double) && !FitsInFloat(d)) {
        ctx.Error(where, "number " + v.dump() + " is out of range");
        return false;
      }
      out = static_cast<T>(d);
      return true;
    }
  }
  static void Copy(T& d, const T& s, const RefMap&) { d = s; }
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool Read(const Json& v, E& out, LoadContext& ctx, const std::string& where) {
    if (!v.is_number_integer()) {
      ctx.Error(where, "expected an integer (enum value), got " + JsonTypeName(v));
      return false;
    }
    bool valid = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX) &&
                                              EnumRange<E>::Valid(v.get<std::int64_t>())
                                        : EnumRange<E>::Valid(v.get<std::int64_t>());
    if (!valid) {
      ctx.Error(where, "enum value " + v.dump() + " is not one of " + EnumRange<E>::Describe());
      return false;
    }
    out = static_cast<E>(v.get<std::int64_t>());
    return true;
  }
  static void Copy(E& d, const E& s, const RefMap&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
  static bool Read(const Json& v, std::string& out, LoadContext& ctx, const std::string& where) {
    if (v.is_string()) {
      out = v.get<std::string>();
      return true;
    }
    ctx.Error(where, "expected a string, got " + JsonTypeName(v));
    return false;
  }
  static void Copy(std::string& d, const std::string& s, const RefMap&) { d = s; }
};

// Reads [a, b, c, ...] of numbers into `out` (n values; the rest kept).
bool ReadFloats(const Json& v, float* out, int minCount, int maxCount, LoadContext& ctx,
                const std::string& where, const char* what);

template <>
struct FieldCodec<Vec2> {
  static bool Read(const Json& v, Vec2& out, LoadContext& ctx, const std::string& where) {
    return ReadFloats(v, &out.x, 2, 2, ctx, where, "[x, y]");
  }
  static void Copy(Vec2& d, const Vec2& s, const RefMap&) { d = s; }
};

template <>
struct FieldCodec<Vec3> {
  static bool Read(const Json& v, Vec3& out, LoadContext& ctx, const std::string& where) {
    Vec3 r{0, 0, 0};
    if (!ReadFloats(v, &r.x, 2, 3, ctx, where, "[x, y] or [x, y, z]")) return false;
    out = r;
    return true;
  }
  static void Copy(Vec3& d, const Vec3& s, const RefMap&) { d = s; }
};

// Rotations are written as Euler angles in degrees: a single number is a turn
// about z, [x, y, z] the full set.
template <>
struct FieldCodec<Quat> {
  static bool Read(const Json& v, Quat& out, LoadContext& ctx, const std::string& where) {
    if (v.is_number()) {
      out = Quat::Euler(0, 0, v.get<float>());
      return true;
    }
    Vec3 e{0, 0, 0};
    if (!ReadFloats(v, &e.x, 3, 3, ctx, where, "an angle or [x, y, z] in degrees")) return false;
    out = Quat::Euler(e);
    return true;
  }
  static void Copy(Quat& d, const Quat& s, const RefMap&) { d = s; }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static bool Read(const Json& v, Color& out, LoadContext& ctx, const std::string& where);
  static void Copy(Color& d, const Color& s, const RefMap&) { d = s; }
};

template <>
struct FieldCodec<Json> {
  static bool Read(const Json& v, Json& out, LoadContext&, const std::string&) {
    out = v;
    return true;
  }
  static void Copy(Json& d, const Json& s, const RefMap&) { d = s; }
};

// ------------------------------------------------------------- containers

template <typename T>
struct FieldCodec<std::vector<T>> {
  static bool Read(const Json& v, std::vector<T>& out, LoadContext& ctx, const std::string& where) {
    if (!v.is_array()) {
      ctx.Error(where, "expected an array, got " + JsonTypeName(v));
      return false;
    }
    // Each element is read in place, so reference fixups keep valid addresses:
    // the vector is sized first and never grows afterwards. Fix-ups of an
    // earlier read of the same field die with its storage.
    CancelNestedFixups(out, ctx);
    out.clear();
    out.resize(v.size());
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i)
      ok &= FieldCodec<T>::Read(v[i], out[i], ctx, where + "[" + std::to_string(i) + "]");
    return ok;
  }
  static void Copy(std::vector<T>& d, const std::vector<T>& s, const RefMap& map) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::Copy(d[i], s[i], map);
  }
};

template <typename T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
  static bool Read(const Json& v, std::array<T, N>& out, LoadContext& ctx, const std::string& where) {
    if (!v.is_array() || v.size() != N) {
      ctx.Error(where, "expected an array of " + std::to_string(N) + ", got " + JsonTypeName(v));
      return false;
    }
    bool ok = true;
    for (size_t i = 0; i < N; ++i)
      ok &= FieldCodec<T>::Read(v[i], out[i], ctx, where + "[" + std::to_string(i) + "]");
    return ok;
  }
  static void Copy(std::array<T, N>& d, const std::array<T, N>& s, const RefMap& map) {
    for (size_t i = 0; i < N; ++i) FieldCodec<T>::Copy(d[i], s[i], map);
  }
};

template <typename R>
requires Record<R>
struct FieldCodec<R> {
  static const RecordTable<R>& Table() {
    static const RecordTable<R> table = [] {
      RecordTable<R> t;
      R::Describe(t);
      return t;
    }();
    return table;
  }
  static bool Read(const Json& v, R& out, LoadContext& ctx, const std::string& where) {
    if (!v.is_object()) {
      ctx.Error(where, "expected an object, got " + JsonTypeName(v));
      return false;
    }
    bool ok = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const auto& entries = Table().entries;
      auto e = std::find_if(entries.begin(), entries.end(), [&](auto& x) { return x.name == it.key(); });
      if (e == entries.end()) {
        ctx.Error(where + "." + LogValue(it.key()), "unknown field");
        ok = false;
        continue;
      }
      ok &= e->read(out, it.value(), ctx, where + "." + it.key());
    }
    return ok;
  }
  static void Copy(R& d, const R& s, const RefMap& map) {
    for (auto& e : Table().entries) e.copy(d, s, map);
  }
};

// ------------------------------------------------------------- references

// Resolves an object reference to the wanted pointer type. References are
// read only into plain fields (not through properties): the fixup writes to
// the field's address once the tree exists.
inline GameObject* AsObject(GameObject* o, GameObject*) { return o; }
inline Transform* AsObject(GameObject* o, Transform*) { return &o->transform(); }
template <typename T>
requires std::is_base_of_v<Component, T> T* AsObject(GameObject* o, T*) { return o->GetComponent<T>(); }

template <typename T>
requires(std::is_same_v<T, GameObject> || std::is_same_v<T, Transform> ||
         std::is_base_of_v<Component, T>) struct FieldCodec<T*> {
  static bool Read(const Json& v, T*& out, LoadContext& ctx, const std::string& where) {
    if (v.is_null()) {
      out = nullptr;
      return true;
    }
    if (!v.is_string() && !v.is_object()) {
      ctx.Error(where, "expected a path or {\"template\": ...}, got " + JsonTypeName(v));
      return false;
    }
    T** slot = &out;
    Json value = v;
    ctx.AddFixup(slot, [slot, value, &ctx, where] {
      GameObject* o = ctx.ResolveObject(value, where);
      if (!o) return;
      T* t = AsObject(o, static_cast<T*>(nullptr));
      if (!t) ctx.Error(where, "'" + LogValue(value.dump()) + "' has no component of the wanted type");
      *slot = t;
    });
    return true;
  }
  static void Copy(T*& d, T* const& s, const RefMap& map) { d = map.Remap(s); }
};

template <typename T>
struct FieldCodec<Ref<T>> {
  static bool Read(const Json& v, Ref<T>& out, LoadContext& ctx, const std::string& where) {
    if (v.is_null()) {
      out = nullptr;
      return true;
    }
    Ref<T>* slot = &out;
    Json value = v;
    ctx.AddFixup(slot, [slot, value, &ctx, where] {
      GameObject* o = ctx.ResolveObject(value, where);
      if (!o) return;
      T* t = AsObject(o, static_cast<T*>(nullptr));
      if (!t) ctx.Error(where, "'" + LogValue(value.dump()) + "' has no component of the wanted type");
      *slot = t;
    });
    return true;
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, const RefMap& map) { d = map.Remap(s.Get()); }
};

// ------------------------------------------------------------- fix-ups

template <typename T>
struct IsStdVector : std::false_type {};
template <typename T, typename A>
struct IsStdVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsStdArray : std::false_type {};
template <typename T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

template <typename T>
void CancelNestedFixups(const T& value, LoadContext& ctx) {
  if (ctx.fixups.empty()) return;
  if constexpr (IsStdVector<T>::value) {
    if (value.empty()) return;
    ctx.CancelFixupsIn(value.data(), value.data() + value.size());
    for (const auto& element : value) CancelNestedFixups(element, ctx);
  } else if constexpr (IsStdArray<T>::value) {
    for (const auto& element : value) CancelNestedFixups(element, ctx);
  } else if constexpr (Record<T>) {
    for (auto& e : FieldCodec<T>::Table().entries) e.cancel(value, ctx);
  }
}

}  // namespace engine
