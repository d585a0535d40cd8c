#pragma once
// Content may write interface enums by name ("Horizontal") or by number.
// TW_UI_ENUM_CODEC(Type, "Name0", "Name1", ...) at global scope, right after
// the enum, lists the names in value order.
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/FieldCodecFwd.h"

namespace engine::ui {
// Reads a name (case-insensitive) or an index below names.size() into `out`.
bool ReadEnumName(const Json& v, int& out, std::initializer_list<std::string_view> names, LoadContext& ctx,
                  const std::string& where);
}  // namespace engine::ui

#define TW_UI_ENUM_CODEC(Enum, ...)                                                          \
  namespace engine {                                                                         \
  template <>                                                                                \
  struct FieldCodec<Enum> {                                                                  \
    static bool Read(const Json& v, Enum& out, LoadContext& ctx, const std::string& where) { \
      int i = static_cast<int>(out);                                                         \
      if (!::engine::ui::ReadEnumName(v, i, {__VA_ARGS__}, ctx, where)) return false;        \
      out = static_cast<Enum>(i);                                                            \
      return true;                                                                           \
    }                                                                                        \
    static void Copy(Enum& d, const Enum& s, const RefMap&) { d = s; }                       \
  };                                                                                         \
  }
