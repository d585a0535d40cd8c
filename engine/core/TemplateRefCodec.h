#pragma once
// How a TemplateRef field is read from content: {"template": "Folder/Name"}
// or null. The file must exist when the field is read; it is built on first use.
#include <string>
#include <utility>

#include "engine/core/FieldCodec.h"
#include "engine/core/Resources.h"
#include "engine/core/TemplateRef.h"

namespace engine {

template <typename T>
struct FieldCodec<TemplateRef<T>> {
  static bool Read(const Json& v, TemplateRef<T>& out, LoadContext& ctx, const std::string& where) {
    if (v.is_null()) {
      out = TemplateRef<T>{};
      return true;
    }
    auto it = v.is_object() ? v.find("template") : v.end();
    if (!v.is_object() || it == v.end() || !it->is_string() || v.size() != 1) {
      ctx.Error(where, "expected {\"template\": \"Folder/Name\"} or null, got " + JsonTypeName(v));
      return false;
    }
    std::string path = it->template get<std::string>();
    if (!resources::Find(path, {".json"})) {
      ctx.Error(where, "template '" + LogValue(path) + "' not found in content");
      out = TemplateRef<T>{};
      return false;
    }
    out = TemplateRef<T>(std::move(path), ctx.loadTemplate);
    return true;
  }
  static void Copy(TemplateRef<T>& d, const TemplateRef<T>& s, const RefMap&) { d = s; }
};

}  // namespace engine
