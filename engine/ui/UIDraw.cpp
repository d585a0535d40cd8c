#include "engine/ui/UIDraw.h"

#include <cmath>
#include <vector>

namespace engine::ui {

namespace {
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(math::Clamp01(v) * 255.f)); }
}  // namespace

Color32 ToColor32(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

void DrawQuad(UIDrawContext& ctx, const Texture* texture, const Rect& local, std::optional<RectF> src,
              Color color) {
  if (color.a <= 0 || local.Empty()) return;
  const Affine2& m = ctx.item.toScreen;
  Vec2 col0{m.a, m.b}, col1{m.c, m.d};
  float sx = col0.Length() * local.w, sy = col1.Length() * local.h;
  if (!(sx > 0 && sy > 0)) return;
  Vec2 centre = m.Apply(local.Center());
  RectF dst{centre.x - sx / 2, centre.y - sy / 2, sx, sy};
  // Frame pixels have y down, so the x axis's angle is already clockwise.
  float angle = std::atan2(col0.y, col0.x) * kRad2Deg;
  if (std::fabs(angle) <= 1e-3f) {
    // Upright quads snap their edges to whole pixels, so that quads that
    // share an edge (the slices of a nine-sliced sprite) leave no gap.
    const float x0 = std::round(dst.x), y0 = std::round(dst.y);
    dst = {x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
    if (!(dst.w > 0 && dst.h > 0)) return;
  }
  // The texture's downward axis is the frame's image of local -y; when that
  // disagrees with the turned frame's own down, the transform mirrors.
  float r = angle * kDeg2Rad;
  Vec2 down{-std::sin(r), std::cos(r)};
  bool mirrored = Vec2::Dot(-col1, down) < 0;
  bool turned = std::fabs(angle) > 1e-3f;

  if (!texture) {
    if (!turned) {
      ctx.renderer.FillRect(dst, color);
      return;
    }
    Color32 c = ToColor32(color);
    Vec2 p[4] = {m.Apply({local.x, local.y}), m.Apply({local.XMax(), local.y}),
                 m.Apply({local.XMax(), local.YMax()}), m.Apply({local.x, local.YMax()})};
    Vertex v[4] = {{p[0], c, {0, 1}}, {p[1], c, {1, 1}}, {p[2], c, {1, 0}}, {p[3], c, {0, 0}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    ctx.renderer.DrawGeometry(nullptr, v, idx);
    return;
  }
  DrawParams params;
  params.src = src;
  params.tint = color;
  params.angleDegrees = angle;
  params.flipY = mirrored;
  ctx.renderer.DrawTexture(*texture, dst, params);
}

void DrawRadial(UIDrawContext& ctx, const Texture* texture, const Rect& local, float fillAmount,
                bool counterClockwise, Color color) {
  fillAmount = math::Clamp01(fillAmount);
  if (fillAmount <= 0 || color.a <= 0 || local.Empty()) return;
  const float hw = local.w / 2, hh = local.h / 2;
  const Vec2 c = local.Center();
  // A point of the rect's border in the direction `phi` (radians from the top, clockwise).
  auto border = [&](float phi) {
    Vec2 d{std::sin(phi), std::cos(phi)};
    float k = 1.f / std::fmax(std::fabs(d.x) / hw, std::fabs(d.y) / hh);
    return Vec2{d.x * k, d.y * k};
  };
  const float end = fillAmount * 2 * kPi;
  const float corner = std::atan2(hw, hh);
  const float corners[4] = {corner, kPi - corner, kPi + corner, 2 * kPi - corner};
  std::vector<Vec2> rim{{0, hh}};
  for (float k : corners)
    if (k < end) rim.push_back({std::sin(k) >= 0 ? hw : -hw, std::cos(k) >= 0 ? hh : -hh});
  rim.push_back(border(end));

  const Affine2& m = ctx.item.toScreen;
  Color32 col = ToColor32(color);
  auto vertex = [&](Vec2 off) {
    if (counterClockwise) off.x = -off.x;
    Vec2 p = c + off;
    Vec2 uv{(p.x - local.x) / local.w, 1 - (p.y - local.y) / local.h};
    return Vertex{m.Apply(p), col, uv};
  };
  // One call per slice: SDL's software renderer drops whole batches of this
  // fan for some fill amounts (seen at 0.7 and 0.8), single triangles draw.
  for (size_t i = 0; i + 1 < rim.size(); ++i) {
    const Vertex tri[3] = {vertex({0, 0}), vertex(rim[i]), vertex(rim[i + 1])};
    ctx.renderer.DrawGeometry(texture ? texture : &ctx.renderer.White(), tri);
  }
}

}  // namespace engine::ui
