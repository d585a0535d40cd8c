/*
 * Registers UIPanel as a component; its behaviour is inline in the header.
 */
#include "engine/ui/UIPanel.h"

#include "engine/core/ComponentRegistry.h"

TW_REGISTER_COMPONENT_AS(engine::ui::UIPanel, "UIPanel")
