#pragma once
// Base of the components that cameras draw (sprites, particle systems): a
// sorting layer and an order inside it. Cameras draw by sorting layer, then
// order, then farther first, then the order the drawables were made.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/RenderPose.h"
#include "engine/render/SortingLayers.h"

namespace engine {

class Renderer;
struct CameraView;

class Drawable : public Component {
 public:
  Drawable();
  ~Drawable() override;

  SortingLayer sortingLayer;
  int orderInLayer = 0;

  // Registers with the cameras; subclasses that override call it.
  void Awake() override;

  // Once per rendered frame, before any camera draws: the pose to draw at.
  virtual void PrepareFrame(float alpha);
  // Draws into the frame as `view` sees it. The pose is the prepared one.
  virtual void Draw(Renderer& renderer, const CameraView& view) = 0;

  const RenderPose& Pose() const { return pose_; }
  std::uint64_t Sequence() const { return sequence_; }

  // Every awake drawable of every world (the render system filters).
  static const std::vector<Drawable*>& All();

 protected:
  RenderPose pose_;

 private:
  std::uint64_t sequence_;
  int index_ = -1;  // slot in All()
};

}  // namespace engine
