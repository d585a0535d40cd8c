/*
 * Turns content JSON into object trees, either templates cached in the world or live objects.
 * Load, LoadFromJson, Build and BuildScene each make one LoadContext per document, which carries
 * the error prefix, the error count, the lookups and the queued fixups. BuildNode creates an
 * object, ApplyNode fills it in, and BuildChildren recurses into the nodes below. A "template" key
 * goes back into Load and may build another document before the current one goes on. Fixups run
 * once the tree stands, still between BeginBuild and EndBuild; live roots are woken only after
 * that.
 */
#include "engine/core/Templates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace engine {

// ------------------------------------------------------------ LoadContext

void LoadContext::Error(const std::string& where, const std::string& what) {
  // Counted as well as logged, because BuildScene returns this total to its caller.
  ++errors;
  Log::Error(Cat(origin, ": ", where, ": ", what));
}

// Drops the pending fixups whose slot lies in the half-open byte range [begin, end), for memory
// that is about to go away or be rewritten. Entries are emptied rather than erased, so the index
// that RunFixups is looping with stays right; it skips empty functions. Addresses are compared as
// integers because "<" on pointers into unrelated objects has no specified order.
void LoadContext::CancelFixupsIn(const void* begin, const void* end) {
  auto lo = reinterpret_cast<std::uintptr_t>(begin), hi = reinterpret_cast<std::uintptr_t>(end);
  for (auto& f : fixups) {
    auto at = reinterpret_cast<std::uintptr_t>(f.slot);
    if (at >= lo && at < hi) f.run = nullptr;
  }
}

// A string is looked up inside the document being built, through findObject. The object form loads
// a template and, if it has a "path", searches from that template's root. Every failure writes one
// error line and returns null.
GameObject* LoadContext::ResolveObject(const Json& value, const std::string& where) {
  if (value.is_string()) {
    std::string path = value.get<std::string>();
    GameObject* o = findObject ? findObject(path) : nullptr;
    if (!o) Error(where, "no object at path '" + LogValue(path) + "'");
    return o;
  }
  if (value.is_object() && value.contains("template") && value["template"].is_string()) {
    std::string path = value["template"].get<std::string>();
    GameObject* t = loadTemplate ? loadTemplate(path) : nullptr;
    if (!t) {
      Error(where, "template '" + LogValue(path) + "' could not be loaded");
      return nullptr;
    }
    if (value.contains("path") && value["path"].is_string()) {
      GameObject* o = t->Find(value["path"].get<std::string>());
      if (!o)
        Error(where, "template '" + LogValue(path) + "' has no object at '" +
                         LogValue(value["path"].get<std::string>()) + "'");
      return o;
    }
    return t;
  }
  Error(where, "expected a path or {\"template\": ...}, got " + JsonTypeName(value));
  return nullptr;
}

// The names carry their article so that they fit straight after "got " in an error line.
std::string JsonTypeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unknown value";
  }
}

// Checks the count, then the types, then the ranges, and writes only in the last pass, so a
// refused array leaves `out` untouched. Only v.size() elements are written: with fewer than
// maxCount, the caller's presets remain in the rest.
bool ReadFloats(const Json& v, float* out, int minCount, int maxCount, LoadContext& ctx,
                const std::string& where, const char* what) {
  if (!v.is_array() || static_cast<int>(v.size()) < minCount || static_cast<int>(v.size()) > maxCount) {
    ctx.Error(where, std::string("expected ") + what + ", got " + JsonTypeName(v));
    return false;
  }
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) {
      ctx.Error(where, std::string("expected ") + what + ", element " + std::to_string(i) + " is " +
                           JsonTypeName(v[i]));
      return false;
    }
  }
  // A JSON number is read as a double, and 1e300 is valid there but far above the largest float.
  // Converting such a value is undefined behaviour, so the check must come before the cast below.
  for (size_t i = 0; i < v.size(); ++i) {
    if (!FitsInFloat(v[i].get<double>())) {
      ctx.Error(where,
                std::string("expected ") + what + ", element " + std::to_string(i) + " is out of range");
      return false;
    }
  }
  for (size_t i = 0; i < v.size(); ++i) out[i] = static_cast<float>(v[i].get<double>());
  return true;
}

bool FieldCodec<Color>::Read(const Json& v, Color& out, LoadContext& ctx, const std::string& where) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      unsigned values[4] = {0, 0, 0, 255};
      bool ok = true;
      // i steps over digit pairs that begin at 1 + i. "#ff8000" has size 7, so i is 0, 2 and 4,
      // giving 255, 128 and 0, and alpha keeps its preset 255. With size 9, i = 6 reads the alpha
      // pair too.
      for (size_t i = 0; i + 1 < s.size() && ok; i += 2) {
        std::string part = s.substr(1 + i, 2);
        char* end = nullptr;
        unsigned long x = std::strtoul(part.c_str(), &end, 16);
        // strtoul stops at the first character it cannot use, so "1g" leaves `end` on the 'g' and
        // the whole colour is refused.
        ok = end && *end == 0;
        values[i / 2] = static_cast<unsigned>(x);
      }
      if (ok) {
        out = {values[0] / 255.f, values[1] / 255.f, values[2] / 255.f, values[3] / 255.f};
        return true;
      }
    }
    ctx.Error(where, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + LogValue(s) + "\"");
    return false;
  }
  // Alpha is preset to 1 and stays so when the array has only three numbers.
  float c[4] = {1, 1, 1, 1};
  if (!ReadFloats(v, c, 3, 4, ctx, where, "[r, g, b] or [r, g, b, a] in 0..1")) return false;
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

namespace templates {
namespace {

// Deeper trees than this are refused: building, waking and destroying a tree
// recurse once per level, and content never needs more than a few dozen.
constexpr int kMaxNodeDepth = 256;
// Node names inside error paths are cut to this length, so a huge name costs
// one short copy per node rather than a long one per node and field.
constexpr std::size_t kMaxPathNameBytes = 64;

// A root has an empty parentWhere, so its path is just its name; a child "Arm" of "Body" becomes
// "Body/Arm".
std::string NodeWhere(const std::string& parentWhere, const std::string& name) {
  std::string shown = LogValue(name, kMaxPathNameBytes);
  return parentWhere.empty() ? shown : parentWhere + "/" + shown;
}

// Each key is optional. One that is absent or unreadable leaves that part of the transform as it
// was, which on a template copy is the template's own value.
void ApplyTransform(GameObject& o, const Json& node, LoadContext& ctx, const std::string& where) {
  if (auto it = node.find("position"); it != node.end()) {
    Vec3 p = o.transform().LocalPosition();
    if (FieldCodec<Vec3>::Read(*it, p, ctx, where + ": position")) o.transform().SetLocalPosition(p);
  }
  if (auto it = node.find("rotation"); it != node.end()) {
    Quat q;
    if (FieldCodec<Quat>::Read(*it, q, ctx, where + ": rotation")) o.transform().SetLocalRotation(q);
  }
  if (auto it = node.find("scale"); it != node.end()) {
    if (it->is_number()) {
      float s = it->get<float>();
      o.transform().SetLocalScale({s, s, s});
    } else {
      Vec3 s{1, 1, 1};
      if (it->is_array() && it->size() == 2) s.z = 1;
      if (FieldCodec<Vec3>::Read(*it, s, ctx, where + ": scale")) {
        // Sets z again after the read, whatever the codec stored there, so [2, 3] always scales by
        // (2, 3, 1).
        if (it->size() == 2) s.z = 1;
        o.transform().SetLocalScale(s);
      }
    }
  }
}

// Bad entries are reported and skipped one at a time, so the others in the list still apply.
void ApplyComponents(GameObject& o, const Json& list, LoadContext& ctx, const std::string& where) {
  if (!list.is_array()) {
    ctx.Error(where + ": components", "expected an array, got " + JsonTypeName(list));
    return;
  }
  auto& registry = ComponentRegistry::Instance();
  // Holds only the types named by this one list. A type already on the object through its template
  // is not a duplicate here, and its fields are changed below.
  std::vector<const ComponentType*> listed;
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& cj = list[i];
    std::string cwhere = where + ": components[" + std::to_string(i) + "]";
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
      ctx.Error(cwhere, "a component needs a \"type\" name");
      continue;
    }
    std::string typeName = cj["type"].get<std::string>();
    const ComponentType* type = registry.Find(typeName);
    if (!type) {
      ctx.Error(cwhere, "unknown component '" + LogValue(typeName) + "'");
      continue;
    }
    // A second entry would apply its fields to the first one's component
    // again (and read its lists twice); one entry per type and node.
    if (std::find(listed.begin(), listed.end(), type) != listed.end()) {
      ctx.Error(cwhere,
                "component '" + typeName + "' is listed twice on this object; the second entry is ignored");
      continue;
    }
    listed.push_back(type);
    // Error paths use the index until the type is known, then the type name, which is easier to
    // find in the content.
    cwhere = where + ": " + typeName;
    // On a template copy, fields land on the existing component of that type.
    Component* target = nullptr;
    // typeid on the object gives its exact class, so a component of a derived class does not match
    // an entry for its base. Destroyed components are passed over so that fields never land on one
    // that is going away.
    for (auto& c : o.Components())
      if (!c->IsDestroyed() && std::type_index(typeid(*c)) == type->type) {
        target = c.get();
        break;
      }
    if (!target) target = o.AttachComponent(type->create());
    ApplyFields(*target, cj, ctx, cwhere);
  }
}

// Declared early because the functions call each other: BuildNode calls ApplyNode, which calls
// BuildChildren, which calls either of them one level deeper. Depth is 1 at the root of a
// document.
GameObject* BuildNode(World& world, const Json& node, GameObject* parent, LoadContext& ctx,
                      const std::string& where, bool asTemplate, int depth);

void ApplyNode(World& world, GameObject& o, const Json& node, LoadContext& ctx, const std::string& where,
               int depth);

void BuildChildren(World& world, GameObject& o, const Json& node, LoadContext& ctx, const std::string& where,
                   int depth) {
  auto it = node.find("children");
  if (it == node.end()) return;
  if (!it->is_array()) {
    ctx.Error(where + ": children", "expected an array, got " + JsonTypeName(*it));
    return;
  }
  // Comes before the depth check, so an empty list on the deepest allowed level is no error.
  if (it->empty()) return;
  // A node at depth 256 is still built, but its children would be at 257 and are refused. Testing
  // here, before the loop, gives one error line for the list rather than one per child.
  if (depth + 1 > kMaxNodeDepth) {
    ctx.Error(where + ": children", Cat("objects are nested more than ", kMaxNodeDepth,
                                        " levels deep; the deeper ones are left out"));
    return;
  }
  for (const Json& child : *it) {
    // {"override": "a/b", ...} changes an object that is already below this
    // one (a part of a template copy) instead of adding a child.
    if (child.is_object() && child.contains("override")) {
      const Json& path = child["override"];
      // The search sees the tree as it stands now, and entries run in document order, so an
      // override has to come after any entry that adds its target.
      GameObject* target = path.is_string() ? o.Find(path.get<std::string>()) : nullptr;
      if (!target) {
        ctx.Error(where + ": override", path.is_string()
                                            ? "no object at path '" + LogValue(path.get<std::string>()) + "'"
                                            : "expected a path, got " + JsonTypeName(path));
        continue;
      }
      ApplyNode(world, *target, child, ctx,
                where + "/" + LogValue(path.get<std::string>(), kMaxPathNameBytes), depth + 1);
      continue;
    }
    BuildNode(world, child, &o, ctx, where, false, depth + 1);
  }
}

// Must hold every key that BuildNode, ApplyNode and their helpers read. A key handled there but
// absent here would take effect and still be reported as unknown.
const char* const kNodeKeys[] = {"name",     "template", "override", "active",     "layer",   "tag",
                                 "position", "rotation", "scale",    "components", "children"};

// Only reports; the known keys of the same node are still applied.
void CheckKeys(const Json& node, LoadContext& ctx, const std::string& where) {
  for (auto it = node.begin(); it != node.end(); ++it) {
    bool known = false;
    for (const char* k : kNodeKeys) known |= it.key() == k;
    if (!known) ctx.Error(where, "unknown key '" + LogValue(it.key()) + "'");
  }
}

// Everything a node says about an object that exists already.
void ApplyNode(World& world, GameObject& o, const Json& node, LoadContext& ctx, const std::string& where,
               int depth) {
  CheckKeys(node, ctx, where);
  if (auto it = node.find("active"); it != node.end()) {
    bool active = true;
    if (FieldCodec<bool>::Read(*it, active, ctx, where + ": active")) o.SetActive(active);
  }
  if (auto it = node.find("layer"); it != node.end()) {
    int layer = 0;
    if (FieldCodec<int>::Read(*it, layer, ctx, where + ": layer")) {
      if (layer < 0 || layer > 31)
        ctx.Error(where + ": layer", "layer " + std::to_string(layer) + " is outside 0..31");
      else
        o.SetLayer(layer);
    }
  }
  if (auto it = node.find("tag"); it != node.end()) {
    std::string tag;
    if (FieldCodec<std::string>::Read(*it, tag, ctx, where + ": tag")) o.SetTag(tag);
  }
  ApplyTransform(o, node, ctx, where);
  if (auto it = node.find("components"); it != node.end()) ApplyComponents(o, *it, ctx, where);
  BuildChildren(world, o, node, ctx, where, depth);
}

// Returns null only for a node that is not an object or that has "override" where none is allowed.
// Every other problem is reported and an object still results, so the nodes below it can load.
GameObject* BuildNode(World& world, const Json& node, GameObject* parent, LoadContext& ctx,
                      const std::string& parentWhere, bool asTemplate, int depth) {
  if (!node.is_object()) {
    ctx.Error(parentWhere.empty() ? "/" : parentWhere, "expected an object node, got " + JsonTypeName(node));
    return nullptr;
  }
  std::string name = "Object";
  if (auto it = node.find("name"); it != node.end()) {
    if (it->is_string())
      name = it->get<std::string>();
    else
      ctx.Error(NodeWhere(parentWhere, "?") + ": name", "expected a string, got " + JsonTypeName(*it));
  }
  std::string where = NodeWhere(parentWhere, name);
  if (node.contains("override")) {
    ctx.Error(where, "\"override\" only works on a child of an object");
    return nullptr;
  }

  GameObject* o = nullptr;
  if (auto it = node.find("template"); it != node.end()) {
    // May build a whole other document, with a LoadContext of its own, before it returns.
    GameObject* t = it->is_string() ? ctx.loadTemplate(it->get<std::string>()) : nullptr;
    if (!t) {
      ctx.Error(where + ": template",
                it->is_string() ? "template '" + LogValue(it->get<std::string>()) + "' could not be loaded"
                                : "expected a string, got " + JsonTypeName(*it));
    } else {
      // BuildChildren passes asTemplate as false, so only the root of a template document is made
      // as a template object. Everything below it goes through the ordinary calls with its parent.
      o = (asTemplate && !parent) ? world.InstantiateTemplate(*t) : world.Instantiate(*t, parent);
      // The copy takes this node's name, or "Object" if it gives none, and not the name of the
      // template's root.
      if (o) o->SetName(name);
    }
  }
  // Also reached when the template failed to load: a bare object stands in, and the node's own
  // components and children are still applied to it.
  if (!o) o = asTemplate ? world.CreateTemplateObject(name) : world.CreateObject(name, parent);
  ApplyNode(world, *o, node, ctx, where, depth);
  return o;
}

void PrepareContext(World& world, LoadContext& ctx, std::function<GameObject*(std::string_view)> find) {
  ctx.findObject = std::move(find);
  // Captures only the world, not the context. TemplateRef fields keep a copy of this function and
  // may call it long after the context is gone, so it must hold nothing that dies with the load.
  ctx.loadTemplate = [&world](const std::string& path) { return Load(world, path); };
}

void RunFixups(LoadContext& ctx) {
  // Fixups may queue more (nested records); run until none are left.
  for (size_t i = 0; i < ctx.fixups.size(); ++i) {
    // Moved into a local before the call, because a running fixup may queue another and make the
    // vector reallocate under it. Cancelled entries are empty and skipped.
    auto fn = std::move(ctx.fixups[i].run);
    if (fn) fn();
  }
  ctx.fixups.clear();
}

}  // namespace

// The type comes from the component's dynamic class, so the caller may pass a plain Component
// reference. An unknown field or a failed read makes the result false, but the loop goes on so
// that one run reports all the bad fields.
bool ApplyFields(Component& component, const Json& fields, LoadContext& ctx, const std::string& where) {
  auto& registry = ComponentRegistry::Instance();
  const ComponentType* type = registry.Find(std::type_index(typeid(component)));
  if (!type) {
    ctx.Error(where, "component is not registered");
    return false;
  }
  bool ok = true;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type") continue;
    if (key == "enabled") {
      bool enabled = true;
      if (FieldCodec<bool>::Read(it.value(), enabled, ctx, where + ": enabled"))
        component.SetEnabled(enabled);
      continue;
    }
    const FieldInfo* f = type->FindField(key);
    if (!f) {
      ctx.Error(where, "unknown field '" + LogValue(key) + "'");
      ok = false;
      continue;
    }
    // "&=" does not short-circuit, so the read still happens when an earlier field has failed.
    ok &= f->read(&component, it.value(), ctx, where + ": " + key);
  }
  return ok;
}

// Unlike Build, this does not wake the result. A root is returned even if parts of it were
// reported as errors.
GameObject* LoadFromJson(World& world, const Json& node, const std::string& origin) {
  LoadContext ctx;
  ctx.origin = origin;
  // Captured by reference and null until BuildNode returns, so paths inside the document can be
  // resolved only from fixups, not while nodes are being read.
  GameObject* root = nullptr;
  PrepareContext(world, ctx,
                 [&root](std::string_view path) -> GameObject* { return root ? root->Find(path) : nullptr; });
  // Loading a template in mid-build gets here again while the outer build is still open, so
  // BeginBuild and EndBuild pairs nest.
  world.BeginBuild();
  root = BuildNode(world, node, nullptr, ctx, "", true, 1);
  RunFixups(ctx);
  world.EndBuild();
  return root;
}

GameObject* Load(World& world, const std::string& path) {
  auto& cache = world.TemplateCache();
  if (auto it = cache.find(path); it != cache.end()) {
    // A null entry means an earlier attempt failed or is still running. Either way nothing is
    // retried.
    if (!it->second)
      Log::Error(Cat("Template '", LogValue(path), "' is missing, broken, or includes itself"));
    return it->second;
  }
  // If A includes B and B includes A, the inner Load of A finds this null and fails, B gets a bare
  // object there, and A still finishes. The early returns below leave the null in place, so a
  // failed path is not read again.
  cache[path] = nullptr;  // guards against a template that includes itself
  auto file = resources::Find(path, {".json"});
  if (!file) {
    Log::Error(Cat("Template '", LogValue(path), "' not found in content"));
    return nullptr;
  }
  auto json = resources::LoadJson(path);
  if (!json) return nullptr;
  GameObject* root = LoadFromJson(world, *json, *file);
  // Looked up afresh, since nested loads may have added entries to the cache in the meantime.
  cache[path] = root;
  return root;
}

GameObject* Build(World& world, const Json& node, GameObject* parent, const std::string& origin) {
  LoadContext ctx;
  ctx.origin = origin;
  GameObject* root = nullptr;
  PrepareContext(world, ctx,
                 [&root](std::string_view path) -> GameObject* { return root ? root->Find(path) : nullptr; });
  world.BeginBuild();
  root = BuildNode(world, node, parent, ctx, "", false, 1);
  RunFixups(ctx);
  world.EndBuild();
  // Waking waits until the fixups have run, so components wake with their references filled in.
  if (root) world.Wake(*root);
  return root;
}

int BuildScene(World& world, const Json& scene, const std::string& origin) {
  LoadContext ctx;
  ctx.origin = origin;
  // Grows as roots are built and is complete when the fixups run, so a reference may point to
  // another root, even one listed later.
  std::vector<GameObject*> roots;
  PrepareContext(world, ctx, [&roots](std::string_view path) -> GameObject* {
    // "Body/Arm" is split into the root name "Body" and the rest "Arm". If two roots share a name,
    // the first one decides the result, even when the rest is not found below it.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots)
      if (r->Name() == first) return slash == std::string_view::npos ? r : r->Find(path.substr(slash + 1));
    return nullptr;
  });
  // Returns before BeginBuild, so no build is left open.
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
    ctx.Error("/", "a scene needs an \"objects\" array");
    return ctx.errors;
  }
  world.BeginBuild();
  for (const Json& node : scene["objects"])
    if (GameObject* o = BuildNode(world, node, nullptr, ctx, "", false, 1)) roots.push_back(o);
  RunFixups(ctx);
  world.EndBuild();
  // A separate loop, so that every root exists and is linked before any of them wakes.
  for (GameObject* r : roots) world.Wake(*r);
  // Covers this document's own lines; templates loaded on the way count theirs in their own
  // contexts.
  return ctx.errors;
}

}  // namespace templates

}  // namespace engine
