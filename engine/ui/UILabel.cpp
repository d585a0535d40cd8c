/*
 * Measures text, rasterises it and draws it as a textured quad. Refresh compares the current text
 * and style with the last measured ones, Render turns the measured ones into a surface, and Draw
 * uploads that surface once and then reuses the texture. Draw calls Refresh itself, so a change
 * made after layout still shows.
 */
#include "engine/ui/UILabel.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIDraw.h"

namespace engine::ui {

namespace {
// Each label stores the number it was measured at, so one increment makes all of them stale
// without a list of labels. It starts above the labels' initial 0.
std::uint32_t gLanguageGeneration = 1;
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(math::Clamp01(v) * 255.f)); }
}  // namespace

UILabel::UILabel() {
  size = {0, 0};
  AddKindBits(kKindLabel);
}

UILabel::~UILabel() {
  if (surface_) SDL_FreeSurface(surface_);
  ReleaseTexture();
}

void UILabel::ReleaseTexture() {
  // A texture must not outlive its renderer: when that renderer is gone its
  // textures went with it, and only the wrapper is left to drop.
  if (texture_ && textureOwner_ != Renderer::Current()) (void)texture_.release();
  texture_.reset();
}

void UILabel::Describe(FieldTable<UILabel>& t) {
  DescribeWidget(t);
  t.Property("text", &UILabel::GetText, &UILabel::SetText)
      .Field("fontSize", &UILabel::fontSize)
      .Field("alignment", &UILabel::alignment)
      .Field("outlineWidth", &UILabel::outlineWidth)
      .Field("outlineColor", &UILabel::outlineColor)
      .Field("wrapWidth", &UILabel::wrapWidth)
      .Field("autoSize", &UILabel::autoSize)
      .Field("font", &UILabel::font);
}

void UILabel::InvalidateAll() { ++gLanguageGeneration; }

float UILabel::CanvasScale() const {
  Canvas* c = GetCanvas();
  return c ? c->Fit().scale : 1.f;
}

// Converts canvas units to whole pixels. Positive widths stay at least 1: an outline of 0.4 at
// scale 0.5 rounds to 0 and is raised to 1, while a width of 0 stays 0 and means off.
TextStyle UILabel::StyleAt(float scale) const {
  TextStyle s;
  s.font = font;
  s.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  // Opaque, because Draw applies the colour's alpha. The outline's alpha is part of the style
  // instead, so changing it renders the text again.
  s.color = {Byte(color.r), Byte(color.g), Byte(color.b), 255};
  s.outlinePixels = outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth * scale))) : 0;
  s.outlineColor = {Byte(outlineColor.r), Byte(outlineColor.g), Byte(outlineColor.b), Byte(outlineColor.a)};
  s.wrapPixels = wrapWidth > 0 ? std::max(1, static_cast<int>(std::lround(wrapWidth * scale))) : 0;
  s.align = alignment;
  return s;
}

void UILabel::Refresh() {
  const float scale = CanvasScale();
  const TextStyle style = StyleAt(scale);
  const bool same = measured_ && measuredText_ == text_ && measuredStyle_ == style &&
                    measuredGeneration_ == gLanguageGeneration;
  if (!same) {
    // Stored before measuring because Render reads these members, and rendered_ is cleared first
    // because Render sets it again.
    measuredText_ = text_;
    measuredStyle_ = style;
    measuredGeneration_ = gLanguageGeneration;
    measuredScale_ = scale;
    measured_ = true;
    rendered_ = false;
    int w = 0, h = 0;
    if (TextRasterizer::Instance().Measure(text_, style, w, h))
      printedPixels_ = {static_cast<float>(w), static_cast<float>(h)};
    else
      Render();  // wrapped text: its size comes with its pixels
  }
  // Divides by the scale used for measuring: 64 pixels at scale 2 give 32 units. It runs even when
  // nothing changed, so turning autoSize on takes effect at the next refresh.
  if (autoSize) size = printedPixels_ / measuredScale_;
}

// Replaces the pixels and drops the old texture, so the next Draw uploads the new surface. Empty
// text leaves no surface and a zero size, yet counts as rendered and is not tried again each
// frame.
void UILabel::Render() {
  if (surface_) SDL_FreeSurface(surface_);
  surface_ =
      measuredText_.empty() ? nullptr : TextRasterizer::Instance().Render(measuredText_, measuredStyle_);
  if (!measuredText_.empty()) ++renderCount_;
  // The measure and the pixels agree; should they not, the pixels win from
  // the next layout on.
  printedPixels_ = surface_ ? Vec2{static_cast<float>(surface_->w), static_cast<float>(surface_->h)} : Vec2{};
  ReleaseTexture();
  rendered_ = true;
}

Vec2 UILabel::PrintedSize() {
  Refresh();
  return printedPixels_ / measuredScale_;
}

void UILabel::Draw(UIDrawContext& ctx) {
  Refresh();
  // A device reset dropped the texture while the pixels were already uploaded: render again.
  if (texture_ && (textureOwner_ != &ctx.renderer || textureGeneration_ != ctx.renderer.DeviceGeneration()))
    rendered_ = false;
  if (!rendered_) Render();
  // Wrapped text may arrive here with a surface already made by Refresh.
  if (!texture_ && surface_) {
    texture_ = ctx.renderer.CreateTexture(surface_);
    textureOwner_ = &ctx.renderer;
    textureGeneration_ = ctx.renderer.DeviceGeneration();
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
  }
  if (!texture_) return;
  // The text colour is already in the pixels, so only the state tint and the alphas are applied
  // here.
  Color tint = StateTint();
  tint.a *= color.a * ctx.item.alpha;
  if (tint.a <= 0) return;
  const Vec2 textSize = printedPixels_ / measuredScale_;
  const Rect r = LocalRect();
  // In a rect from 0 to 200, text 120 wide starts at 0 for left, 80 for right and 40 for centre.
  float x = alignment == TextAlign::Left    ? r.x
            : alignment == TextAlign::Right ? r.XMax() - textSize.x
                                            : r.Center().x - textSize.x / 2;
  float y = r.Center().y - textSize.y / 2;
  DrawQuad(ctx, texture_.get(), {x, y, textSize.x, textSize.y}, std::nullopt, tint);
}

}  // namespace engine::ui

TW_REGISTER_COMPONENT_AS(engine::ui::UILabel, "UILabel")
