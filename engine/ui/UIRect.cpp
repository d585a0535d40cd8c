/*
 * Works out an element's opacity and placement on demand by climbing parent links, with nothing
 * cached. The alpha and canvas lookups start at the element's own object and stop at the first one
 * holding a live canvas, and the mapping to canvas units folds local transforms along that same
 * path.
 */
#include "engine/ui/UIRect.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

void UIRect::Describe(FieldTable<UIRect>& t) { DescribeRect(t); }

float ObjectAlpha(const GameObject& object) {
  float a = 1;
  for (auto& c : object.Components())
    if (auto* r = AsRect(c.get()); r && r->Enabled() && !r->IsDestroyed()) a *= r->alpha;
  return a;
}

namespace {

// The object's first live canvas (GetComponent<Canvas> without the casts).
Canvas* CanvasOn(const GameObject& object) {
  for (auto& c : object.Components())
    if ((c->KindBits() & kKindCanvas) && !c->IsDestroyed()) return static_cast<Canvas*>(c.get());
  return nullptr;
}

}  // namespace

Affine2 LocalAffine(const Transform& t) {
  Vec3 p = t.LocalPosition(), s = t.LocalScale();
  return Affine2::TRS({p.x, p.y}, t.LocalRotation().AngleZ(), {s.x, s.y});
}

Affine2 RelativeAffine(const GameObject& object, const GameObject* ancestor) {
  Affine2 m;
  // Parents multiply on the left, so the child's transform applies first: x 10 under a parent at
  // 100 with scale 2 maps to 120.
  for (const GameObject* o = &object; o && o != ancestor; o = o->Parent())
    m = LocalAffine(o->transform()) * m;
  return m;
}

float UIRect::FinalAlpha() const {
  float a = 1;
  for (const GameObject* o = &gameObject(); o; o = o->Parent()) {
    a *= ObjectAlpha(*o);
    // The canvas object's own alpha is already in; a canvas above it adds nothing.
    if (CanvasOn(*o)) break;
  }
  return a;
}

Canvas* UIRect::GetCanvas() const {
  for (const GameObject* o = &gameObject(); o; o = o->Parent())
    if (Canvas* c = CanvasOn(*o)) return c;
  return nullptr;
}

Affine2 UIRect::ToCanvas() const {
  Canvas* canvas = GetCanvas();
  if (!canvas) return RelativeAffine(gameObject(), nullptr);
  if (&canvas->gameObject() == &gameObject()) return {};
  return RelativeAffine(gameObject(), &canvas->gameObject());
}

}  // namespace engine::ui
TW_REGISTER_COMPONENT_AS(engine::ui::UIRect, "UIRect")
