#include "engine/ui/UITree.h"

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/UIPanel.h"

namespace engine::ui {

namespace {

void Visit(GameObject& object, const Affine2& toScreen, float alphaAbove, bool clipped, Rect clip,
           std::vector<UIItem>& out) {
  if (object.IsDestroyed() || !object.ActiveSelf()) return;
  const float alpha = alphaAbove * ObjectAlpha(object);
  // Index loops: the lists are not changed during the walk, but components
  // are read through the object each time.
  for (size_t i = 0; i < object.Components().size(); ++i) {
    auto* r = AsRect(object.Components()[i].get());
    if (!r || !r->Enabled() || r->IsDestroyed()) continue;
    out.push_back({r, toScreen, alpha, clipped, clip});
  }
  for (size_t i = 0; i < object.Components().size(); ++i) {
    Component* c = object.Components()[i].get();
    auto* p = (c->KindBits() & kKindPanel) ? static_cast<UIPanel*>(c) : nullptr;
    if (!p || !p->Enabled() || p->IsDestroyed() || !p->clipping) continue;
    Rect own = TransformBounds(toScreen, p->ClipRegion());
    clip = clipped ? Rect::Intersect(clip, own) : own;
    clipped = true;
  }
  for (size_t i = 0; i < object.Children().size(); ++i) {
    GameObject& child = *object.Children()[i];
    Visit(child, toScreen * LocalAffine(child.transform()), alpha, clipped, clip, out);
  }
}

}  // namespace

void CollectItems(Canvas& canvas, std::vector<UIItem>& out) {
  GameObject& root = canvas.gameObject();
  if (!root.ActiveInHierarchy()) return;
  Visit(root, canvas.Fit().toScreen, 1.f, false, {}, out);
}

bool TakesTaps(const UIRect& rect) {
  if (rect.raycast) return true;
  for (auto& c : rect.gameObject().Components()) {
    auto* h = dynamic_cast<UIPointerHandler*>(c.get());
    if (h && c->IsActiveAndEnabled() && h->WantsPointer()) return true;
  }
  return false;
}

const UIItem* HitTest(const std::vector<UIItem>& items, Vec2 pixel) {
  for (size_t i = items.size(); i-- > 0;) {
    const UIItem& item = items[i];
    if (item.rect->IsDestroyed() || !TakesTaps(*item.rect)) continue;
    if (item.clipped && !item.clip.Contains(pixel)) continue;
    // Scaled to nothing (a control that has not grown in yet): no area to
    // hit, and its inverse would send every pixel to its origin.
    const Affine2& m = item.toScreen;
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) continue;
    Vec2 local = m.Inverse().Apply(pixel);
    if (item.rect->HitRect().Contains(local)) return &item;
  }
  return nullptr;
}

}  // namespace engine::ui
