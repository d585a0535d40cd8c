#pragma once
// A button: press, release and click signals for code, click messages for
// content, and a tint over its widgets while pressed. The button's area is
// the rect of a UI element on its object (usually its background sprite).
//
// A press always ends in exactly one release: on pointer up, or when a drag
// of a scroll view takes the press over (then there is no click). A button
// that is not interactable lets taps through to what lies below it.
#include <vector>

#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Signal.h"
#include "engine/ui/UIEnumCodec.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/UIMessage.h"

namespace engine::ui {
// When a UIButtonMessage sends.
enum class MessageTrigger { OnClick, OnPress, OnRelease };
}  // namespace engine::ui

TW_UI_ENUM_CODEC(engine::ui::MessageTrigger, "OnClick", "OnPress", "OnRelease")

namespace engine::ui {

class UIButton : public Component, public UIPointerHandler {
 public:
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};
  Color disabledColor = Color::White();  // white leaves the art as it is
  Ref<GameObject> tintTarget;            // whose widgets are tinted; this object when empty
  std::vector<UIMessage> onClickMessages;

  Signal<> onPress, onRelease, onClick;

  static void Describe(FieldTable<UIButton>& t);

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  bool IsPressed() const { return pressed_; }

  bool WantsPointer() const override { return interactable_; }
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ApplyTint();
  bool interactable_ = true;
  bool pressed_ = false;
};

// Sends a named message to a target object (this object when none) on a
// click, press or release of its object. Code may retarget it at any time.
class UIButtonMessage : public Component, public UIPointerHandler {
 public:
  Ref<GameObject> target;
  std::string functionName;
  MessageTrigger trigger = MessageTrigger::OnClick;
  bool includeChildren = false;

  static void Describe(FieldTable<UIButtonMessage>& t);

  void Send();

  // Off when a button on the same object is not interactable.
  bool WantsPointer() const override;
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;
};

}  // namespace engine::ui
