#pragma once
// A texture on the GPU (or in the software renderer). Textures are made by
// the Renderer: from content (cached there, living as long as the renderer),
// or owned by the caller (labels, generated pictures) through unique_ptr.
// A Texture must not outlive the Renderer that made it.
//
// A picture file from content is read in two steps: its size from the file's
// header when it is loaded, its pixels when it is first drawn (Native()). A
// panel that is never opened never decodes its pictures.
#include <string>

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
  // The native texture; decodes a picture file on the first call. Null when
  // there is none (or the file could not be decoded: one warning line).
  SDL_Texture* Native() const {
    if (!texture_ && !pendingFile_.empty()) Decode();
    return texture_;
  }
  // The pixels are still in the file (not yet drawn).
  bool Pending() const { return !texture_ && !pendingFile_.empty(); }

  static constexpr float kDefaultPixelsPerUnit = 100.f;

 private:
  friend class Renderer;  // swaps the native texture in after a device reset
  // A picture file decoded by `renderer` when first drawn.
  Texture(Renderer& renderer, std::string file, int width, int height, float pixelsPerUnit);
  void Decode() const;
  mutable SDL_Texture* texture_;
  mutable int width_, height_;
  float pixelsPerUnit_;
  Renderer* decoder_ = nullptr;
  const Renderer* owner_ = nullptr;  // made by this renderer
  mutable std::string pendingFile_;
};

}  // namespace engine
