#include "game/menus/BtnLevel.h"

#include "engine/core/ComponentRegistry.h"
#include "game/props/Map.h"

void BtnLevel::Describe(engine::FieldTable<BtnLevel>& t) {
  t.Field("ID", &BtnLevel::ID).Field("_ThisMap", &BtnLevel::ThisMap_);
}

TW_REGISTER_COMPONENT(BtnLevel)
