#include "game/live/AchievementManager.h"

#include "engine/core/ComponentRegistry.h"

AchievementManager* AchievementManager::instance = nullptr;

void AchievementManager::Awake() { instance = this; }

void AchievementManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

TW_REGISTER_COMPONENT(AchievementManager)
