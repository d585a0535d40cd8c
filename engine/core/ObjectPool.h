#pragma once
// Spawns copies of templates and recycles them instead of destroying them.
// A recycled copy is deactivated and kept under the pool's holder; the next
// spawn of the same template reactivates it (OnEnable runs again, Awake and
// Start do not).
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace engine {

class ObjectPool {
 public:
  explicit ObjectPool(World& world);
  ~ObjectPool();
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // A copy of `original` at a world position (rotation kept from the
  // template) under `parent` (a root when null), active.
  GameObject* Spawn(const GameObject& original, Vec3 position, GameObject* parent = nullptr);
  template <typename T>
  T* Spawn(const T& original, Vec3 position, GameObject* parent = nullptr) {
    GameObject* o = Spawn(original.gameObject(), position, parent);
    return o ? o->template GetComponent<T>() : nullptr;
  }
  // Deactivates a spawned copy and keeps it for reuse. Objects this pool did
  // not spawn are refused with a warning.
  void Recycle(GameObject* object);
  // Recycles every live copy of one template.
  void RecycleAll(const GameObject& original);
  // Live (spawned, not recycled) copies of a template.
  std::size_t CountSpawned(const GameObject& original) const;
  std::size_t CountPooled(const GameObject& original) const;

 private:
  struct Entry {
    std::vector<Ref<GameObject>> spawned;
    std::vector<Ref<GameObject>> pooled;
  };
  World& world_;
  Ref<GameObject> holder_;
  std::unordered_map<const GameObject*, Entry> entries_;
  std::unordered_map<const GameObject*, const GameObject*> originOf_;
};

}  // namespace engine
