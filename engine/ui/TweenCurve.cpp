/*
 * Decodes a tween curve from JSON: a string is an easing name, an array is a key list, and an
 * object may hold either or both. The codec's Read picks the form by JSON type and hands the parts
 * to ReadEase and ReadKeys. Those stop at the first problem, report it to the LoadContext with its
 * path (such as where.keys[2]) and return false. Output arguments are written only on success, so
 * a failed read leaves the caller's value as it was.
 */
#include "engine/ui/TweenCurve.h"

#include "engine/core/FieldCodec.h"

namespace engine {

namespace {

bool ReadKeys(const Json& v, ui::AnimationCurve& out, LoadContext& ctx, const std::string& where) {
  if (!v.is_array() || v.empty()) {
    ctx.Error(where, "expected an array of keys [time, value] or [time, value, inTangent, outTangent]");
    return false;
  }
  std::vector<ui::Keyframe> keys;
  // Notes which key forms were seen, so that a mixed list can be turned down after the loop.
  bool withTangents = false, withoutTangents = false;
  for (size_t i = 0; i < v.size(); ++i) {
    const Json& k = v[i];
    std::string at = where + "[" + std::to_string(i) + "]";
    float f[4] = {0, 0, 0, 0};
    if (!k.is_array() || (k.size() != 2 && k.size() != 4)) {
      ctx.Error(at, "expected [time, value] or [time, value, inTangent, outTangent]");
      return false;
    }
    for (size_t j = 0; j < k.size(); ++j) {
      if (!k[j].is_number()) {
        ctx.Error(at, "expected numbers, got " + JsonTypeName(k[j]));
        return false;
      }
      f[j] = k[j].get<float>();
    }
    (k.size() == 4 ? withTangents : withoutTangents) = true;
    keys.push_back({f[0], f[1], f[2], f[3]});
  }
  if (withTangents && withoutTangents) {
    ctx.Error(where, "give tangents for every key or for none");
    return false;
  }
  // Keys with four numbers keep their tangents. Keys with two carry zeros in those places and go
  // through Smooth instead.
  out = withTangents ? ui::AnimationCurve(std::move(keys)) : ui::AnimationCurve::Smooth(std::move(keys));
  return true;
}

bool ReadEase(const Json& v, ui::Ease& out, LoadContext& ctx, const std::string& where) {
  if (!v.is_string()) {
    ctx.Error(where, "expected an easing name, got " + JsonTypeName(v));
    return false;
  }
  auto e = ui::ParseEase(v.get<std::string>());
  if (!e) {
    ctx.Error(where, "unknown easing '" + v.get<std::string>() + "'");
    return false;
  }
  out = *e;
  return true;
}

}  // namespace

bool FieldCodec<ui::TweenCurve>::Read(const Json& v, ui::TweenCurve& out, LoadContext& ctx,
                                      const std::string& where) {
  // Fields are gathered in a local, because an object can fail halfway: a good "ease" followed by
  // bad "keys" must not leave out half changed. An empty object passes and gives the default
  // linear curve without keys.
  ui::TweenCurve c;
  if (v.is_string()) {
    if (!ReadEase(v, c.ease, ctx, where)) return false;
  } else if (v.is_array()) {
    if (!ReadKeys(v, c.keys, ctx, where)) return false;
  } else if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key() == "ease") {
        if (!ReadEase(it.value(), c.ease, ctx, where + ".ease")) return false;
      } else if (it.key() == "keys") {
        if (!ReadKeys(it.value(), c.keys, ctx, where + ".keys")) return false;
      } else {
        ctx.Error(where + "." + it.key(), "unknown field");
        return false;
      }
    }
  } else {
    ctx.Error(where, "expected an easing name, a key list or {\"ease\", \"keys\"}, got " + JsonTypeName(v));
    return false;
  }
  out = std::move(c);
  return true;
}

}  // namespace engine
