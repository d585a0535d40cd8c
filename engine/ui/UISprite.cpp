/*
 * Draws a texture or a flat colour into the element's rect: cut to a fraction by a bar fill, swept
 * as a pie, or whole, where borders split a textured one into nine quads. Element rects run upward
 * while texel rows run downward, so vertical source coordinates are flipped along the way. The
 * final opacity comes from the context's item.
 */
#include "engine/ui/UISprite.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIDraw.h"

namespace engine::ui {

void UISprite::Describe(FieldTable<UISprite>& t) {
  DescribeWidget(t);
  t.Property("sprite", &UISprite::Sprite, &UISprite::SetSprite)
      .Property("shape", &UISprite::Shape, &UISprite::SetShape)
      .Field("fillType", &UISprite::fillType)
      .Property("fillAmount", &UISprite::FillAmount, &UISprite::SetFillAmount)
      .Field("fillInvert", &UISprite::fillInvert)
      .Field("border", &UISprite::border);
}

const Texture* UISprite::GetTexture() {
  Renderer* r = Renderer::Current();
  return r ? source_.Get(*r) : nullptr;
}

void UISprite::MakePixelPerfect() {
  if (const Texture* t = GetTexture())
    size = {static_cast<float>(t->Width()), static_cast<float>(t->Height())};
}

void UISprite::Draw(UIDrawContext& ctx) {
  const Texture* tex = source_.Get(ctx.renderer);
  const Color c = DrawColor(ctx.item.alpha);
  if (c.a <= 0) return;
  const Rect r = LocalRect();
  const float tw = tex ? static_cast<float>(tex->Width()) : 1.f;
  const float th = tex ? static_cast<float>(tex->Height()) : 1.f;
  // The field is public and can be set past its clamping setter, so it is clamped again here.
  const float f = math::Clamp01(fillAmount);
  auto src = [&](float x, float y, float w, float h) -> std::optional<RectF> {
    if (!tex) return std::nullopt;
    return RectF{x, y, w, h};
  };

  switch (fillType) {
    case FillType::Horizontal: {
      if (f <= 0) return;
      // The source is cut by the same fraction as the rect, so the picture is uncovered and not
      // squeezed. At 0.25 inverted, a rect 200 wide draws its right 50 units from the last quarter
      // of the texture.
      Rect part{fillInvert ? r.XMax() - r.w * f : r.x, r.y, r.w * f, r.h};
      DrawQuad(ctx, tex, part, src(fillInvert ? tw * (1 - f) : 0, 0, tw * f, th), c);
      return;
    }
    case FillType::Vertical: {
      if (f <= 0) return;
      // Texture rows run top to bottom; the bar grows from the bottom.
      Rect part{r.x, fillInvert ? r.YMax() - r.h * f : r.y, r.w, r.h * f};
      DrawQuad(ctx, tex, part, src(0, fillInvert ? 0 : th * (1 - f), tw, th * f), c);
      return;
    }
    case FillType::Radial:
      DrawRadial(ctx, tex, r, f, fillInvert, c);
      return;
    case FillType::None:
      break;
  }

  const float bl = border[0], bb = border[1], br = border[2], bt = border[3];
  if (!tex || (bl <= 0 && bb <= 0 && br <= 0 && bt <= 0)) {
    DrawQuad(ctx, tex, r, std::nullopt, c);
    return;
  }
  // Nine slices; borders shrink together when the rect is smaller than them.
  float kx = (bl + br) > r.w && (bl + br) > 0 ? r.w / (bl + br) : 1.f;
  float ky = (bb + bt) > r.h && (bb + bt) > 0 ? r.h / (bb + bt) : 1.f;
  // Left and right borders of 30 in a rect 40 wide give kx 2/3: each corner column takes 20 units
  // and the middle has no width.
  const float xs[4] = {r.x, r.x + bl * kx, r.XMax() - br * kx, r.XMax()};
  const float ys[4] = {r.y, r.y + bb * ky, r.YMax() - bt * ky, r.YMax()};
  const float us[4] = {0, bl, tw - br, tw};
  const float vs[4] = {th, th - bb, bt, 0};  // texel rows for ys (rows run down)
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      Rect part{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      // Row j = 0 is the bottom strip, `bb` texels high, and its source starts at vs[1]. Borders
      // that overlap within the texture give a negative size, which is skipped.
      float sw = us[i + 1] - us[i], sh = vs[j] - vs[j + 1];
      if (part.Empty() || sw <= 0 || sh <= 0) continue;
      DrawQuad(ctx, tex, part, RectF{us[i], vs[j + 1], sw, sh}, c);
    }
}

}  // namespace engine::ui

TW_REGISTER_COMPONENT_AS(engine::ui::UISprite, "UISprite")
