/*
 * Projects the physics world's debug lines to the screen, and does nothing without a physics world
 * or with its debug drawing off.
 */
#include "engine/render/PhysicsDebugDraw.h"

#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

void DrawPhysicsDebug(World& world, Renderer& renderer, const CameraView& view) {
  const PhysicsWorld* physics = world.GetSystem<PhysicsWorld>();
  if (!physics || !physics->DebugDraw()) return;
  static std::vector<DebugLine> lines;  // reused: the overlay runs every frame
  lines.clear();
  physics->CollectDebugLines(lines);
  for (const DebugLine& l : lines) {
    Vec3 a = view.WorldToScreen(l.a), b = view.WorldToScreen(l.b);
    // A line with one end before the near plane is dropped whole, not clipped.
    if (a.z < view.nearClip || b.z < view.nearClip) continue;
    renderer.DrawLine({a.x, a.y}, {b.x, b.y}, l.color);
  }
}

}  // namespace engine
