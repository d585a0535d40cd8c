/*
 * Keeps a canvas fitted to the screen and listed with the UISystem while enabled. Awake fits it to
 * its own design size, and later SetScreenSize calls refit it.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

void Canvas::Awake() {
  pivot = {0.5f, 0.5f};
  SetScreenSize(designSize);
}

void Canvas::OnEnable() {
  UIRect::OnEnable();
  if (auto* ui = world().GetSystem<UISystem>()) ui->AddCanvas(*this);
}

void Canvas::OnDisable() {
  if (auto* ui = world().GetSystem<UISystem>()) ui->RemoveCanvas(*this);
}

void Canvas::SetScreenSize(Vec2 screen) {
  CanvasFit fit = FitCanvas(designSize, screen);
  bool changed = !(fit.size == fit_.size) || fit.scale != fit_.scale;
  fit_ = fit;
  size = fit.size;
  // A fitted height of 1080 gives 2 / 1080, about 0.00185 world units per canvas unit.
  if (scaleToWorld && changed && fit.size.y > 0) {
    float s = 2.f / fit.size.y;
    transform().SetLocalScale({s, s, s});
  }
}

}  // namespace engine::ui

TW_REGISTER_COMPONENT_AS(engine::ui::Canvas, "Canvas")
