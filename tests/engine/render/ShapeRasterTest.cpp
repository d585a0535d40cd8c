// Vector drawings: what the parser refuses, and the pixels it makes.
#include "engine/render/ShapeRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::shapes {
namespace {

TEST(ShapeRaster, ParserRefusesBadDrawingsWithTheFieldNamed) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  const Case cases[] = {
      {R"({"kind": "hexagon"})", "kind"},
      {R"({"kind": "polygon", "points": [[0, 0], [1, 0]]})", "points"},
      {R"({"kind": "circle", "size": [-1, 1]})", "size"},
      {R"({"kind": "circle", "fill": "#12345"})", "fill"},
      {R"({"kind": "circle", "fill": "#gg0000"})", "fill"},
      {R"({"kind": "circle", "wobble": 1})", "wobble"},
      {R"({"shapes": []})", "shapes"},
      {R"({"shapes": [{"kind": "circle"}], "pixelsPerUnit": 0})", "pixelsPerUnit"},
      {R"({"shapes": [{"kind": "rectangle", "outlineWidth": -1}]})", "outlineWidth"},
      {R"([1, 2])", "object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Drawing d;
    std::string error;
    EXPECT_FALSE(ParseDrawing(nlohmann::json::parse(c.json), d, error));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
  Drawing d;
  std::string error;
  ASSERT_TRUE(ParseDrawing(
      nlohmann::json::parse(R"({"name": "Icon/X", "kind": "circle", "fill": [0, 0.5, 1]})"), d, error))
      << error;
  EXPECT_EQ(d.shapes[0].fill, (Color{0, 0.5f, 1, 1}));
}

TEST(ShapeRaster, DistancesAreNegativeInsideAndExactOnTheAxes) {
  Shape rect{Kind::Rectangle, {4, 2}};
  EXPECT_FLOAT_EQ(SignedDistance(rect, {0, 0}), -1);
  EXPECT_FLOAT_EQ(SignedDistance(rect, {3, 0}), 1);
  EXPECT_NEAR(SignedDistance(rect, {3, 2}), std::sqrt(2.f), 1e-5f);
  Shape ellipse{Kind::Circle, {4, 2}};
  EXPECT_NEAR(SignedDistance(ellipse, {2, 0}), 0, 1e-5f);
  EXPECT_NEAR(SignedDistance(ellipse, {0, 1}), 0, 1e-5f);
  EXPECT_LT(SignedDistance(ellipse, {1.5f, 0.5f}), 0);
  EXPECT_GT(SignedDistance(ellipse, {1.9f, 0.9f}), 0);  // inside the box, outside the ellipse
  Shape capsule{Kind::Capsule, {1, 4}};                 // upright: round ends top and bottom
  EXPECT_NEAR(SignedDistance(capsule, {0, 2}), 0, 1e-5f);
  EXPECT_GT(SignedDistance(capsule, {0.45f, 1.95f}), 0);
  Shape tri{Kind::Polygon};
  tri.points = {{0, 0}, {2, 0}, {0, 2}};
  EXPECT_LT(SignedDistance(tri, {0.5f, 0.5f}), 0);
  EXPECT_GT(SignedDistance(tri, {1.5f, 1.5f}), 0);
  Shape turned{Kind::Rectangle, {4, 2}};
  turned.rotation = 90;
  turned.center = {1, 0};
  EXPECT_LT(SignedDistance(turned, {1, 1.8f}), 0);
  EXPECT_GT(SignedDistance(turned, {2.8f, 0}), 0);
}

TEST(ShapeRaster, RasterisedRectangleCoversItsAreaWithAnOutlineInside) {
  Drawing d;
  d.pixelsPerUnit = 10;
  d.size = {2, 2};  // 20 x 20 pixels
  Shape s{Kind::Rectangle, {1, 1}};
  s.fill = {1, 0, 0, 1};
  s.outline = {0, 0, 1, 1};
  s.outlineWidth = 0.2f;
  d.shapes.push_back(s);
  Image img = Rasterize(d);
  ASSERT_EQ(img.width, 20);
  ASSERT_EQ(img.height, 20);
  int opaque = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) opaque += img.At(x, y).a == 255;
  EXPECT_EQ(opaque, 100);  // exactly the 10 x 10 pixels of the square
  EXPECT_EQ(img.At(10, 10), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(img.At(5, 10), (Color32{0, 0, 255, 255}));  // first pixel: outline
  EXPECT_EQ(img.At(4, 10).a, 0);
  // The transparent rim takes the edge colour, so filtering leaves no dark fringe.
  EXPECT_EQ(img.At(4, 10).b, 255);
}

// The rasteriser skips pixels and blocks it can tell are outside or inside;
// what it draws must still be what the signed distance says, pixel for pixel.
TEST(ShapeRaster, SkippingBlocksChangesNoPixel) {
  auto reference = [](const Drawing& d) {
    int w = 0, h = 0;
    ImageSize(d, w, h);
    std::vector<float> acc(static_cast<size_t>(w) * h * 4, 0.f);
    for (const Shape& s : d.shapes) {
      const float outlinePx = s.outlineWidth * d.pixelsPerUnit;
      const bool hasOutline = outlinePx > 0 && s.outline.a > 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          Vec2 p{(x + 0.5f - w * 0.5f) / d.pixelsPerUnit, (h * 0.5f - (y + 0.5f)) / d.pixelsPerUnit};
          const float dpx = SignedDistance(s, p) * d.pixelsPerUnit;
          const float cover = std::clamp(0.5f - dpx, 0.f, 1.f);
          if (cover <= 0) continue;
          const float inner = hasOutline ? std::clamp(0.5f - (dpx + outlinePx), 0.f, 1.f) : cover;
          const float edge = cover - inner;
          const float src[4] = {s.fill.r * s.fill.a * inner + s.outline.r * s.outline.a * edge,
                                s.fill.g * s.fill.a * inner + s.outline.g * s.outline.a * edge,
                                s.fill.b * s.fill.a * inner + s.outline.b * s.outline.a * edge,
                                s.fill.a * inner + s.outline.a * edge};
          float* dst = &acc[(static_cast<size_t>(y) * w + x) * 4];
          for (int c = 0; c < 4; ++c) dst[c] = src[c] + dst[c] * (1.f - src[3]);
        }
    }
    Image img(w, h);
    auto byte = [](float v) {
      return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
    };
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
      const float a = acc[i * 4 + 3];
      if (a <= 0) continue;
      for (int c = 0; c < 3; ++c) img.rgba[i * 4 + c] = byte(acc[i * 4 + c] / a);
      img.rgba[i * 4 + 3] = byte(a);
    }
    return img;
  };
  const char* drawings[] = {
      // a thin ellipse turned 33 degrees, outlined: its distance is only an estimate
      R"({"pixelsPerUnit": 60, "shapes": [{"kind": "circle", "size": [6, 0.5], "rotation": 33,
          "fill": "#ff8800", "outline": "#000000", "outlineWidth": 0.05}]})",
      // a panel with a wide rounded corner, a translucent bar across it, a button off the edge
      R"({"pixelsPerUnit": 100, "size": [4, 2.5], "shapes": [
          {"kind": "rectangle", "size": [3.8, 2.3], "cornerRadius": 0.4, "fill": "#263238"},
          {"kind": "rectangle", "size": [5, 0.3], "rotation": -12, "fill": [1, 1, 1, 0.5]},
          {"kind": "rectangle", "size": [1, 0.6], "center": [1.9, -1.2], "fill": "#43a047",
           "outline": "#ffffff", "outlineWidth": 0.1, "cornerRadius": 0.1}]})",
      // a turned star-like polygon and a capsule, overlapping
      R"({"pixelsPerUnit": 80, "shapes": [
          {"kind": "polygon", "points": [[0, 1.5], [0.4, 0.4], [1.5, 0.2], [0.5, -0.4], [0.9, -1.5],
           [0, -0.7], [-0.9, -1.5], [-0.5, -0.4], [-1.5, 0.2], [-0.4, 0.4]], "rotation": 17,
           "fill": "#fbc02d", "outline": "#6d4c41", "outlineWidth": 0.08},
          {"kind": "capsule", "size": [0.4, 2.6], "rotation": 70, "fill": [0.1, 0.4, 0.9, 0.8]}]})",
      // shapes too small for a whole block, and a circle much larger than the image
      R"({"pixelsPerUnit": 200, "size": [1, 1], "shapes": [
          {"kind": "circle", "size": [3, 3], "center": [1.2, 0], "fill": "#1e88e5"},
          {"kind": "circle", "size": [0.02, 0.02], "fill": "#ff0000"},
          {"kind": "rectangle", "size": [0.03, 0.5], "rotation": 45, "fill": "#00ff00"}]})",
  };
  for (const char* json : drawings) {
    SCOPED_TRACE(json);
    Drawing d;
    std::string error;
    ASSERT_TRUE(ParseDrawing(nlohmann::json::parse(json), d, error)) << error;
    const Image got = Rasterize(d), want = reference(d);
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int visible = 0, wrong = 0;
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x) {
        const Color32 a = got.At(x, y), b = want.At(x, y);
        if (b.a > 0) ++visible;
        // Transparent pixels may take a neighbour's colour (the bleed); visible ones must match.
        if (a.a != b.a || (b.a > 0 && !(a == b))) ++wrong;
      }
    EXPECT_GT(visible, 100);
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace engine::shapes
