#pragma once
// A list that the pointer drags inside the window of a clipping panel on the
// same object. Dragging moves the content (the object's children) and keeps
// the window still; on release the content glides on and slows down, and
// content pulled past its edges springs back so it covers the window (or,
// when smaller than the window, sits at `contentPivot`). Presses that start
// on buttons inside the list become drags once the pointer moves far enough,
// and then those buttons get no click.
//
// Units are the panel's own frame (canvas units unless the panel is scaled).
// The scroll view runs on real time, so it works while the game is paused.
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Signal.h"
#include "engine/ui/UIEnumCodec.h"
#include "engine/ui/UIEvents.h"

namespace engine::ui {
enum class ScrollMovement { Horizontal, Vertical, Unrestricted };
}  // namespace engine::ui

TW_UI_ENUM_CODEC(engine::ui::ScrollMovement, "Horizontal", "Vertical", "Unrestricted")

namespace engine::ui {

class UIPanel;

class UIScrollView : public Component, public UIPointerHandler {
 public:
  ScrollMovement movement = ScrollMovement::Vertical;
  bool momentum = true;
  float dampen = 6;  // per second: how fast a glide slows down
  bool restrictWithinPanel = true;
  Vec2 contentPivot{0, 1};    // which point of the content meets the same point of the window
  float springStrength = 10;  // per second: spring backs and CenterOn

  Signal<> onDragStarted, onDragFinished;

  static void Describe(FieldTable<UIScrollView>& t);

  UIPanel* Panel() const;
  // Bounds of the active elements below the object, in the panel's frame;
  // empty (all zero) when there are none.
  Rect ContentBounds() const;
  // How far the content must move to sit where restriction wants it.
  Vec2 ConstrainOffset() const;

  // Puts the content at its start (its pivot point on the window's) and stops any glide.
  void ResetPosition();
  // Moves the content by `delta` (panel units) under the still window.
  void MoveRelative(Vec2 delta);
  // Glides so that `child`'s origin comes to the window's centre (kept within
  // the content's edges when restricting); `instant` jumps there.
  void CenterOn(const Transform& child, bool instant = false);
  // Stops glides and springs.
  void Stop();

  bool IsDragging() const { return dragging_; }
  Vec2 Velocity() const { return velocity_; }
  bool IsSpringing() const { return springing_; }

  bool TakesDrag() const override { return true; }
  void OnPointerDown(const PointerEvent&) override;
  void OnDragStart(const PointerEvent&) override;
  void OnDrag(const PointerEvent& e) override;
  void OnDragEnd(const PointerEvent&) override;

 protected:
  void Update() override;

 private:
  Vec2 Restrict(Vec2 v) const;
  Vec2 ToPanel(Vec2 canvasDelta) const;

  bool dragging_ = false;
  bool springing_ = false;
  Vec2 springLeft_;  // content movement still to do for a CenterOn
  Vec2 velocity_;    // panel units per second
  Vec2 dragThisFrame_;
};

// Centres a scroll view on the nearest of this object's children when a drag
// ends (and when enabled); CenterOn picks a child itself. The scroll view is
// found above this object.
class UICenterOnChild : public Component {
 public:
  Signal<GameObject*> onCenter;

  void Recenter();
  void CenterOn(Transform* child);
  GameObject* CenteredObject() const { return centered_.Get(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  UIScrollView* ScrollView() const;
  Ref<GameObject> centered_;
  int connection_ = 0;
  Ref<UIScrollView> connectedTo_;
};

}  // namespace engine::ui
