/*
 * Keeps 32 layer names and a collision matrix of one 32-bit row per layer, and fills both from a
 * JSON document. Everything collides at first; Load sets names, then clears the matrix bits of
 * ignored pairs through SetCollide, which keeps both halves equal. The layer_mask functions look
 * names up in the current physics world and fall back to the built-in "Default" layer when there
 * is none.
 */
#include "engine/physics/PhysicsLayers.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

PhysicsLayers::PhysicsLayers() {
  CollideAll();
  names_[0] = "Default";
}

// All 32 bits of each row are set, so a layer also collides with itself.
void PhysicsLayers::CollideAll() { rows_.fill(~0u); }

bool PhysicsLayers::Collide(int a, int b) const {
  // The range test must come before the shift and the array access; both are undefined for an
  // index outside 0..31.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (rows_[a] >> b) & 1u;
}

void PhysicsLayers::SetCollide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Warning(Cat("Physics: layer pair (", a, ", ", b, ") is out of range 0..31; ignored"));
    return;
  }
  // For layers 8 and 15 this touches bit 15 of row 8 and bit 8 of row 15. Writing just one would
  // make Collide depend on argument order.
  if (collide) {
    rows_[a] |= 1u << b;
    rows_[b] |= 1u << a;
  } else {
    rows_[a] &= ~(1u << b);
    rows_[b] &= ~(1u << a);
  }
}

const std::string& PhysicsLayers::Name(int layer) const {
  // The result is a reference, so the empty name needs an object that outlives the call.
  static const std::string kNone;
  return layer >= 0 && layer < 32 ? names_[layer] : kNone;
}

int PhysicsLayers::FromName(std::string_view name) const {
  // Unnamed layers hold empty strings; without this test an empty name would match the first of
  // them.
  if (name.empty()) return -1;
  // When two layers share a name, the lowest index wins.
  for (int i = 0; i < 32; ++i)
    if (names_[i] == name) return i;
  return -1;
}

void PhysicsLayers::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < 32) names_[layer] = std::move(name);
}

int PhysicsLayers::ParseLayer(const Json& v, const std::string& origin, const std::string& where, int& errors,
                              bool& all) const {
  all = false;
  if (v.is_number_integer()) {
    const int n = v.get<int>();
    if (n >= 0 && n < 32) return n;
  } else if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if (s == "*") {
      // The returned 0 only keeps the caller's negative test from firing; with all set, the caller
      // ignores the index.
      all = true;
      return 0;
    }
    if (int n = FromName(s); n >= 0) return n;
  }
  Log::Error(Cat(origin, ": ", where, ": ", v.dump(), " is not a layer name or number 0..31"));
  ++errors;
  return -1;
}

// Bad entries are logged and counted while the good ones still apply. The document is laid over
// the present state: pairs it does not list keep their setting, and nothing here turns a collision
// back on.
int PhysicsLayers::Load(const Json& doc, const std::string& origin) {
  int errors = 0;
  if (!doc.is_object()) {
    Log::Error(Cat(origin, ": expected an object with \"layers\" and \"ignore\""));
    return 1;
  }
  // Names are read before "ignore" so that pairs can use names defined in the same document.
  if (auto it = doc.find("layers"); it != doc.end()) {
    auto setName = [&](int index, const Json& name, const std::string& where) {
      if (index < 0 || index > 31 || !name.is_string()) {
        Log::Error(Cat(origin, ": ", where, ": expected a name for a layer 0..31"));
        ++errors;
        return;
      }
      names_[index] = name.get<std::string>();
    };
    if (it->is_array()) {
      for (size_t i = 0; i < it->size(); ++i)
        setName(static_cast<int>(i), (*it)[i], "layers[" + std::to_string(i) + "]");
    } else if (it->is_object()) {
      for (auto e = it->begin(); e != it->end(); ++e) {
        int index = -1;
        try {
          size_t used = 0;
          index = std::stoi(e.key(), &used);
          // stoi stops at the first non-digit, so "8x" gives 8 with one character used out of two
          // and is refused here. Text without a number, or one too large, throws instead.
          if (used != e.key().size()) index = -1;
        } catch (...) {
          index = -1;
        }
        setName(index, e.value(), "layers." + e.key());
      }
    } else {
      Log::Error(Cat(origin, ": layers: expected an array of names or an object of index to name"));
      ++errors;
    }
  }
  if (auto it = doc.find("ignore"); it != doc.end()) {
    if (!it->is_array()) {
      Log::Error(Cat(origin, ": ignore: expected an array of [layer, layer] pairs"));
      ++errors;
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        const Json& pair = (*it)[i];
        const std::string where = "ignore[" + std::to_string(i) + "]";
        if (!pair.is_array() || pair.size() != 2) {
          Log::Error(Cat(origin, ": ", where, ": expected [layer, layer]"));
          ++errors;
          continue;
        }
        bool allA = false, allB = false;
        // Both sides are parsed before either is tested, so a pair with two bad layers reports
        // both.
        const int a = ParseLayer(pair[0], origin, where, errors, allA);
        const int b = ParseLayer(pair[1], origin, where, errors, allB);
        if (a < 0 || b < 0) continue;
        // A plain layer makes its loop run once, "*" makes it run 0..31. [5, "*"] therefore clears
        // 32 pairs, including 5 with itself.
        for (int x = allA ? 0 : a; x <= (allA ? 31 : a); ++x)
          for (int y = allB ? 0 : b; y <= (allB ? 31 : b); ++y) SetCollide(x, y, false);
      }
    }
  }
  for (auto e = doc.begin(); e != doc.end(); ++e)
    if (e.key() != "layers" && e.key() != "ignore") {
      Log::Error(Cat(origin, ": ", e.key(), ": unknown field"));
      ++errors;
    }
  return errors;
}

namespace layer_mask {

std::uint32_t GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  for (std::string_view n : names) {
    // Repeated names are harmless because bits are or-ed: layers 0 and 8 give 1 | 256 = 257.
    const int layer = NameToLayer(n);
    if (layer < 0)
      Log::Warning(Cat("Physics: no layer named \"", n, "\""));
    else
      mask |= 1u << layer;
  }
  return mask;
}

int NameToLayer(std::string_view name) {
  PhysicsWorld* p = Physics::Current();
  return p ? p->Layers().FromName(name) : (name == "Default" ? 0 : -1);
}

std::string LayerToName(int layer) {
  PhysicsWorld* p = Physics::Current();
  return p ? p->Layers().Name(layer) : std::string(layer == 0 ? "Default" : "");
}

}  // namespace layer_mask

}  // namespace engine
