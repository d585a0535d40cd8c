/*
 * Registers a marker component that has no behaviour to run.
 */
#include "game/props/Pistol.h"

#include "engine/core/ComponentRegistry.h"

TW_REGISTER_COMPONENT(Pistol)
