#pragma once
// Draws the world once per frame: every active camera in depth order, each
// drawing the sprites and particle systems on its layers, then the physics
// debug lines over the main camera's view when physics asks for them.
// The interface toolkit's system, added after this one, draws on top.
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;
class Drawable;

class RenderSystem final : public System {
 public:
  // `renderer` must outlive the system.
  explicit RenderSystem(Renderer& renderer) : renderer_(renderer) {}

  Renderer& renderer() { return renderer_; }

  // While suspended (the phone app is in the background) nothing is drawn.
  void SetSuspended(bool suspended) { suspended_ = suspended; }
  bool Suspended() const { return suspended_; }

  // Frame background when no camera clears.
  Color fallbackClear = Color::Black();

  // Drawables drawn by the last frame (tests and benchmarks).
  int LastDrawnCount() const { return lastDrawn_; }

  void Render(World& world, float alpha) override;
  // Draws the world's drawables as one camera sees them (the frame is not cleared).
  void DrawCamera(World& world, const Camera& camera);

 private:
  struct Item {
    Drawable* drawable;
    int layer, order;
    float depth;
    std::uint64_t sequence;
  };
  Renderer& renderer_;
  bool suspended_ = false;
  int lastDrawn_ = 0;
  std::vector<Drawable*> frameDrawables_;
  std::vector<Item> items_;
};

}  // namespace engine
