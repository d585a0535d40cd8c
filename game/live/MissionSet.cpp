#include "game/live/MissionSet.h"

#include "engine/core/ComponentRegistry.h"

MissionSet* MissionSet::_instance = nullptr;

void MissionSet::Awake() { _instance = this; }

void MissionSet::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

TW_REGISTER_COMPONENT(MissionSet)
