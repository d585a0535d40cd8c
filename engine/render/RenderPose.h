#pragma once
// Where an object is drawn this frame. Objects moved by physics (or children
// of one) are drawn at the pose interpolated between the last two physics
// steps, so slow motion stays smooth; everything else at its transform.
#include "engine/core/GameObject.h"

namespace engine {

struct RenderPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};  // lossy world scale
};

// `alpha` in [0, 1): fraction of a fixed step since the last physics state.
RenderPose ComputeRenderPose(const GameObject& object, float alpha);

}  // namespace engine
