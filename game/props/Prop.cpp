/*
 * Registers a marker component that other code finds by type.
 */
#include "game/props/Prop.h"

#include "engine/core/ComponentRegistry.h"

TW_REGISTER_COMPONENT(Prop)
