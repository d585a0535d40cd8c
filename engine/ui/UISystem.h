#pragma once
// The interface in the frame. Added to a world after Input and the render
// system, it
//   - routes the pointer (PreFrame): the topmost element under a press gets
//     it, and the press is claimed from the world (Input::ConsumePointer), so
//     world handlers skip it; presses that hit no element go to the world;
//   - runs tween components and code-made tweens (Update);
//   - lays out canvases: screen fit, anchors, label sizes (LateUpdate);
//   - draws every canvas over the world, then runs OnGUI hooks and draws the
//     overlay labels (Render).
// Canvases are the Canvas components with no canvas above them, drawn in
// sortOrder order (ties: the order they were enabled).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UITree.h"

namespace engine {
class Input;
}

namespace engine::ui {

class Canvas;
class UITweener;

class UISystem final : public System {
 public:
  UISystem();
  ~UISystem() override;

  // Distance (canvas units) the pointer must move before a press becomes a drag.
  float dragThreshold = 15;

  // The frame size the canvases fit; by default the current renderer's frame
  // (the design size when there is none). Tests without a renderer set it.
  void SetScreenSize(Vec2 pixels) { screenOverride_ = pixels; }
  Vec2 ScreenSize() const;

  TweenRunner& Tweens() { return runner_; }
  // The canvases in draw order: enabled root canvases by sortOrder, then by
  // the order they were enabled.
  std::vector<Canvas*> Canvases(World& world);
  // The topmost element that takes taps under a frame pixel, or null.
  UIRect* ElementAt(World& world, Vec2 pixels);
  // Elements drawn by the last frame.
  int LastDrawnCount() const { return lastDrawn_; }

  void PreFrame(World& world) override;
  void Update(World& world) override;
  void LateUpdate(World& world) override;
  void Render(World& world, float alpha) override;

  // Overlay labels of the current pass (Overlay::Label).
  void QueueOverlay(const RectF& rect, std::string_view text, const OverlayStyle& style);

 private:
  friend class UITweener;
  friend class Canvas;
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  void AddTween(UITweener& tween);
  void RemoveTween(UITweener& tween);
  void AdoptExisting(World& world);
  void Layout(Canvas& canvas);
  void Route(World& world, Input& input);
  void CollectAll(World& world, std::vector<UIItem>& out);
  void DrawOverlay(Renderer& renderer);

  struct Press {
    bool active = false;
    Ref<GameObject> target;
    Vec2 start, last;  // frame pixels
    bool dragging = false, canceled = false;
    Ref<GameObject> dragObject;
  };
  void EndPress(World& world, Vec2 pixels, bool released);

  Vec2 screenOverride_;
  TweenRunner runner_;
  std::vector<UITweener*> tweens_;
  std::vector<Ref<Canvas>> canvases_;  // enabled canvases, in the order they were enabled
  bool adopted_ = false;
  Press press_;
  std::vector<UIItem> items_;
  int lastDrawn_ = 0;
  Input* mappedInput_ = nullptr;
  Ref<Canvas> primary_;

  struct OverlayCommand {
    RectF rect;
    std::string text;
    OverlayStyle style;
  };
  struct OverlayTexture {
    std::unique_ptr<Texture> texture;
    std::int64_t usedFrame = 0;
  };
  bool inOverlayPass_ = false;
  std::vector<OverlayCommand> overlay_;
  std::unordered_map<std::string, OverlayTexture> overlayCache_;
  const Renderer* overlayRenderer_ = nullptr;
  std::int64_t overlayFrame_ = 0;
};

}  // namespace engine::ui
