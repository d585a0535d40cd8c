/*
 * Places an object's children on computed cells, by jump or by tween. Enabling marks a layout as
 * pending; the next Update performs it and disables the component. Calling Reposition earlier
 * clears the mark, so that Update only switches the grid off.
 */
#include "engine/ui/UIGrid.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Tweens.h"

namespace engine::ui {

void UIGrid::Describe(FieldTable<UIGrid>& t) {
  t.Field("arrangement", &UIGrid::arrangement)
      .Field("cellSize", &UIGrid::cellSize)
      .Field("maxPerLine", &UIGrid::maxPerLine)
      .Field("pivot", &UIGrid::pivot)
      .Field("hideInactive", &UIGrid::hideInactive)
      .Field("animateSmoothly", &UIGrid::animateSmoothly)
      .Field("animationTime", &UIGrid::animationTime);
}

std::vector<Transform*> UIGrid::Children() const {
  std::vector<Transform*> out;
  for (auto& child : gameObject().Children()) {
    // A skipped child takes no cell, so later siblings move up.
    if (child->IsDestroyed() || (hideInactive && !child->ActiveSelf())) continue;
    out.push_back(&child->transform());
  }
  return out;
}

void UIGrid::Reposition() {
  pending_ = false;
  auto children = Children();
  auto cells = GridPositions(static_cast<int>(children.size()), arrangement, maxPerLine, cellSize, pivot);
  for (size_t i = 0; i < children.size(); ++i) {
    Transform& t = *children[i];
    Vec3 to{cells[i].x, cells[i].y, t.LocalPosition().z};
    // An older glide would otherwise keep pulling the child away from its new cell, even after a
    // jump.
    Tweens::Kill(t.gameObject(), TweenKind::Move);
    // Children that are not active in the hierarchy jump straight to their cell.
    if (animateSmoothly && animationTime > 0 && t.gameObject().ActiveInHierarchy())
      Tweens::LocalMove(t, to, animationTime).SetEase(Ease::OutCubic).SetUpdate(true);
    else
      t.SetLocalPosition(to);
  }
  onReposition.Emit();
}

void UIGrid::Update() {
  if (pending_) Reposition();
  SetEnabled(false);
}

}  // namespace engine::ui

TW_REGISTER_COMPONENT_AS(engine::ui::UIGrid, "UIGrid")
