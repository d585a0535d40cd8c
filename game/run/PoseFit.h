#pragma once
// How well a posed figure fits its vehicle before the launch: which grip
// points (hands, seat, feet) reach a vehicle body, and which body parts sit
// inside vehicle colliders. A part inside a collider it is not gripped to is
// pushed out violently once both turn physical, so a good pose has none, and
// at least one grip (or the figure rides loose). Used by the pose-check
// command and the content tests.
#include <string>
#include <vector>

#include "engine/core/Resources.h"

class StickMan;
class Vehicle;

struct PoseFit {
  struct Grip {
    std::string point;  // grip point's object name
    bool feet = false;
    bool reached = false;
    std::string body;          // object of the vehicle body it would hold ("" when none)
    bool drivenWheel = false;  // that body is a motor-driven wheel
    float x = 0, y = 0;        // world position of the point
  };
  struct Overlap {
    std::string part;      // body part
    std::string collider;  // vehicle collider's object
  };
  std::vector<Grip> grips;
  std::vector<Overlap> overlaps;
  // Body parts within reach of the launch arrow's end. On a vehicle the
  // vehicle launches the rider: an arrow push on a gripped figure lands on
  // the few parts at that point and tears them off at once.
  std::vector<std::string> pushed;
  int Reached(bool feet) const;
  // Grips that would hold a motor-driven wheel: the wheel's spin drags the
  // gripping part round with it and throws the rider off at the launch.
  int OnDrivenWheels() const;
  // Something holds (a hand or the seat), nothing holds a driven wheel, no
  // part is inside the vehicle and the arrow pushes nothing.
  bool Good() const {
    return Reached(false) > 0 && OnDrivenWheels() == 0 && overlaps.empty() && pushed.empty();
  }
};

PoseFit CheckPoseFit(StickMan& figure, Vehicle& vehicle);
engine::Json PoseFitJson(const PoseFit& fit);
