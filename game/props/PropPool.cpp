/*
 * Looks through the live root objects for a filled PropPool and builds a holder when none is
 * found, so repeated calls share a pool without a global pointer.
 */
#include "game/props/PropPool.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

engine::ObjectPool& PropPool::Get(engine::World& world) {
  // A holder whose pool_ is already reset is passed over.
  for (const auto& root : world.Roots())
    if (!root->IsDestroyed())
      if (auto* pool = root->GetComponent<PropPool>(); pool && pool->pool_) return *pool->pool_;
  engine::GameObject* holder = world.CreateObject("PropPool");
  world.DontDestroyOnLoad(holder);
  auto* pool = holder->AddComponent<PropPool>();
  pool->pool_ = std::make_unique<engine::ObjectPool>(world);
  return *pool->pool_;
}

void PropPool::OnDestroy() { pool_.reset(); }

TW_REGISTER_COMPONENT(PropPool)
