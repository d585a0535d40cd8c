#include "game/props/PropHolder.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

void PropHolder::Reset(bool /*IsDesTroy*/) {
  if (engine::GameObject* prop = PropCurrent_.Get()) world().Destroy(prop);
  PropCurrent_ = nullptr;
}

TW_REGISTER_COMPONENT(PropHolder)
