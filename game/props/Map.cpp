#include "game/props/Map.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/props/PropHolder.h"

void Map::Describe(engine::FieldTable<Map>& t) {
  t.Field("ID", &Map::ID)
      .Field("_CameraPropPosi", &Map::CameraPropPosi_)
      .Field("_CameraPropOrthoSize", &Map::CameraPropOrthoSize_)
      .Field("_ZoonBornQuadBG", &Map::ZoonBornQuadBG_)
      .Field("_PosiCenterToCreateBG", &Map::PosiCenterToCreateBG_);
}

std::vector<PropHolder*> Map::PropPlace() {
  for (auto& child : gameObject().Children())
    if (!child->IsDestroyed())
      if (auto* holder = child->GetComponent<PropHolder>()) PropPlaceholders.push_back(holder);
  return PropPlaceholders;
}

void Map::Spawner() {}

void Map::MapReset() {}

TW_REGISTER_COMPONENT(Map)
