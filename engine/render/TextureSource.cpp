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
