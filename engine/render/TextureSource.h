#pragma once
// Where a component's picture comes from: a sprite path or a vector drawing,
// resolved to a renderer texture on first use and again after the renderer
// or its device changes. Shared by world sprites and interface sprites.
#include <cstdint>
#include <string>

#include "engine/core/Resources.h"
#include "engine/render/Renderer.h"

namespace engine {

class TextureSource {
 public:
  const std::string& Sprite() const { return sprite_; }
  void SetSprite(std::string path);
  const Json& Shape() const { return shape_; }
  void SetShape(Json drawing);
  // The texture (the sprite when one is named, else the drawing); null when
  // there is none. Cached textures live as long as the renderer.
  const Texture* Get(Renderer& renderer);

 private:
  std::string sprite_;
  Json shape_;
  const Texture* texture_ = nullptr;
  const Renderer* resolvedFor_ = nullptr;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
