#include "game/run/BlocksLaunch.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

bool BlocksLaunch::AnyOpen(const engine::World& world) {
  // Only active objects are searched, so a closed panel never counts.
  for (BlocksLaunch* marker : world.FindObjectsOfType<BlocksLaunch>(false))
    if (marker->Enabled() && !marker->IsDestroyed() && marker->gameObject().ActiveInHierarchy()) return true;
  return false;
}

TW_REGISTER_COMPONENT(BlocksLaunch)
