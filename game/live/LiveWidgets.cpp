/*
 * Small helpers that resolve a widget reference at the moment of use and change its text,
 * visibility, bar or claim state. The bar helpers express progress as a clip offset, and
 * SetClaimState takes its disabled colour from live_host.
 */
#include "game/live/LiveWidgets.h"

#include <cmath>

#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "game/live/LiveHost.h"

namespace live_widgets {

void SetText(const engine::Ref<engine::ui::UILabel>& label, std::string text) {
  if (auto* l = label.Get()) l->SetText(std::move(text));
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (auto* o = object.Get()) o->SetActive(shown);
}

void SetBar(const engine::Ref<engine::ui::UIPanel>& panel, float fraction, float width) {
  if (!(fraction > 0)) fraction = 0;  // NaN too
  // With width 200, a fraction of 0.25 gives -150, and 1.3 is capped at 0 so the window can't
  // slide past full.
  SetBarOffset(panel, std::min(fraction * width, width) - width);
}

void SetBarOffset(const engine::Ref<engine::ui::UIPanel>& panel, float offset) {
  if (auto* p = panel.Get()) p->clipOffset.x = offset;
}

void SetClaimState(const engine::Ref<engine::GameObject>& button,
                   const engine::Ref<engine::GameObject>& received, bool claimed, bool complete) {
  SetShown(received, claimed);
  SetShown(button, !claimed);
  engine::GameObject* b = button.Get();
  // A claimed button is hidden already, so its tint and clickability stay as they were and
  // `complete` has no effect.
  if (!b || claimed) return;
  const engine::Color tint = complete ? engine::Color::White() : live_host::DisabledTint();
  if (auto* sprite = b->GetComponent<engine::ui::UISprite>()) sprite->color = tint;
  if (auto* uiButton = b->GetComponent<engine::ui::UIButton>()) uiButton->SetInteractable(complete);
}

float AppearDelay(const engine::GameObject& object) {
  // Sibling index 3 waits 0.58 seconds, so rows appear one after another.
  return 0.28f + 0.1f * static_cast<float>(object.transform().SiblingIndex());
}

engine::Vec2 PositionOf(const engine::GameObject* object) {
  if (!object) return {0, 0};
  const engine::Vec3 p = object->transform().Position();
  return {p.x, p.y};
}

}  // namespace live_widgets
