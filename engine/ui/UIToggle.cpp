/*
 * Holds one on/off value and keeps the checkmark object and the rest of the radio group in step
 * with it. Clicks go through Set, which ignores an unchanged value; while inactive it only stores
 * the value, and OnEnable later brings the checkmark up to date.
 */
#include "engine/ui/UIToggle.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace engine::ui {

void UIToggle::Describe(FieldTable<UIToggle>& t) {
  t.Property("value", &UIToggle::Value, &UIToggle::SetQuiet)
      .Field("group", &UIToggle::group)
      .Field("checkmark", &UIToggle::checkmark)
      .Field("onChange", &UIToggle::onChangeMessages);
}

void UIToggle::OnEnable() {
  if (GameObject* mark = checkmark.Get()) mark->SetActive(value_);
}

void UIToggle::Set(bool value, bool notify) {
  if (value == value_) return;
  value_ = value;
  if (!IsDestroyed() && IsActiveAndEnabled()) {
    if (GameObject* mark = checkmark.Get()) mark->SetActive(value_);
    if (value_ && group != 0) {
      // With A on, B.Set(true) makes A emit false before B emits true. A's nested call has value_
      // false, so it doesn't search the group again.
      for (auto* other : world().FindObjectsOfType<UIToggle>(true))
        if (other != this && other->group == group && other->value_) other->Set(false, notify);
    }
  }
  if (notify && IsActiveAndEnabled()) {
    onChange.Emit(value_);
    Messages::SendAll(onChangeMessages, gameObject());
  }
}

void UIToggle::OnPointerClick(const PointerEvent&) {
  if (group != 0 && value_) return;
  Set(!value_);
}

}  // namespace engine::ui

TW_REGISTER_COMPONENT_AS(engine::ui::UIToggle, "UIToggle")
