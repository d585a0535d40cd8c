#pragma once
// Holds this body at its relative pose to the connected body (or the world)
// from when the joint was first built. Breaks like every joint (Joint.h).
#include "engine/physics/Joint.h"

namespace engine {

class FixedJoint : public Joint {
 public:
  static void Describe(FieldTable<FixedJoint>& t);
};

}  // namespace engine
