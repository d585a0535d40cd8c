#pragma once
// The base of every interface element: a rectangle in canvas units around its
// object's local origin, an alpha that multiplies down the object tree, and
// optional anchors that place the element in its parent's rectangle.
//
// Position is the object's transform: the local position (canvas units, y up)
// is where the element's pivot sits in the parent's frame, as for any object,
// so tweens and game code move elements by moving transforms. An anchored
// element has that position (and its size along stretched axes) set by the
// layout pass from its parent's rect: when it first lays out and whenever the
// parent's rect changes size (a new screen resolution), never in between, so
// a tween can move an anchored element too.
#include <cstdint>

#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

class Canvas;
struct UIDrawContext;

// Kind bits of the interface's components (Component::KindBits).
inline constexpr std::uint32_t kKindRect = 1u << 0;
inline constexpr std::uint32_t kKindCanvas = 1u << 1;
inline constexpr std::uint32_t kKindLabel = 1u << 2;
inline constexpr std::uint32_t kKindPanel = 1u << 3;

class UIRect : public Component {
 public:
  UIRect() { AddKindBits(kKindRect); }
  Vec2 size{100, 100};     // canvas units, before the transform's scale
  Vec2 pivot{0.5f, 0.5f};  // fraction of the rect at the local origin; (0, 0) is the lower-left corner
  // Anchors, used only when `anchored`: fractions of the parent's rect. On an
  // axis where min and max differ the element stretches between them: its
  // size on that axis becomes the span plus `sizeDelta` (negative: inset).
  bool anchored = false;
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 offset;      // canvas units from the anchor to the pivot
  Vec2 sizeDelta;   // stretched axes only
  float alpha = 1;  // 0..1, multiplies the alpha of everything below this object
  // Catches taps even without a button on the object (a blocker in front of
  // the world or of lower panels).
  bool raycast = false;

  template <typename C>
  static void DescribeRect(FieldTable<C>& t) {
    t.Field("size", &UIRect::size)
        .Field("pivot", &UIRect::pivot)
        .Field("anchored", &UIRect::anchored)
        .Field("anchorMin", &UIRect::anchorMin)
        .Field("anchorMax", &UIRect::anchorMax)
        .Field("offset", &UIRect::offset)
        .Field("sizeDelta", &UIRect::sizeDelta)
        .Field("alpha", &UIRect::alpha)
        .Field("raycast", &UIRect::raycast);
  }
  static void Describe(FieldTable<UIRect>& t);

  // The rect in the element's own frame (canvas units).
  virtual Rect LocalRect() const { return ui::LocalRect(size, pivot); }
  // The rect taps are tested against, in the element's own frame.
  virtual Rect HitRect() const { return LocalRect(); }
  // Draws the element (frame pixels come from the context's transform).
  virtual void Draw(UIDrawContext&) {}

  // Alpha of this element's object and every ancestor's, multiplied.
  float FinalAlpha() const;
  // The canvas this element belongs to (nearest ancestor or self), or null.
  Canvas* GetCanvas() const;
  // Maps this element's frame to canvas units (through every parent up to the canvas).
  Affine2 ToCanvas() const;

  // Makes the next layout pass place this anchored element again.
  void MarkLayoutDirty() { layoutDirty_ = true; }

 protected:
  void OnEnable() override { layoutDirty_ = true; }

 private:
  friend class UISystem;
  bool layoutDirty_ = true;
  Rect lastParentRect_;
};

// The component as an interface element, or null: the per-frame walks use
// these instead of dynamic casts.
inline UIRect* AsRect(Component* c) {
  return (c->KindBits() & kKindRect) ? static_cast<UIRect*>(c) : nullptr;
}
inline const UIRect* AsRect(const Component* c) {
  return (c->KindBits() & kKindRect) ? static_cast<const UIRect*>(c) : nullptr;
}

// Alpha of one object: the product of its enabled elements' alphas.
float ObjectAlpha(const GameObject& object);
// The 2D part of a transform's local values: position xy, turn about z, scale xy.
Affine2 LocalAffine(const Transform& t);
// Maps `object`'s frame into `ancestor`'s frame; with a null ancestor (or one
// that is not above it) into the frame of the object's root's parent space.
Affine2 RelativeAffine(const GameObject& object, const GameObject* ancestor);

}  // namespace engine::ui
