#pragma once
// A switch that flips on each click. Toggles with the same non-zero `group`
// form a radio group: turning one on turns the others off, and clicking the
// one that is on keeps it on. The `checkmark` object is shown while on.
#include <vector>

#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Signal.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/UIMessage.h"

namespace engine::ui {

class UIToggle : public Component, public UIPointerHandler {
 public:
  int group = 0;
  Ref<GameObject> checkmark;
  std::vector<UIMessage> onChangeMessages;
  Signal<bool> onChange;  // the new value

  static void Describe(FieldTable<UIToggle>& t);

  bool Value() const { return value_; }
  // Sets the value; with `notify`, fires onChange and the messages when it changed.
  void Set(bool value, bool notify = true);
  void SetQuiet(bool value) { Set(value, false); }

  void OnPointerClick(const PointerEvent&) override;

 protected:
  void OnEnable() override;

 private:
  bool value_ = false;
};

}  // namespace engine::ui
