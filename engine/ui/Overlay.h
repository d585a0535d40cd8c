#pragma once
// Immediate-mode labels for debug overlays: call Overlay::Label from a
// component's OnGUI hook, every frame it should show. The UI system runs the
// OnGUI hooks after drawing the canvases and draws the queued labels on top.
// Rects are frame pixels (origin top-left, y down); the text is not clipped
// to its rect, it is placed in it by the alignment.
//
// Textures are cached per (text, style) while they are used: a label that
// keeps its text costs no re-rendering; one whose text changes every frame
// renders once per frame.
#include <string_view>

#include "engine/render/Renderer.h"

namespace engine::ui {

enum class OverlayAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

struct OverlayStyle {
  int fontSize = 16;  // pixels
  Color color = Color::White();
  OverlayAlign alignment = OverlayAlign::UpperLeft;
  bool wordWrap = false;  // wrap lines at the rect's width
};

class Overlay {
 public:
  // Queues a label for this frame's overlay pass; does nothing outside one.
  static void Label(const RectF& rect, std::string_view text, const OverlayStyle& style = {});
};

}  // namespace engine::ui
