#pragma once
// The part of the world a run may use: a rectangle in the x-y plane, given in
// the coordinates of its object (so it moves with the map instance). The run
// ends as soon as the figure's "spine1" leaves it, and the follow camera keeps
// its view inside it. One lives on each map template (on the root or a child).
//
// Scene fields (content keys): "min", "max" (corners, metres, relative to the
// object's world position; max > min on both axes).
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

class PlayArea : public engine::Component {
 public:
  engine::Vec2 min{-50, -20};
  engine::Vec2 max{150, 80};

  static void Describe(engine::FieldTable<PlayArea>& t);

  // World-space corners.
  engine::Vec2 WorldMin() const;
  engine::Vec2 WorldMax() const;
  // The world point lies inside the rectangle (edges included). A non-finite
  // point is outside.
  bool Contains(const engine::Vec3& worldPoint) const;

  // The play area of a map instance: the first PlayArea on `root` or below
  // it, active or not; null when the map declares none.
  static PlayArea* Of(const engine::GameObject& root);
};
