/*
 * Binds the shared tween logic of UITweener to concrete properties: position, scale, alpha, colour
 * and rotation. Each type's Begin reads the property's present value and passes it to BeginTween,
 * which sets up one component per object and type and starts it. While the tween runs, OnSample
 * receives the eased value k and writes the blend of from and to back to the object. The types are
 * registered by name at the end, and Describe lists their fields on top of the common ones.
 */
#include "engine/ui/TweenTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIWidget.h"

namespace engine::ui {

namespace {

// Reuses the object's tween of this type if there is one, so a second Begin redirects the running
// tween instead of adding a rival that writes the same property. Only from, to, duration and delay
// are overwritten; other settings of a reused tween, such as its style, are not touched here.
template <typename T, typename V>
T* BeginTween(GameObject& object, float duration, V current, V to) {
  T* t = object.GetComponent<T>();
  if (!t) {
    t = object.AddComponent<T>();
    t->SetEnabled(false);  // added enabled, it would start playing on its own
  }
  t->from = current;
  t->to = to;
  t->SetDuration(duration);
  t->SetDelay(0);
  t->PlayFromStart(true);
  return t;
}

// Not clamped, so curves that overshoot show: from 0 to 10 with k = 1.1 gives 11.
Vec3 Lerp3(Vec3 a, Vec3 b, float k) { return a + (b - a) * k; }

}  // namespace

// --- position

void TweenPosition::Describe(FieldTable<TweenPosition>& t) {
  DescribeTween(t);
  t.Field("from", &TweenPosition::from)
      .Field("to", &TweenPosition::to)
      .Field("worldSpace", &TweenPosition::worldSpace);
}

TweenPosition* TweenPosition::Begin(GameObject& object, float duration, Vec3 to, bool worldSpace) {
  Vec3 now = worldSpace ? object.transform().Position() : object.transform().LocalPosition();
  // A reused tween gets its space before BeginTween restarts it, so that from, to and the flag
  // agree from the start. A newly added one gets it after the call below.
  if (auto* existing = object.GetComponent<TweenPosition>()) existing->worldSpace = worldSpace;
  auto* t = BeginTween<TweenPosition>(object, duration, now, to);
  t->worldSpace = worldSpace;
  return t;
}

void TweenPosition::SetStartToCurrentValue() {
  from = worldSpace ? transform().Position() : transform().LocalPosition();
}
void TweenPosition::SetEndToCurrentValue() {
  to = worldSpace ? transform().Position() : transform().LocalPosition();
}

// Writes in the same space that from and to were read in; mixing the two would make a child of a
// moved parent jump.
void TweenPosition::OnSample(float k, bool) {
  Vec3 v = Lerp3(from, to, k);
  if (worldSpace)
    transform().SetPosition(v);
  else
    transform().SetLocalPosition(v);
}

// --- scale

void TweenScale::Describe(FieldTable<TweenScale>& t) {
  DescribeTween(t);
  t.Field("from", &TweenScale::from).Field("to", &TweenScale::to);
}

TweenScale* TweenScale::Begin(GameObject& object, float duration, Vec3 to) {
  return BeginTween<TweenScale>(object, duration, object.transform().LocalScale(), to);
}

void TweenScale::SetStartToCurrentValue() { from = transform().LocalScale(); }
void TweenScale::SetEndToCurrentValue() { to = transform().LocalScale(); }
void TweenScale::OnSample(float k, bool) { transform().SetLocalScale(Lerp3(from, to, k)); }

// --- alpha

void TweenAlpha::Describe(FieldTable<TweenAlpha>& t) {
  DescribeTween(t);
  t.Field("from", &TweenAlpha::from).Field("to", &TweenAlpha::to);
}

// An object without a UIRect counts as fully opaque, the same fallback that Begin uses.
float TweenAlpha::Value() const {
  auto* r = gameObject().GetComponent<UIRect>();
  return r ? r->alpha : 1.f;
}

TweenAlpha* TweenAlpha::Begin(GameObject& object, float duration, float to) {
  auto* r = object.GetComponent<UIRect>();
  return BeginTween<TweenAlpha>(object, duration, r ? r->alpha : 1.f, to);
}

void TweenAlpha::SetStartToCurrentValue() { from = Value(); }
void TweenAlpha::SetEndToCurrentValue() { to = Value(); }
// Alpha is clamped, unlike position or scale: an overshooting k of 1.1 on a fade from 0 to 1 still
// writes 1. Without a UIRect the sample is dropped.
void TweenAlpha::OnSample(float k, bool) {
  if (auto* r = gameObject().GetComponent<UIRect>()) r->alpha = math::Clamp01(from + (to - from) * k);
}

// --- colour

void TweenColor::Describe(FieldTable<TweenColor>& t) {
  DescribeTween(t);
  t.Field("from", &TweenColor::from).Field("to", &TweenColor::to);
}

// Without a widget the tween still starts, from white, but its samples have nothing to write to.
TweenColor* TweenColor::Begin(GameObject& object, float duration, Color to) {
  auto* w = object.GetComponent<UIWidget>();
  return BeginTween<TweenColor>(object, duration, w ? w->color : Color::White(), to);
}

// Without a widget the stored from is kept, where TweenAlpha would store 1.
void TweenColor::SetStartToCurrentValue() {
  if (auto* w = gameObject().GetComponent<UIWidget>()) from = w->color;
}
void TweenColor::SetEndToCurrentValue() {
  if (auto* w = gameObject().GetComponent<UIWidget>()) to = w->color;
}
void TweenColor::OnSample(float k, bool) {
  if (auto* w = gameObject().GetComponent<UIWidget>()) w->color = Color::Lerp(from, to, k);
}

// --- rotation

void TweenRotation::Describe(FieldTable<TweenRotation>& t) {
  DescribeTween(t);
  t.Field("from", &TweenRotation::from).Field("to", &TweenRotation::to);
}

// Angles are blended as plain numbers, not along the shortest turn: from 350 to 10, the halfway
// value is 180.
TweenRotation* TweenRotation::Begin(GameObject& object, float duration, Vec3 to) {
  return BeginTween<TweenRotation>(object, duration, object.transform().LocalEulerAngles(), to);
}

void TweenRotation::SetStartToCurrentValue() { from = transform().LocalEulerAngles(); }
void TweenRotation::SetEndToCurrentValue() { to = transform().LocalEulerAngles(); }
void TweenRotation::OnSample(float k, bool) { transform().SetLocalEulerAngles(Lerp3(from, to, k)); }

}  // namespace engine::ui

// The names given here are separate from the C++ type names, so renaming a class need not change
// its registered name.
TW_REGISTER_COMPONENT_AS(engine::ui::TweenPosition, "TweenPosition")
TW_REGISTER_COMPONENT_AS(engine::ui::TweenScale, "TweenScale")
TW_REGISTER_COMPONENT_AS(engine::ui::TweenAlpha, "TweenAlpha")
TW_REGISTER_COMPONENT_AS(engine::ui::TweenColor, "TweenColor")
TW_REGISTER_COMPONENT_AS(engine::ui::TweenRotation, "TweenRotation")
