/*
 * Gives the static instance pointer its storage, null before the first Awake, and registers the
 * component.
 */
#include "game/ads/AppTrackingTransparencyController.h"

#include "engine/core/ComponentRegistry.h"

AppTrackingTransparencyController* AppTrackingTransparencyController::instance = nullptr;

TW_REGISTER_COMPONENT(AppTrackingTransparencyController)
