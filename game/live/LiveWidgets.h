#pragma once
// Widget chores shared by the rows and strips of missions, achievements and
// the spin; every one does nothing for a missing widget.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class UILabel;
class UIPanel;
}  // namespace engine::ui

namespace live_widgets {

void SetText(const engine::Ref<engine::ui::UILabel>& label, std::string text);
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);
// A bar drawn by sliding its clip window: min(fraction x width, width) - width
// along x (-width is empty, 0 is full). A fraction that is not a number, or
// below 0, shows empty.
void SetBar(const engine::Ref<engine::ui::UIPanel>& panel, float fraction, float width);
// Sets the clip offset itself (-width .. 0).
void SetBarOffset(const engine::Ref<engine::ui::UIPanel>& panel, float offset);
// A claim button and its received label: claimed shows the label and hides
// the button; otherwise the button shows, white and clickable when
// `complete`, tinted with the menu's disabled colour and not clickable when not.
void SetClaimState(const engine::Ref<engine::GameObject>& button,
                   const engine::Ref<engine::GameObject>& received, bool claimed, bool complete);
// 0.28 + 0.1 x the object's place among its siblings, in seconds.
float AppearDelay(const engine::GameObject& object);
// The object's position on the canvas (or in the world), for the coin shower.
engine::Vec2 PositionOf(const engine::GameObject* object);

}  // namespace live_widgets
