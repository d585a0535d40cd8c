#pragma once
// Vector drawings (rectangles, ellipses, capsules, polygons with fill and
// outline) rasterised on the CPU into RGBA images, with anti-aliased edges
// from exact signed distances. Used by the renderer for shapes declared in
// content and by the sprite generator tool; it depends on nothing but the
// standard library and the JSON reader so the tool can build it alone.
//
// A drawing in JSON is either one shape or a list of them:
//   { "kind": "capsule", "size": [0.3, 1.2], "fill": "#f2c9a0",
//     "outline": "#202020", "outlineWidth": 0.03 }
//   { "pixelsPerUnit": 100, "size": [2, 1], "shapes": [ <shape>, ... ] }
// Shape fields: kind ("rectangle", "circle", "capsule", "polygon"), size
// [w, h] (units; a circle with w != h is an ellipse; a capsule's round ends
// are on its longer side), center [x, y] (offset from the drawing's origin,
// y up), rotation (degrees, counter-clockwise), cornerRadius (rectangles),
// points [[x, y], ...] (polygons, around center), fill and outline (colour
// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1; outline default none),
// outlineWidth (units, drawn inside the edge).
// The drawing's origin is the centre of the image; without "size" the image
// just holds every shape, symmetric about the origin.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

namespace engine::shapes {

enum class Kind { Rectangle, Circle, Capsule, Polygon };

struct Shape {
  Kind kind = Kind::Rectangle;
  Vec2 size{1, 1};
  Vec2 center{};
  float rotation = 0;  // degrees, counter-clockwise
  float cornerRadius = 0;
  std::vector<Vec2> points{};
  Color fill = Color::White();
  Color outline = Color::Clear();
  float outlineWidth = 0;
};

struct Drawing {
  float pixelsPerUnit = 100;
  Vec2 size;  // units; zero: fitted to the shapes
  std::vector<Shape> shapes;
};

// Reads a drawing; false with a message naming the bad field.
bool ParseDrawing(const nlohmann::json& json, Drawing& out, std::string& error);
// Reads "#rrggbb", "#rrggbbaa" or [r, g, b(, a)].
bool ParseColor(const nlohmann::json& json, Color& out);

// Signed distance from `p` (units, drawing space) to the shape's edge:
// negative inside.
float SignedDistance(const Shape& shape, Vec2 p);
// Half-extent of the image that holds every shape (units).
Vec2 FittedHalfSize(const Drawing& drawing);
// Image size in pixels (at least 1x1, at most 4096 on a side).
void ImageSize(const Drawing& drawing, int& width, int& height);
// The drawing rasterised, straight alpha, transparent outside the shapes.
Image Rasterize(const Drawing& drawing);

}  // namespace engine::shapes
