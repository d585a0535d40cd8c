/*
 * Answers whether a point lies in a map's rectangle, computing the corners from the object's
 * current position on each call, so nothing needs updating when the map moves.
 */
#include "game/props/PlayArea.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

void PlayArea::Describe(engine::FieldTable<PlayArea>& t) {
  t.Field("min", &PlayArea::min).Field("max", &PlayArea::max);
}

// Position alone is added; rotation and scale have no effect. An object at (100, 0) with the
// default min gives (50, -20).
engine::Vec2 PlayArea::WorldMin() const {
  const engine::Vec3 at = transform().Position();
  return {at.x + min.x, at.y + min.y};
}

engine::Vec2 PlayArea::WorldMax() const {
  const engine::Vec3 at = transform().Position();
  return {at.x + max.x, at.y + max.y};
}

bool PlayArea::Contains(const engine::Vec3& p) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  const engine::Vec2 lo = WorldMin(), hi = WorldMax();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

PlayArea* PlayArea::Of(const engine::GameObject& root) {
  // An area on the root wins over one on a child.
  if (auto* area = root.GetComponent<PlayArea>()) return area;
  return root.GetComponentInChildren<PlayArea>(true);
}

TW_REGISTER_COMPONENT(PlayArea)
