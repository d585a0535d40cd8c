#include "engine/ui/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine::ui {

namespace {
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr size_t kMaxOpenFonts = 64;
}  // namespace

TextRasterizer& TextRasterizer::Instance() {
  static TextRasterizer instance;
  return instance;
}

TextRasterizer::~TextRasterizer() {
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  fonts_.clear();
  files_.clear();  // after the fonts that read from them
  if (initOk_) TTF_Quit();
}

std::string TextRasterizer::DefaultFontPath() {
  if (auto p = resources::Find("Fonts/DejaVuSans", {".ttf"})) return *p;
  return kSystemFont;
}

std::string TextRasterizer::ResolvePath(const std::string& font) {
  auto it = paths_.find(font);
  if (it != paths_.end()) return it->second;
  std::string path;
  if (font.empty()) {
    path = DefaultFontPath();
  } else if (auto p = resources::Find(font, {".ttf", ".otf", ""})) {
    path = *p;
  } else {
    path = font;  // a file path, or a name that fails to open below
  }
  paths_[font] = path;
  return path;
}

TTF_Font* TextRasterizer::Font(const std::string& font, int pixelSize, int outline) {
  if (!initTried_) {
    initTried_ = true;
    initOk_ = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!initOk_) Log::Error(Cat("Text: SDL_ttf could not start: ", TTF_GetError()));
  }
  if (!initOk_) return nullptr;
  auto key = std::make_tuple(font, pixelSize, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (failed_.count(font)) return nullptr;
  if (fonts_.size() >= kMaxOpenFonts) {
    // Many sizes in use (resolution changes): start over rather than grow.
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
  }
  std::string path = ResolvePath(font);
  const std::string* bytes = FileBytes(path);
  SDL_RWops* rw = bytes ? SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())) : nullptr;
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
  if (!f) {
    Log::Error(Cat("Text: font '", path,
                   "' could not be opened: ", rw ? TTF_GetError() : "the file cannot be read"));
    failed_[font] = true;
    return nullptr;
  }
  if (outline > 0) TTF_SetFontOutline(f, outline);
  fonts_[key] = f;
  return f;
}

const std::string* TextRasterizer::FileBytes(const std::string& path) {
  if (auto it = files_.find(path); it != files_.end()) return &it->second;
  auto bytes = resources::ReadFile(path);
  // SDL reads fonts from memory through an int size.
  if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  return &files_.emplace(path, std::move(*bytes)).first->second;
}

int TextRasterizer::LineHeight(const TextStyle& style) {
  TTF_Font* f = Font(style.font, std::clamp(style.pixelSize, 1, 512), 0);
  return f ? TTF_FontLineSkip(f) : 0;
}

namespace {

// What TTF_RenderUTF8_Blended_Wrapped with no wrap width makes of the text:
// each '\n' ends a line except a last one; one line is as wide as the whole
// text, several as their widest (without the '\n'); no surface (0 x 0) when
// nothing has width. An outline of n pixels makes every glyph box, and so
// the text, 2n wider and taller, and keeps the line spacing.
void SizeLines(TTF_Font* font, const std::string& text, int outline, int& width, int& height) {
  width = height = 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &w, &h) < 0 || w == 0) return;
  std::vector<std::pair<size_t, size_t>> lines;  // [begin, end) without the '\n'
  size_t begin = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\n') {
      lines.push_back({begin, i});
      begin = i + 1;
    }
  lines.push_back({begin, text.size() - (text.back() == '\n' ? 1 : 0)});
  int widest = 0;
  if (lines.size() > 1) {
    std::string line;
    for (auto [b, e] : lines) {
      line.assign(text, b, e > b ? e - b : 0);
      int lw = 0, lh = 0;
      if (TTF_SizeUTF8(font, line.c_str(), &lw, &lh) == 0) widest = std::max(widest, lw);
    }
    if (widest == 0) return;
  }
  const int skip = TTF_FontLineSkip(font);
  width = (lines.size() > 1 ? widest : w) + 2 * outline;
  height = std::max(h + 2 * outline, skip) + skip * (static_cast<int>(lines.size()) - 1);
}

}  // namespace

bool TextRasterizer::Measure(std::string_view text, const TextStyle& style, int& width, int& height) {
  if (style.wrapPixels > 0) return false;
  width = height = 0;
  if (text.empty()) return true;
  TTF_Font* font = Font(style.font, std::clamp(style.pixelSize, 1, 512), 0);
  if (!font) return true;
  // Metrics of the plain font serve the outlined one too, which stays closed
  // until something is drawn with it.
  SizeLines(font, std::string(text), std::clamp(style.outlinePixels, 0, 64), width, height);
  return true;
}

SDL_Surface* TextRasterizer::Render(std::string_view text, const TextStyle& style) {
  if (text.empty()) return nullptr;
  const int size = std::clamp(style.pixelSize, 1, 512);
  const int outline = std::clamp(style.outlinePixels, 0, 64);
  TTF_Font* font = Font(style.font, size, 0);
  if (!font) return nullptr;
  std::string s(text);  // SDL_ttf wants a terminated string
  const int wrapAlign = style.align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                        : style.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                          : TTF_WRAPPED_ALIGN_LEFT;
  const Uint32 wrap = static_cast<Uint32>(std::max(0, style.wrapPixels));
  TTF_SetFontWrappedAlign(font, wrapAlign);
  SDL_Color fg{style.color.r, style.color.g, style.color.b, style.color.a};
  SDL_Surface* text32 = TTF_RenderUTF8_Blended_Wrapped(font, s.c_str(), fg, wrap);
  ++renders_;
  if (!text32) {
    Log::Warning(Cat("Text: could not render \"", s.substr(0, 40), "\": ", TTF_GetError()));
    return nullptr;
  }
  if (outline == 0) return text32;

  TTF_Font* outer = Font(style.font, size, outline);
  if (!outer) return text32;
  TTF_SetFontWrappedAlign(outer, wrapAlign);
  SDL_Color oc{style.outlineColor.r, style.outlineColor.g, style.outlineColor.b, style.outlineColor.a};
  SDL_Surface* back = TTF_RenderUTF8_Blended_Wrapped(outer, s.c_str(), oc, wrap > 0 ? wrap + 2 * outline : 0);
  if (!back) return text32;
  // The outline glyphs are `outline` pixels larger on every side.
  SDL_SetSurfaceBlendMode(text32, SDL_BLENDMODE_BLEND);
  SDL_Rect at{outline, outline, text32->w, text32->h};
  SDL_BlitSurface(text32, nullptr, back, &at);
  SDL_FreeSurface(text32);
  return back;
}

}  // namespace engine::ui
