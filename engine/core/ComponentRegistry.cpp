/*
 * Stores each component type once and finds it by registered name or C++ type; both maps point
 * into the deque, whose elements stay put as it grows.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Log.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() {
  // Built on first use, so registrations during static initialisation work in whatever order the
  // .cpp files run.
  static ComponentRegistry registry;
  return registry;
}

bool ComponentRegistry::Add(ComponentType type) {
  if (byName_.count(type.name) || byType_.count(type.type)) {
    Log::Error(Cat("Component type '", type.name, "' is registered twice"));
    return false;
  }
  types_.push_back(std::move(type));
  // Taken from the stored element, since `type` has been moved from.
  ComponentType* t = &types_.back();
  byName_[t->name] = t;
  byType_.emplace(t->type, t);
  return true;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& t : types_) out.push_back(t.name);
  return out;
}

}  // namespace engine
