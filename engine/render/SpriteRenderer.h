#pragma once
// Draws a texture or a vector shape at the object's pose. The picture's
// origin (pivot) sits on the object's position; its size is `size` world
// units, or the texture's size over its pixels per unit when `size` is zero,
// times the object's world scale. A negative scale mirrors like a flip.
//
// Content fields: "sprite" (content path of a PNG or a drawing, see
// Renderer::LoadTexture), "shape" (an inline drawing, used when there is no
// sprite; see ShapeRaster.h), "color", "flipX", "flipY", "sortingLayer",
// "orderInLayer", "size", "pivot".
#include <string>

#include "engine/core/FieldTableFwd.h"
#include "engine/core/Resources.h"
#include "engine/render/Drawable.h"
#include "engine/render/TextureSource.h"

namespace engine {

class Texture;

class SpriteRenderer : public Drawable {
 public:
  Color color = Color::White();  // tint; alpha 0 hides the sprite
  bool flipX = false, flipY = false;
  Vec2 size;               // world units; zero: from the texture
  Vec2 pivot{0.5f, 0.5f};  // 0..1 of the picture, (0, 0) bottom-left

  static void Describe(FieldTable<SpriteRenderer>& t);

  std::string Sprite() const { return source_.Sprite(); }
  void SetSprite(std::string path) { source_.SetSprite(std::move(path)); }
  Json Shape() const { return source_.Shape(); }
  void SetShape(Json drawing) { source_.SetShape(std::move(drawing)); }
  float Alpha() const { return color.a; }
  void SetAlpha(float alpha) { color.a = alpha; }

  // The texture drawn (loaded on first use); null when there is none.
  const Texture* GetTexture(Renderer& renderer);
  // Size drawn before the object's scale, in world units (zero when no texture).
  Vec2 DrawnSize(Renderer& renderer);

  void Draw(Renderer& renderer, const CameraView& view) override;

 private:
  TextureSource source_;
};

}  // namespace engine
