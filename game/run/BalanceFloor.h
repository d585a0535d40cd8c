#pragma once
// The balance worker's check for bodies that fell through the map: the floor
// is the bottom of the map's lowest solid static collider, and a body of the
// figure or the vehicle whose centre is under it (or at no finite place) has
// gone through every surface. Works during a run and after its end (when the
// end panel has hidden the play root).
class GamePlayCTL;

struct FloorCheck {
  int below = 0;       // bodies whose centre is below the floor
  float drop = 0;      // how far the lowest of them is below it, metres (finite ones only)
  bool known = false;  // the map has a solid static collider, so a floor
  float floor = 0;     // its world y, when known
};

FloorCheck CheckFloor(GamePlayCTL& gp);
