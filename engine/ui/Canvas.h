#pragma once
// The root of an interface: its children are drawn over the world in canvas
// units. The design resolution (1920 x 1080) always fits on the screen; the
// longer side of a screen of another shape gets more canvas, so elements
// anchored to the edges follow the edges and the rest keeps its size.
//
// With `scaleToWorld` the canvas object's scale is set so that the canvas is
// 2 world units tall (origin at its centre): world positions of interface
// objects then read -1..1 from the bottom to the top of the screen, whatever
// the resolution, which is what game code that places effects by world
// position expects.
#include "engine/ui/UIRect.h"

namespace engine::ui {

class Canvas : public UIRect {
 public:
  Canvas() { AddKindBits(kKindCanvas); }
  Vec2 designSize{1920, 1080};
  int sortOrder = 0;  // higher canvases draw later and get taps first
  bool scaleToWorld = true;

  template <typename Table>
  static void Describe(Table& t) {
    t.Field("designSize", &Canvas::designSize)
        .Field("sortOrder", &Canvas::sortOrder)
        .Field("scaleToWorld", &Canvas::scaleToWorld);
  }

  // The canvas rect: its current size, centred on the origin.
  Rect LocalRect() const override { return Rect::FromCenter({0, 0}, fit_.size); }
  Rect HitRect() const override { return LocalRect(); }
  const CanvasFit& Fit() const { return fit_; }
  // Fits the canvas on a frame of `screen` pixels (done by the UI system each frame).
  void SetScreenSize(Vec2 screen);

  // Frame pixels <-> canvas units.
  Vec2 ScreenToCanvas(Vec2 pixels) const { return fit_.toScreen.Inverse().Apply(pixels); }
  Vec2 CanvasToScreen(Vec2 units) const { return fit_.toScreen.Apply(units); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  CanvasFit fit_;
};

}  // namespace engine::ui
