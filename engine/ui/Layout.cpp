/*
 * Works out where interface elements go, using only the arguments passed in. FitCanvas sets the
 * canvas size and its mapping to pixels, ApplyAnchors places an element inside a parent rect, and
 * GridPositions lays out cells.
 */
#include "engine/ui/Layout.h"

#include <algorithm>

namespace engine::ui {

Rect TransformBounds(const Affine2& m, const Rect& r) {
  // Rotation or a y flip can make any corner the extreme one, so all four are compared.
  Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.XMax(), r.y}), m.Apply({r.x, r.YMax()}),
               m.Apply({r.XMax(), r.YMax()})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

CanvasFit FitCanvas(Vec2 design, Vec2 screen) {
  CanvasFit fit;
  // Written as a negation so that NaN sizes also end here, with scale 1 and the identity
  // transform.
  if (!(design.x > 0 && design.y > 0 && screen.x > 0 && screen.y > 0)) {
    fit.size = design;
    return fit;
  }
  // A 1920 x 1080 design on 1024 x 768 pixels gets scale 0.533 and a canvas of 1920 x 1440.
  fit.scale = std::min(screen.x / design.x, screen.y / design.y);
  fit.size = {screen.x / fit.scale, screen.y / fit.scale};
  fit.toScreen = {fit.scale, 0, 0, -fit.scale, screen.x / 2, screen.y / 2};
  return fit;
}

AnchorResult ApplyAnchors(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size,
                          Vec2 offset) {
  AnchorResult r;
  auto axis = [&](float pMin, float pSize, float aMin, float aMax, float piv, float sz, float off, float& pos,
                  float& outSize) {
    float lo = pMin + aMin * pSize, hi = pMin + aMax * pSize;
    outSize = (hi - lo) + sz;
    if (aMin == aMax) outSize = sz;
    // The pivot point of the element's span when the span is centred on its
    // anchors (for a point anchor: the anchor itself).
    float spanLo = (lo + hi) / 2 - outSize / 2;
    // Parent span 0..100, anchors 0 and 1, size -20: outSize is 80 and spanLo 10, so pivot 0.5
    // lands at 50.
    pos = (aMin == aMax ? lo : spanLo + piv * outSize) + off;
  };
  axis(parent.x, parent.w, anchorMin.x, anchorMax.x, pivot.x, size.x, offset.x, r.position.x, r.size.x);
  axis(parent.y, parent.h, anchorMin.y, anchorMax.y, pivot.y, size.y, offset.y, r.position.y, r.size.y);
  return r;
}

std::vector<Vec2> GridPositions(int count, GridArrangement arrangement, int perLine, Vec2 cell, Vec2 pivot) {
  std::vector<Vec2> out;
  if (count <= 0) return out;
  out.reserve(count);
  int maxCol = 0, maxRow = 0;
  for (int i = 0; i < count; ++i) {
    int along = perLine > 0 ? i % perLine : i;
    int across = perLine > 0 ? i / perLine : 0;
    int col = arrangement == GridArrangement::Horizontal ? along : across;
    int row = arrangement == GridArrangement::Horizontal ? across : along;
    maxCol = std::max(maxCol, col);
    maxRow = std::max(maxRow, row);
    out.push_back({col * cell.x, -row * cell.y});
  }
  // Block of cell centres spans x in [0, maxCol * w] and y in [-maxRow * h, 0].
  Vec2 shift{-pivot.x * maxCol * cell.x, (1 - pivot.y) * maxRow * cell.y};
  // Five cells in rows of three, centre pivot: maxCol is 2 and maxRow 1, so the shift is (-w, h /
  // 2) and the last cell moves from (w, -h) to (0, -h / 2).
  for (auto& p : out) p += shift;
  return out;
}

}  // namespace engine::ui
