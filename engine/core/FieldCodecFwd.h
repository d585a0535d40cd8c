#pragma once
// Declarations for a header that specializes FieldCodec<T> for its own value
// type, without the JSON library and the whole codec (FieldCodec.h): the
// specialization declares Read there and defines it in a source.
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

using Json = nlohmann::json;
class RefMap;
struct LoadContext;

template <typename T, typename Enable = void>
struct FieldCodec;

// The values an enumeration field accepts from content. Every enum read
// through the generic codec declares them once, at global scope, after the
// enum (in its header when several sources read it):
//   TW_ENUM_RANGE(engine::CameraClear, 0, 1);       // a value in 0..1
//   TW_ENUM_VALUES(engine::ForceMode, 0, 1, 2, 5);  // one of these
//   TW_ENUM_FLAGS(engine::Constraints, 0x7e);       // any set of these bits
template <typename E>
struct EnumRange;

}  // namespace engine

#define TW_ENUM_RANGE(Enum, Lo, Hi)                                                          \
  template <>                                                                                \
  struct engine::EnumRange<Enum> {                                                           \
    static constexpr bool Valid(std::int64_t v) { return v >= (Lo) && v <= (Hi); }           \
    static std::string Describe() { return std::to_string(Lo) + ".." + std::to_string(Hi); } \
  }
#define TW_ENUM_FLAGS(Enum, Mask)                                                                    \
  template <>                                                                                        \
  struct engine::EnumRange<Enum> {                                                                   \
    static constexpr bool Valid(std::int64_t v) { return v >= 0 && (v & ~std::int64_t(Mask)) == 0; } \
    static std::string Describe() { return "the flags of " + std::to_string(Mask); }                 \
  }
#define TW_ENUM_VALUES(Enum, ...)                                                            \
  template <>                                                                                \
  struct engine::EnumRange<Enum> {                                                           \
    static constexpr bool Valid(std::int64_t v) {                                            \
      for (std::int64_t x : {__VA_ARGS__})                                                   \
        if (v == x) return true;                                                             \
      return false;                                                                          \
    }                                                                                        \
    static std::string Describe() {                                                          \
      std::string s;                                                                         \
      for (std::int64_t x : {__VA_ARGS__}) s += (s.empty() ? "" : ", ") + std::to_string(x); \
      return s;                                                                              \
    }                                                                                        \
  }
