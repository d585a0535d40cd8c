#pragma once
// One walk over a canvas in draw order (parents before children, siblings in
// order): every enabled element with its transform to frame pixels, its final
// alpha and the clip rect of the panels above it. Drawing walks the list
// forwards; tap routing walks it backwards, so the element drawn last (the
// topmost) gets the tap.
#include <vector>

#include "engine/ui/Layout.h"

namespace engine {
class Renderer;
}

namespace engine::ui {

class Canvas;
class UIRect;

struct UIItem {
  UIRect* rect = nullptr;
  Affine2 toScreen;  // element frame -> frame pixels
  float alpha = 1;   // final alpha (the element's own object included)
  bool clipped = false;
  Rect clip;  // frame pixels (min corner, y down) when clipped
};

// What a widget needs to draw itself.
struct UIDrawContext {
  Renderer& renderer;
  const UIItem& item;
  float canvasScale;  // frame pixels per canvas unit
};

// Appends the canvas's elements in draw order. Items whose clip rect is empty
// are still listed (with an empty clip) so callers can tell them apart.
void CollectItems(Canvas& canvas, std::vector<UIItem>& out);

// The topmost item under `pixel` that takes taps (see UIPointerHandler), or null.
const UIItem* HitTest(const std::vector<UIItem>& items, Vec2 pixel);

// True when the item's object takes taps: it is a raycast target or has an
// enabled pointer handler that wants them.
bool TakesTaps(const UIRect& rect);

}  // namespace engine::ui
