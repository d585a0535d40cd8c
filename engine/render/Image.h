#pragma once
// CPU-side RGBA8 pixels: frame readback, screenshots, and shapes rasterised
// before upload. Rows are top to bottom, 4 bytes per pixel (r, g, b, a),
// straight (not premultiplied) alpha.
#include <cstdint>
#include <vector>

namespace engine {

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Color32&) const = default;
};

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Pixel at (x, y); transparent black outside the image.
  Color32 At(int x, int y) const {
    if (!Contains(x, y)) return {};
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  void Set(int x, int y, Color32 c) {
    if (!Contains(x, y)) return;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
  }
};

}  // namespace engine
