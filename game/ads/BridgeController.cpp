#include "game/ads/BridgeController.h"

#include "engine/core/ComponentRegistry.h"

namespace Corvane::Bridge {

BridgeController* BridgeController::instance = nullptr;

void BridgeController::Awake() {
  if (!instance) instance = this;
}

void BridgeController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

}  // namespace Corvane::Bridge

TW_REGISTER_COMPONENT_AS(Corvane::Bridge::BridgeController, "BridgeController")
