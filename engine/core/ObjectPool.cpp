/*
 * Keeps two lists per template, keyed by the template's address: copies in use and copies waiting.
 * Spawn takes a waiting copy or instantiates one, and Recycle uses originOf_ to find the list a
 * copy goes back to. The lists hold Refs because copies can be destroyed outside the pool.
 */
#include "engine/core/ObjectPool.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

ObjectPool::ObjectPool(World& world) : world_(world) {
  GameObject* holder = world.CreateObject("ObjectPool");
  holder->SetActive(false);
  world.DontDestroyOnLoad(holder);
  holder_ = holder;
}

ObjectPool::~ObjectPool() {
  if (GameObject* h = holder_.Get()) world_.Destroy(h);
}

GameObject* ObjectPool::Spawn(const GameObject& original, Vec3 position, GameObject* parent) {
  Entry& e = entries_[&original];
  // Copies destroyed while waiting are dropped first, so back() below yields a live object.
  std::erase_if(e.pooled, [](auto& r) { return !r; });
  GameObject* obj = nullptr;
  if (!e.pooled.empty()) {
    obj = e.pooled.back().Get();
    e.pooled.pop_back();
    obj->transform().SetParent(parent ? &parent->transform() : nullptr, false);
    // Set after the parent, since a world position depends on it, and before activation, so
    // OnEnable sees the final place.
    obj->transform().SetPosition(position);
    obj->SetActive(true);
  } else {
    obj = world_.Instantiate(original, parent);
    if (!obj) return nullptr;
    obj->transform().SetPosition(position);
    // Kept through recycling, so a reused copy needs no new record.
    originOf_[obj] = &original;
    if (!obj->ActiveSelf()) obj->SetActive(true);
  }
  e.spawned.push_back(obj);
  return obj;
}

void ObjectPool::Recycle(GameObject* object) {
  if (!object || object->IsDestroyed()) return;
  auto it = originOf_.find(object);
  if (it == originOf_.end()) {
    Log::Warning(Cat("ObjectPool: ", object->Name(), " was not spawned by this pool"));
    return;
  }
  Entry& e = entries_[it->second];
  auto sp = std::find_if(e.spawned.begin(), e.spawned.end(), [&](auto& r) { return r.Get() == object; });
  if (sp == e.spawned.end()) return;  // already recycled
  // Removed before deactivation and pooled last: a nested Recycle from a disable callback stops at
  // the check above, and a nested Spawn cannot hand out this copy.
  e.spawned.erase(sp);
  object->SetActive(false);
  if (GameObject* h = holder_.Get()) object->transform().SetParent(&h->transform(), false);
  e.pooled.push_back(object);
}

void ObjectPool::RecycleAll(const GameObject& original) {
  auto it = entries_.find(&original);
  if (it == entries_.end()) return;
  // Iterates over a copy because Recycle erases from the original list.
  auto spawned = it->second.spawned;
  for (auto& r : spawned)
    if (GameObject* o = r.Get()) Recycle(o);
  std::erase_if(it->second.spawned, [](auto& r) { return !r; });
}

std::size_t ObjectPool::CountSpawned(const GameObject& original) const {
  auto it = entries_.find(&original);
  if (it == entries_.end()) return 0;
  // Destroyed copies may still be listed, so only live Refs count.
  return std::count_if(it->second.spawned.begin(), it->second.spawned.end(), [](auto& r) { return bool(r); });
}

std::size_t ObjectPool::CountPooled(const GameObject& original) const {
  auto it = entries_.find(&original);
  if (it == entries_.end()) return 0;
  return std::count_if(it->second.pooled.begin(), it->second.pooled.end(), [](auto& r) { return bool(r); });
}

}  // namespace engine
