/*
 * Scrolls by moving the object's transform and shifting the panel's clip offset the opposite way,
 * so the window stays put while the children slide. Drags, springs and glides each work out a
 * delta in the object's own frame and apply it through MoveRelative. Each Update runs one mode:
 * sampling speed during a drag, playing out a CenterOn spring, or gliding and pulling back to the
 * edges. The centring component listens for the end of a drag, picks the child nearest the
 * window's centre and starts that spring.
 */
#include "engine/ui/UIScrollView.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIPanel.h"

namespace engine::ui {

namespace {

constexpr float kMaxStep = 0.1f;  // seconds; longer frames are cut for the glide maths

void Grow(Rect& r, bool& any, const Rect& b) {
  // The first rect replaces the zero one; merging with it would pull the origin into the bounds.
  if (!any) {
    r = b;
    any = true;
    return;
  }
  float x0 = std::fmin(r.x, b.x), y0 = std::fmin(r.y, b.y);
  float x1 = std::fmax(r.XMax(), b.XMax()), y1 = std::fmax(r.YMax(), b.YMax());
  r = {x0, y0, x1 - x0, y1 - y0};
}

void CollectBounds(const GameObject& object, const GameObject& root, Rect& out, bool& any) {
  for (auto& child : object.Children()) {
    // An inactive child hides its whole subtree, while a disabled element below is skipped without
    // stopping the descent.
    if (child->IsDestroyed() || !child->ActiveSelf()) continue;
    Affine2 m = RelativeAffine(*child, &root);
    for (auto& c : child->Components())
      if (auto* r = AsRect(c.get()); r && r->Enabled() && !r->IsDestroyed())
        Grow(out, any, TransformBounds(m, r->LocalRect()));
    CollectBounds(*child, root, out, any);
  }
}

// Movement of the content along one axis that puts it where restriction wants it.
float ConstrainAxis(float rMin, float rSize, float bMin, float bSize, float pivot) {
  // With a window of 0..100, content at 20..320 gives -20 and content at -250..50 gives +50.
  // Content 40 long at 0 with pivot 1 gives 60, which lines up the far ends.
  if (bSize > rSize) {
    if (bMin > rMin) return rMin - bMin;
    if (bMin + bSize < rMin + rSize) return rMin + rSize - (bMin + bSize);
    return 0;
  }
  return (rMin + pivot * rSize) - (bMin + pivot * bSize);
}

Vec2 ConstrainFor(const Rect& window, const Rect& content, Vec2 pivot) {
  return {ConstrainAxis(window.x, window.w, content.x, content.w, pivot.x),
          ConstrainAxis(window.y, window.h, content.y, content.h, pivot.y)};
}

// The share of a remaining distance to cover in `dt`. The exponential makes two half steps leave
// the same remainder as one full step, so springs feel alike at any frame rate; strength 10 over
// 0.1 s covers about 63%.
float Approach(float strength, float dt) { return 1 - std::exp(-strength * dt); }

}  // namespace

void UIScrollView::Describe(FieldTable<UIScrollView>& t) {
  t.Field("movement", &UIScrollView::movement)
      .Field("momentum", &UIScrollView::momentum)
      .Field("dampen", &UIScrollView::dampen)
      .Field("restrictWithinPanel", &UIScrollView::restrictWithinPanel)
      .Field("contentPivot", &UIScrollView::contentPivot)
      .Field("springStrength", &UIScrollView::springStrength);
}

UIPanel* UIScrollView::Panel() const { return gameObject().GetComponent<UIPanel>(); }

Rect UIScrollView::ContentBounds() const {
  Rect r;
  bool any = false;
  CollectBounds(gameObject(), gameObject(), r, any);
  return r;
}

Vec2 UIScrollView::Restrict(Vec2 v) const {
  if (movement == ScrollMovement::Horizontal) v.y = 0;
  if (movement == ScrollMovement::Vertical) v.x = 0;
  return v;
}

Vec2 UIScrollView::ConstrainOffset() const {
  UIPanel* p = Panel();
  if (!p) return {};
  Rect b = ContentBounds();
  if (b.w <= 0 && b.h <= 0) return {};
  return Restrict(ConstrainFor(p->ClipRegion(), b, contentPivot));
}

Vec2 UIScrollView::ToPanel(Vec2 canvasDelta) const {
  auto* canvas = gameObject().GetComponentInParent<Canvas>();
  Affine2 m = RelativeAffine(gameObject(), canvas ? &canvas->gameObject() : nullptr);
  // The inverse undoes scale and turn: under a total scale of 2, a canvas drag of 10 moves the
  // content 5 panel units.
  return m.Inverse().ApplyVector(canvasDelta);
}

void UIScrollView::MoveRelative(Vec2 delta) {
  UIPanel* p = Panel();
  // A NaN or infinity would stay in the position for good, since later moves add to it.
  if (!p || !(std::isfinite(delta.x) && std::isfinite(delta.y))) return;
  // `delta` is in the object's own frame but its position is in the parent's, so scale and turn
  // are applied for the transform and left out of the clip offset.
  Vec2 parentDelta = LocalAffine(transform()).ApplyVector(delta);
  Vec3 pos = transform().LocalPosition();
  transform().SetLocalPosition({pos.x + parentDelta.x, pos.y + parentDelta.y, pos.z});
  p->clipOffset -= delta;
}

void UIScrollView::Stop() {
  velocity_ = {};
  springing_ = false;
  springLeft_ = {};
}

void UIScrollView::ResetPosition() {
  Stop();
  UIPanel* p = Panel();
  if (!p) return;
  Rect b = ContentBounds();
  if (b.w <= 0 && b.h <= 0) return;
  Rect w = p->ClipRegion();
  MoveRelative(Restrict(w.At(contentPivot) - b.At(contentPivot)));
}

void UIScrollView::CenterOn(const Transform& child, bool instant) {
  UIPanel* p = Panel();
  if (!p) return;
  Rect w = p->ClipRegion();
  Vec2 c = RelativeAffine(child.gameObject(), &gameObject()).Apply({0, 0});
  Vec2 k = Restrict(w.Center() - c);
  if (restrictWithinPanel) {
    Rect b = ContentBounds();
    // The bounds are shifted by the planned move first, so the correction is measured from where
    // the content would land and not from where it is now.
    b.x += k.x;
    b.y += k.y;
    k += Restrict(ConstrainFor(w, b, contentPivot));
  }
  velocity_ = {};
  if (instant) {
    springing_ = false;
    MoveRelative(k);
    return;
  }
  springLeft_ = k;
  springing_ = true;
}

// A CenterOn spring survives a plain press; the start of a drag cancels it.
void UIScrollView::OnPointerDown(const PointerEvent&) {
  // A finger on a gliding list stops it.
  velocity_ = {};
}

void UIScrollView::OnDragStart(const PointerEvent&) {
  dragging_ = true;
  Stop();
  dragThisFrame_ = {};
  onDragStarted.Emit();
}

void UIScrollView::OnDrag(const PointerEvent& e) {
  Vec2 d = Restrict(ToPanel(e.delta));
  if (restrictWithinPanel) {
    // Pulling further past an edge moves at half speed.
    Vec2 c = ConstrainOffset();
    // `c` points back towards the allowed range, so a differing sign means the pull goes further
    // out: with c.x 20, a drag of -8 becomes -4.
    if (c.x != 0 && (c.x > 0) != (d.x > 0)) d.x *= 0.5f;
    if (c.y != 0 && (c.y > 0) != (d.y > 0)) d.y *= 0.5f;
  }
  MoveRelative(d);
  dragThisFrame_ += d;
}

void UIScrollView::OnDragEnd(const PointerEvent&) {
  dragging_ = false;
  if (!momentum) velocity_ = {};
  onDragFinished.Emit();
}

void UIScrollView::Update() {
  float dt = std::fmin(world().time().UnscaledDeltaTime(), kMaxStep);
  // A zero step would divide by zero in the drag speed below.
  if (!(dt > 0)) return;
  if (dragging_) {
    // Blending by half smooths uneven input and lets a finger held still lose its speed: 800 falls
    // to 400, then 200, so a late release barely glides.
    velocity_ = Vec2::Lerp(velocity_, dragThisFrame_ / dt, 0.5f);
    dragThisFrame_ = {};
    return;
  }
  if (springing_) {
    Vec2 step = springLeft_ * Approach(springStrength, dt);
    // An exponential approach never quite arrives, so the last half unit is taken in one step.
    if ((springLeft_ - step).Length() < 0.5f) {
      step = springLeft_;
      springing_ = false;
    }
    MoveRelative(step);
    springLeft_ -= step;
    return;
  }
  if (velocity_.Length() > 1) {
    MoveRelative(velocity_ * dt);
    velocity_ *= std::exp(-dampen * dt);
    // Crossing an edge ends the glide, and the pull-back below starts in the same frame.
    if (restrictWithinPanel && ConstrainOffset().Length() > 0) velocity_ = {};
  } else {
    velocity_ = {};
  }
  if (restrictWithinPanel) {
    Vec2 c = ConstrainOffset();
    if (c.Length() > 0.01f) {
      Vec2 step = c * Approach(springStrength, dt);
      if ((c - step).Length() < 0.5f) step = c;
      MoveRelative(step);
    }
  }
}

// ------------------------------------------------------------ centre on child

UIScrollView* UICenterOnChild::ScrollView() const {
  GameObject* p = gameObject().Parent();
  // The search starts at the parent; a scroll view on this same object counts just when the object
  // is a root.
  return p ? p->GetComponentInParent<UIScrollView>() : gameObject().GetComponent<UIScrollView>();
}

void UICenterOnChild::OnEnable() {
  UIScrollView* sv = ScrollView();
  if (!sv) return;
  // Remembered so that OnDisable disconnects from this scroll view even if the object has since
  // moved under another.
  connectedTo_ = sv;
  connection_ = sv->onDragFinished.Connect([this] { Recenter(); });
  Recenter();
}

void UICenterOnChild::OnDisable() {
  if (UIScrollView* sv = connectedTo_.Get()) sv->onDragFinished.Disconnect(connection_);
  connectedTo_ = nullptr;
  connection_ = 0;
}

void UICenterOnChild::Recenter() {
  UIScrollView* sv = ScrollView();
  UIPanel* p = sv ? sv->Panel() : nullptr;
  if (!p) return;
  Vec2 centre = p->ClipRegion().Center();
  Transform* best = nullptr;
  float bestDistance = 0;
  for (auto& child : gameObject().Children()) {
    if (child->IsDestroyed() || !child->ActiveSelf()) continue;
    Vec2 c = RelativeAffine(*child, &sv->gameObject()).Apply({0, 0});
    Vec2 d = c - centre;
    if (sv->movement == ScrollMovement::Horizontal) d.y = 0;
    if (sv->movement == ScrollMovement::Vertical) d.x = 0;
    float dist = d.SqrLength();
    // The strict comparison keeps the earlier child on a tie.
    if (!best || dist < bestDistance) {
      best = &child->transform();
      bestDistance = dist;
    }
  }
  if (best) CenterOn(best);
}

void UICenterOnChild::CenterOn(Transform* child) {
  UIScrollView* sv = ScrollView();
  if (!sv || !child) return;
  sv->CenterOn(*child);
  centered_ = &child->gameObject();
  // Listeners hear this as the glide starts, not when the child arrives.
  onCenter.Emit(&child->gameObject());
}

}  // namespace engine::ui

TW_REGISTER_COMPONENT_AS(engine::ui::UIScrollView, "UIScrollView")
TW_REGISTER_COMPONENT_AS(engine::ui::UICenterOnChild, "UICenterOnChild")
