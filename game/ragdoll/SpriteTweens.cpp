/*
 * Applies tween progress to the colour or alpha of the sprite on the same object. OnSample
 * receives the progress k and blends between from and to, which come from the scene fields or are
 * copied from the sprite by the two SetTo methods. The renderer is looked up on each call, and
 * without one the call does nothing.
 */
#include "game/ragdoll/SpriteTweens.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

void SpriteTweenColor::Describe(engine::FieldTable<SpriteTweenColor>& t) {
  DescribeTween(t);
  t.Field("from", &SpriteTweenColor::from).Field("to", &SpriteTweenColor::to);
}

void SpriteTweenColor::SetStartToCurrentValue() {
  if (auto* s = gameObject().GetComponent<engine::SpriteRenderer>()) from = s->color;
}
void SpriteTweenColor::SetEndToCurrentValue() {
  if (auto* s = gameObject().GetComponent<engine::SpriteRenderer>()) to = s->color;
}
// Writes the whole colour, alpha included.
void SpriteTweenColor::OnSample(float k, bool) {
  if (auto* s = gameObject().GetComponent<engine::SpriteRenderer>())
    s->color = engine::Color::Lerp(from, to, k);
}

void SpriteTweenAlpha::Describe(engine::FieldTable<SpriteTweenAlpha>& t) {
  DescribeTween(t);
  t.Field("from", &SpriteTweenAlpha::from).Field("to", &SpriteTweenAlpha::to);
}

void SpriteTweenAlpha::SetStartToCurrentValue() {
  if (auto* s = gameObject().GetComponent<engine::SpriteRenderer>()) from = s->color.a;
}
void SpriteTweenAlpha::SetEndToCurrentValue() {
  if (auto* s = gameObject().GetComponent<engine::SpriteRenderer>()) to = s->color.a;
}
// The clamp matters when k leaves 0..1: fading from 1 to 0 at k = 1.1 would give -0.1 and is held
// at 0.
void SpriteTweenAlpha::OnSample(float k, bool) {
  if (auto* s = gameObject().GetComponent<engine::SpriteRenderer>())
    s->color.a = engine::math::Clamp01(from + (to - from) * k);
}

TW_REGISTER_COMPONENT(SpriteTweenColor)
TW_REGISTER_COMPONENT(SpriteTweenAlpha)
