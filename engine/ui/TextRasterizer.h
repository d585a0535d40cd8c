#pragma once
// Turns text into pixels with SDL_ttf. Fonts are opened once per (file, pixel
// size, outline) and kept, because changing the size or outline of an open
// font throws its glyph cache away. Each font file is read into memory once
// and every size is opened from those bytes (no file reads per glyph). The default font is DejaVu Sans (Latin
// with accents and Cyrillic): "Fonts/DejaVuSans.ttf" in the content roots,
// else the system's copy.
//
// Every rendering is counted, so tests and benchmarks can check that labels
// whose text did not change cost nothing.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/render/Image.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine::ui {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  std::string font;    // content path or file; empty: the default font
  int pixelSize = 32;  // em size in pixels, 1..512
  Color32 color{255, 255, 255, 255};
  int outlinePixels = 0;  // 0: no outline
  Color32 outlineColor{0, 0, 0, 255};
  int wrapPixels = 0;                 // line width; 0: lines break only at '\n'
  TextAlign align = TextAlign::Left;  // of the lines within the block
  bool operator==(const TextStyle&) const = default;
};

class TextRasterizer {
 public:
  static TextRasterizer& Instance();
  ~TextRasterizer();

  // A new 32-bit surface with the text (the caller frees it with
  // SDL_FreeSurface), or null for empty text or when no font can be opened
  // (one error line per font).
  SDL_Surface* Render(std::string_view text, const TextStyle& style);
  // The size in pixels of what Render would return (0 x 0 for null), found
  // without rendering: glyph metrics only. Text that wraps at a width needs
  // its rendering to be sized: false then, and nothing is set.
  bool Measure(std::string_view text, const TextStyle& style, int& width, int& height);
  // Renderings since start.
  std::uint64_t RenderCount() const { return renders_; }
  // Line height of a font in pixels (0 when it cannot be opened).
  int LineHeight(const TextStyle& style);

  static std::string DefaultFontPath();

 private:
  TextRasterizer() = default;
  TTF_Font* Font(const std::string& font, int pixelSize, int outline);
  std::string ResolvePath(const std::string& font);
  // The whole file, read once and kept while fonts use it; null when it
  // cannot be read.
  const std::string* FileBytes(const std::string& path);

  bool initTried_ = false, initOk_ = false;
  std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
  std::map<std::string, std::string> paths_;
  std::map<std::string, std::string> files_;  // by path
  std::map<std::string, bool> failed_;        // fonts already reported
  std::uint64_t renders_ = 0;
};

}  // namespace engine::ui
