#pragma once
// Text on the interface. Layout measures the text from the font's metrics;
// the pixels are rendered when the label is drawn, once into a texture that
// is kept: again only when what it shows changes (text, size, colour,
// outline, wrap width, alignment, font, the screen scale, or a language
// switch through InvalidateAll). So a label whose text stays the same costs a
// plain texture draw, and one that is laid out but not drawn (hidden, or a
// run without a window) costs no rendering at all. Alpha (the label's colour
// alpha times the tree's) is applied when drawing, so fading a label never
// re-renders it. Text that wraps at a width is rendered to be measured.
//
// Sizes are canvas units: the text is rasterised at fontSize x the canvas
// scale in pixels, so it stays sharp at every resolution. With `autoSize` the
// label's rect takes the size of the printed text; otherwise the text sits in
// the rect, aligned horizontally by `alignment` and centred vertically.
// Lines break at '\n', and at `wrapWidth` when it is above 0.
#include <memory>
#include <string>

#include "engine/ui/TextRasterizer.h"
#include "engine/ui/UIEnumCodec.h"
#include "engine/ui/UIWidget.h"

namespace engine {
class Renderer;
class Texture;
}  // namespace engine

TW_UI_ENUM_CODEC(engine::ui::TextAlign, "Left", "Center", "Right")

namespace engine::ui {

class UILabel : public UIWidget {
 public:
  float fontSize = 32;  // em size, canvas units
  TextAlign alignment = TextAlign::Center;
  float outlineWidth = 0;  // canvas units; 0 draws no outline
  Color outlineColor = Color::Black();
  float wrapWidth = 0;  // canvas units; 0: no wrapping
  bool autoSize = true;
  std::string font;  // content path of a TTF; empty: DejaVu Sans

  UILabel();
  ~UILabel() override;

  static void Describe(FieldTable<UILabel>& t);

  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  std::string GetText() const { return text_; }

  // Size of the printed text in canvas units (measured again when it
  // changed); zero for empty text.
  Vec2 PrintedSize();
  // Times this label's text was rasterised.
  int RenderCount() const { return renderCount_; }
  // Makes every label render again at its next draw (the language changed).
  static void InvalidateAll();

  void Draw(UIDrawContext& ctx) override;
  // Measures the text again if it changed since it was last measured; the
  // label's size follows with autoSize. The UI system calls it during layout.
  void Refresh();

 private:
  TextStyle StyleAt(float scale) const;
  float CanvasScale() const;
  void ReleaseTexture();
  void Render();

  std::string text_;
  // What was measured, and what the pixels show once `rendered_`.
  std::string measuredText_;
  TextStyle measuredStyle_;
  std::uint32_t measuredGeneration_ = 0;
  bool measured_ = false;
  bool rendered_ = false;
  float measuredScale_ = 1;
  Vec2 printedPixels_;
  SDL_Surface* surface_ = nullptr;  // waiting for upload
  std::unique_ptr<Texture> texture_;
  const Renderer* textureOwner_ = nullptr;
  std::uint32_t textureGeneration_ = 0;
  int renderCount_ = 0;
};

}  // namespace engine::ui
