#include "engine/ui/UIPanel.h"

TW_REGISTER_COMPONENT_AS(engine::ui::UIPanel, "UIPanel")
