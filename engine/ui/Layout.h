#pragma once
// Pure layout maths of the interface: rectangles, 2D affine transforms from
// canvas units to screen pixels, the canvas fit rule, anchors and grid cells.
// Canvas units: the design resolution is 1920 x 1080; y points up and the
// origin is the centre of the canvas. Screen pixels: y points down, origin at
// the top-left corner.
#include <cmath>
#include <vector>

#include "engine/core/Math.h"

namespace engine::ui {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // x, y: minimum corner
  constexpr float XMax() const { return x + w; }
  constexpr float YMax() const { return y + h; }
  constexpr Vec2 Center() const { return {x + w / 2, y + h / 2}; }
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  constexpr bool Empty() const { return !(w > 0 && h > 0); }
  static Rect FromCenter(Vec2 c, Vec2 size) { return {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y}; }
  static Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::fmax(a.x, b.x), y0 = std::fmax(a.y, b.y);
    float x1 = std::fmin(a.XMax(), b.XMax()), y1 = std::fmin(a.YMax(), b.YMax());
    return {x0, y0, std::fmax(0.f, x1 - x0), std::fmax(0.f, y1 - y0)};
  }
  // The point at fractions (u, v) of the rect: (0, 0) the minimum corner.
  constexpr Vec2 At(Vec2 uv) const { return {x + uv.x * w, y + uv.y * h}; }
  bool operator==(const Rect&) const = default;
};

// p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // this * o: applies o first.
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Affine2 Inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-20f) return {0, 0, 0, 0, 0, 0};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // A local transform: scale, then turn by `degrees` about z, then move.
  static Affine2 TRS(Vec2 position, float degrees, Vec2 scale) {
    float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y};
  }
  // Turn in degrees (counter-clockwise in a y-up frame) of the x axis.
  float Angle() const { return std::atan2(b, a) * kRad2Deg; }
  Vec2 Scale() const { return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)}; }
};

// Axis-aligned bounds of a rect after a transform.
Rect TransformBounds(const Affine2& m, const Rect& r);

// How canvas units map onto a screen of pixel size `screen`: the whole design
// area stays visible, and the longer side of the screen gets more canvas.
struct CanvasFit {
  float scale = 1;   // pixels per canvas unit
  Vec2 size;         // canvas size in canvas units (at least the design size)
  Affine2 toScreen;  // canvas units (y up, centre origin) -> pixels (y down)
};
CanvasFit FitCanvas(Vec2 design, Vec2 screen);

// The rect of an element of `size` whose pivot (0..1 each axis; (0,0) is the
// lower-left corner) sits at the origin of its local frame.
inline Rect LocalRect(Vec2 size, Vec2 pivot) {
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// Anchors (in the parent's rect): where an anchored element goes.
struct AnchorResult {
  Vec2 position;  // local position of the element's pivot in the parent's frame
  Vec2 size;
};
// anchorMin/anchorMax are fractions of the parent rect; where they differ on
// an axis the element stretches, and `size` on that axis is added to the span
// (negative shrinks). `offset` moves the pivot from the anchor point (for a
// stretched axis, from the point between the anchors given by the pivot).
AnchorResult ApplyAnchors(const Rect& parentRect, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size,
                          Vec2 offset);

// Grid cells: the local position of the i-th laid-out child. Children fill a
// line of `perLine` cells (0: one endless line) and then start the next;
// horizontal grids fill rows left to right, top to bottom, vertical grids fill
// columns top to bottom. The first cell sits at the origin for a top-left
// pivot; other pivots shift the block so that pivot of the block of cell
// centres lands on the origin.
enum class GridArrangement { Horizontal, Vertical };
std::vector<Vec2> GridPositions(int count, GridArrangement arrangement, int perLine, Vec2 cell, Vec2 pivot);

}  // namespace engine::ui
