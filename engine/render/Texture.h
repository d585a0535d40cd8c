#pragma once
// A texture on the GPU (or in the software renderer). Textures are made by
// the Renderer: from content (cached there, living as long as the renderer),
// or owned by the caller (labels, generated pictures) through unique_ptr.
// A Texture must not outlive the Renderer that made it.
struct SDL_Texture;

namespace engine {

class Renderer;

class Texture {
 public:
  // Takes ownership of `texture` (destroyed with this object).
  Texture(SDL_Texture* texture, int width, int height, float pixelsPerUnit = kDefaultPixelsPerUnit);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Size in texels.
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Texels per world unit when drawn as a sprite without an explicit size:
  // 100 for PNG files, the drawing's own value for shapes from content.
  float PixelsPerUnit() const { return pixelsPerUnit_; }
  SDL_Texture* Native() const { return texture_; }

  static constexpr float kDefaultPixelsPerUnit = 100.f;

 private:
  friend class Renderer;  // swaps the native texture in after a device reset
  SDL_Texture* texture_;
  int width_, height_;
  float pixelsPerUnit_;
};

}  // namespace engine
