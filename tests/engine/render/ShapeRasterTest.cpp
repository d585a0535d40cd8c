// Vector drawings: what the parser refuses, and the pixels it makes.
#include "engine/render/ShapeRaster.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine::shapes
