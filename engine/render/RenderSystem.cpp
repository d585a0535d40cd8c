/*
 * Draws one world into the frame: the background is cleared, the active drawables are gathered and
 * prepared once, then each camera culls, sorts and draws from that shared list. PrepareFrame has
 * run on the whole list before the first camera draws. DrawCamera called on its own works from the
 * list the last Render left behind.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/PhysicsDebugDraw.h"

namespace engine {

void RenderSystem::Render(World& world, float alpha) {
  if (suspended_) return;
  auto cameras = Camera::AllCameras(world);
  Color clear = fallbackClear;
  if (!cameras.empty() && cameras.front()->clearFlags == CameraClear::SolidColor)
    clear = cameras.front()->backgroundColor;
  renderer_.BeginFrame(clear);

  frameDrawables_.clear();
  for (Drawable* d : Drawable::All())
    if (&d->world() == &world && d->IsActiveAndEnabled()) frameDrawables_.push_back(d);
  for (Drawable* d : frameDrawables_) d->PrepareFrame(alpha);

  lastDrawn_ = 0;
  for (size_t i = 0; i < cameras.size(); ++i) {
    const Camera& cam = *cameras[i];
    // The first camera's colour already went into BeginFrame. Later ones paint over the frame,
    // with alpha forced to 1 because FillRect blends.
    if (i > 0 && cam.clearFlags == CameraClear::SolidColor) {
      Color bg = cam.backgroundColor;
      bg.a = 1;
      renderer_.FillRect(
          {0, 0, static_cast<float>(renderer_.Width()), static_cast<float>(renderer_.Height())}, bg);
    }
    DrawCamera(world, cam);
  }
  if (Camera* main = Camera::Main(); main && &main->world() == &world)
    DrawPhysicsDebug(
        world, renderer_,
        main->View(static_cast<float>(renderer_.Width()), static_cast<float>(renderer_.Height())));
}

void RenderSystem::DrawCamera(World&, const Camera& cam) {
  const CameraView view =
      cam.View(static_cast<float>(renderer_.Width()), static_cast<float>(renderer_.Height()));
  const Quat toCamera = view.rotation.Inverse();
  items_.clear();
  for (Drawable* d : frameDrawables_) {
    if (!cam.DrawsLayer(d->gameObject().Layer())) continue;
    // Depth is taken at the pose's position, so a large sprite vanishes whole once that point
    // passes a clip plane.
    float depth = (toCamera * (d->Pose().position - view.position)).z;
    if (depth < cam.nearClipPlane || depth > cam.farClipPlane) continue;
    items_.push_back({d, d->sortingLayer.Order(), d->orderInLayer, depth, d->Sequence()});
  }
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;  // farther first
    // std::sort is not stable, so ties in layer, order and depth are settled by sequence.
    return a.sequence < b.sequence;
  });
  for (const Item& it : items_) it.drawable->Draw(renderer_, view);
  lastDrawn_ += static_cast<int>(items_.size());
}

}  // namespace engine
