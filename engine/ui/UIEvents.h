#pragma once
// What interface components implement to hear the pointer. The UI system
// finds the topmost element under a press and talks to the handlers on that
// element's object: down, then up and click on release (no click when the
// pointer moved off the element or a drag took the press over). Drags go to
// the nearest handler on the object or above it that takes drags (a scroll
// view); when that is not the pressed object, the press is cancelled first.
#include "engine/core/Math.h"

namespace engine::ui {

struct PointerEvent {
  Vec2 pixels;            // frame pixels
  Vec2 canvas;            // canvas units
  Vec2 delta;             // canvas units moved since the last event (drags)
  bool canceled = false;  // up: the press ended without a click (a drag took it)
};

class UIPointerHandler {
 public:
  virtual ~UIPointerHandler() = default;
  // False turns the handler off for taps (a button that is not interactable):
  // the tap then goes to whatever is below.
  virtual bool WantsPointer() const { return true; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual bool TakesDrag() const { return false; }
  virtual void OnDragStart(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnDragEnd(const PointerEvent&) {}
};

}  // namespace engine::ui
