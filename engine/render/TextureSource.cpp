#include "engine/render/TextureSource.h"

namespace engine {

void TextureSource::SetSprite(std::string path) {
  if (path == sprite_) return;
  sprite_ = std::move(path);
  resolvedFor_ = nullptr;
}

void TextureSource::SetShape(Json drawing) {
  shape_ = std::move(drawing);
  resolvedFor_ = nullptr;
  // Set as scenes and copies are built: the picture is made in the background
  // before it is first drawn. Without a renderer (simulations) nothing is.
  if (!shape_.is_null() && sprite_.empty())
    if (Renderer* r = Renderer::Current()) r->PrepareShape(shape_);
}

const Texture* TextureSource::Get(Renderer& renderer) {
  if (resolvedFor_ != &renderer || generation_ != renderer.DeviceGeneration()) {
    texture_ = !sprite_.empty() ? renderer.LoadTexture(sprite_) : renderer.ShapeTexture(shape_);
    resolvedFor_ = &renderer;
    generation_ = renderer.DeviceGeneration();
  }
  return texture_;
}

}  // namespace engine
