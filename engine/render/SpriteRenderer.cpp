/*
 * Turns an object's world position, scale and rotation into a pixel rectangle, pivot and angle for
 * the renderer. Draw gets its texture through source_, projects the position, scales DrawnSize to
 * pixels and returns early when nothing would be seen. World y points up and screen y down, so the
 * pivot and the angle are both converted on the way.
 */
#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {

void SpriteRenderer::Describe(FieldTable<SpriteRenderer>& t) {
  // Sprite and shape go through their setters because a new value must also drop the texture
  // already resolved in source_.
  t.Property("sprite", &SpriteRenderer::Sprite, &SpriteRenderer::SetSprite)
      .Property("shape", &SpriteRenderer::Shape, &SpriteRenderer::SetShape)
      .Field("color", &SpriteRenderer::color)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY)
      .Field("sortingLayer", &SpriteRenderer::sortingLayer)
      .Field("orderInLayer", &SpriteRenderer::orderInLayer)
      .Field("size", &SpriteRenderer::size)
      .Field("pivot", &SpriteRenderer::pivot);
}

const Texture* SpriteRenderer::GetTexture(Renderer& renderer) { return source_.Get(renderer); }

Vec2 SpriteRenderer::DrawnSize(Renderer& renderer) {
  // Both sides must be positive for the explicit size to count; {2, 0} falls back to the texture.
  // A 200x100 texture at 100 pixels per unit gives 2x1 units.
  if (size.x > 0 && size.y > 0) return size;
  const Texture* t = GetTexture(renderer);
  if (!t) return {};
  return {t->Width() / t->PixelsPerUnit(), t->Height() / t->PixelsPerUnit()};
}

void SpriteRenderer::Draw(Renderer& renderer, const CameraView& view) {
  if (color.a <= 0) return;
  const Texture* texture = GetTexture(renderer);
  if (!texture) return;
  Vec3 screen = view.WorldToScreen(pose_.position);
  if (screen.z < view.nearClip) return;  // at or behind the camera
  const float k = view.PixelsPerUnit(screen.z);
  Vec2 units = DrawnSize(renderer);
  float w = units.x * std::fabs(pose_.scale.x) * k;
  float h = units.y * std::fabs(pose_.scale.y) * k;
  // Also catches a zero scale.
  if (w < 0.01f || h < 0.01f) return;
  // Off-screen test on the circle around the picture (any rotation).
  float reach = std::sqrt(w * w + h * h);
  // The reach is the full diagonal, because a corner pivot can lie that far from the opposite
  // corner: 30x40 pixels give 50.
  if (screen.x + reach < 0 || screen.y + reach < 0 || screen.x - reach > view.width ||
      screen.y - reach > view.height)
    return;
  // A flip and a negative scale on the same axis cancel out.
  bool fx = flipX != (pose_.scale.x < 0), fy = flipY != (pose_.scale.y < 0);
  // Mirroring happens about the pivot, as if the picture itself were flipped.
  Vec2 pivotPx{pivot.x * w, (1.f - pivot.y) * h};
  // With pivot.x 0.25 and w 100, the pivot moves from 25 to 75 pixels.
  if (fx) pivotPx.x = w - pivotPx.x;
  if (fy) pivotPx.y = h - pivotPx.y;
  RectF dst{screen.x - pivotPx.x, screen.y - pivotPx.y, w, h};
  DrawParams p;
  p.tint = color;
  // An object at 30 degrees under a camera at 10 is drawn at -20.
  p.angleDegrees = -(pose_.rotation.AngleZ() - view.AngleZ());  // screen angles turn clockwise
  p.pivot = pivotPx;
  p.flipX = fx;
  p.flipY = fy;
  renderer.DrawTexture(*texture, dst, p);
}

}  // namespace engine

TW_REGISTER_COMPONENT_AS(engine::SpriteRenderer, "SpriteRenderer")
