/*
 * Turns a JSON integer or string into an enum index. The output is written only on success; each
 * failure reports an error listing the accepted names and returns false, leaving the caller's
 * value as it was.
 */
#include "engine/ui/UIEnumCodec.h"

#include <cctype>

#include "engine/core/FieldCodec.h"

namespace engine::ui {

bool ReadEnumName(const Json& v, int& out, std::initializer_list<std::string_view> names, LoadContext& ctx,
                  const std::string& where) {
  auto list = [&] {
    std::string s;
    for (auto n : names) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
  };
  if (v.is_number_integer()) {
    int i = v.get<int>();
    if (i >= 0 && i < static_cast<int>(names.size())) {
      out = i;
      return true;
    }
    ctx.Error(where, "value " + std::to_string(i) + " is out of range (" + list() + ")");
    return false;
  }
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    int i = 0;
    for (auto n : names) {
      // Comparing lengths first keeps both indices in range. The unsigned char casts matter
      // because tolower is undefined for negative values.
      bool eq = n.size() == s.size();
      for (size_t k = 0; eq && k < n.size(); ++k)
        eq = std::tolower(static_cast<unsigned char>(n[k])) == std::tolower(static_cast<unsigned char>(s[k]));
      if (eq) {
        out = i;
        return true;
      }
      ++i;
    }
    ctx.Error(where, "unknown value '" + s + "' (" + list() + ")");
    return false;
  }
  ctx.Error(where, "expected a name (" + list() + "), got " + JsonTypeName(v));
  return false;
}

}  // namespace engine::ui
