/*
 * Turns pointer events into button signals, click messages and a tint, and lets a second component
 * send one named message on a chosen event. The press and release handlers set pressed_, then
 * tint, then emit, so a listener already sees the new state. UIButtonMessage hears the pointer by
 * itself and looks at a button on the same object only to decide whether it wants taps.
 */
#include "engine/ui/UIButton.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/UIWidget.h"

namespace engine::ui {

void UIButton::Describe(FieldTable<UIButton>& t) {
  t.Property("interactable", &UIButton::Interactable, &UIButton::SetInteractable)
      .Field("pressedColor", &UIButton::pressedColor)
      .Field("disabledColor", &UIButton::disabledColor)
      .Field("tintTarget", &UIButton::tintTarget)
      .Field("onClick", &UIButton::onClickMessages);
}

void UIButton::SetInteractable(bool interactable) {
  interactable_ = interactable;
  if (!interactable) pressed_ = false;
  if (IsActiveAndEnabled()) ApplyTint();  // content sets this before the button is attached
}

void UIButton::ApplyTint() {
  GameObject* target = tintTarget.Get();
  if (!target) target = &gameObject();
  // Not interactable wins over pressed; white is the resting tint, which also undoes an earlier
  // one.
  Color tint = !interactable_ ? disabledColor : pressed_ ? pressedColor : Color::White();
  for (auto* w : target->GetComponents<UIWidget>()) w->SetStateTint(tint);
}

void UIButton::OnEnable() {
  if (!gameObject().GetComponent<UIRect>())
    Log::Warning(Cat("UIButton on '", gameObject().Path(),
                     "' has no UI element to give it an area; it takes no taps"));
  ApplyTint();
}

void UIButton::OnDisable() {
  // Cleared before tinting, otherwise a button switched off while held would keep pressedColor. No
  // onRelease is emitted here.
  pressed_ = false;
  ApplyTint();
}

void UIButton::OnPointerDown(const PointerEvent&) {
  pressed_ = true;
  ApplyTint();
  onPress.Emit();
}

void UIButton::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  ApplyTint();
  onRelease.Emit();
}

void UIButton::OnPointerClick(const PointerEvent&) {
  onClick.Emit();
  // Code listeners run before the content's messages.
  Messages::SendAll(onClickMessages, gameObject());
}

void UIButtonMessage::Describe(FieldTable<UIButtonMessage>& t) {
  t.Field("target", &UIButtonMessage::target)
      .Field("functionName", &UIButtonMessage::functionName)
      .Field("trigger", &UIButtonMessage::trigger)
      .Field("includeChildren", &UIButtonMessage::includeChildren);
}

void UIButtonMessage::Send() {
  if (functionName.empty()) return;
  GameObject* to = target.Get();
  Messages::Send(to ? *to : gameObject(), functionName, includeChildren);
}

bool UIButtonMessage::WantsPointer() const {
  auto* b = gameObject().GetComponent<UIButton>();
  // Only an enabled button that is not interactable turns this off; with the button missing or
  // disabled, the message still answers taps.
  return !b || !b->Enabled() || b->Interactable();
}

void UIButtonMessage::OnPointerDown(const PointerEvent&) {
  if (trigger == MessageTrigger::OnPress) Send();
}

void UIButtonMessage::OnPointerUp(const PointerEvent&) {
  if (trigger == MessageTrigger::OnRelease) Send();
}

void UIButtonMessage::OnPointerClick(const PointerEvent&) {
  if (trigger == MessageTrigger::OnClick) Send();
}

}  // namespace engine::ui

TW_REGISTER_COMPONENT_AS(engine::ui::UIButton, "UIButton")
TW_REGISTER_COMPONENT_AS(engine::ui::UIButtonMessage, "UIButtonMessage")
