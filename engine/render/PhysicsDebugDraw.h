#pragma once
// Physics debug lines (colliders, joints, contacts) drawn over the frame
// when the physics world has its debug drawing switched on.
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {

void DrawPhysicsDebug(World& world, Renderer& renderer, const CameraView& view);

}  // namespace engine
