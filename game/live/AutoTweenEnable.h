#pragma once
// Opens a panel with its tweens and closes it by playing its first alpha tween
// backwards. Each time its object becomes active it plays every tween forward
// from its start (the first alpha tween forward from where it stands);
// Close() plays the first alpha tween in reverse, and the object deactivates
// itself when that reverse run ends (at once without an alpha tween).
//
// Scene fields: "alphas", "scales", "positions" (tweens, usually on the
// panel's window and its children).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class TweenAlpha;
class TweenScale;
class TweenPosition;
}  // namespace engine::ui

class AutoTweenEnable : public engine::Component {
 public:
  std::vector<engine::Ref<engine::ui::TweenAlpha>> alphas;
  std::vector<engine::Ref<engine::ui::TweenScale>> scales;
  std::vector<engine::Ref<engine::ui::TweenPosition>> positions;

  static void Describe(engine::FieldTable<AutoTweenEnable>& t);
  void OnEnable() override;
  void OnDestroy() override;

  void Close();
  // A Close() is running: the panel deactivates when the fade ends.
  bool IsClosing() const { return closing_; }

 private:
  void Watch();
  engine::Ref<engine::ui::TweenAlpha> watched_;
  int connection_ = 0;
  bool closing_ = false;
};
