/*
 * Turns the events of the UIButton on the same object into a squeeze and a named message. Awake
 * connects click, press and release; without a UIButton it connects nothing. Press and Release
 * share pressed_ and restScale_, so the resting scale is saved once per press and put back once.
 * OnDisable releases too, so a button hidden while held does not stay small.
 */
#include "game/menus/MenuButton.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIMessage.h"

void MenuButton::Describe(engine::FieldTable<MenuButton>& t) {
  t.Field("target", &MenuButton::target)
      .Field("method", &MenuButton::method)
      .Field("pressScale", &MenuButton::pressScale);
}

void MenuButton::Awake() {
  auto* button = gameObject().GetComponent<engine::ui::UIButton>();
  if (!button) {
    engine::Log::Warning(
        engine::Cat("MenuButton on '", gameObject().Path(), "' has no UIButton; it never sends"));
    return;
  }
  // The handlers hold a Ref, not `this`, so an event after the component is gone does nothing.
  engine::Ref<MenuButton> self(this);
  button->onClick.Connect([self] {
    if (self) self->Send();
  });
  button->onPress.Connect([self] {
    if (self) self->Press();
  });
  button->onRelease.Connect([self] {
    if (self) self->Release();
  });
}

void MenuButton::OnDisable() { Release(); }

void MenuButton::Press() {
  // A second press would otherwise save the shrunk scale as the resting one: 0.94, then 0.8836.
  if (pressed_) return;
  pressed_ = true;
  restScale_ = transform().LocalScale();
  transform().SetLocalScale(restScale_ * pressScale);
}

void MenuButton::Release() {
  if (!pressed_) return;
  pressed_ = false;
  transform().SetLocalScale(restScale_);
}

bool MenuButton::Send() {
  if (method.empty()) return false;
  engine::GameObject* to = target.empty() ? &gameObject() : world().Find(target);
  if (!to) {
    engine::Log::Warning(engine::Cat("MenuButton on '", gameObject().Path(), "': no object '", target,
                                     "' for '", method, "'"));
    return false;
  }
  return engine::ui::Messages::Send(*to, method) > 0;
}

TW_REGISTER_COMPONENT(MenuButton)
