/*
 * Turns the JSON text of a vector drawing into an RGBA picture. ParseDrawing validates the JSON
 * into a list of shapes, ImageSize picks the picture's size from it, and Rasterize paints the
 * shapes in list order by signed distance. Distances are negative inside a shape and measured in
 * drawing units, with y up and the origin at the picture's centre; pixel rows run down, so y is
 * flipped on the way. There is no state shared between calls, so separate drawings can be
 * rasterised on different threads.
 */
#include "engine/render/ShapeRaster.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::shapes {
namespace {

// Upper limit in pixels for either side of a picture; at 4096 x 4096 the RGBA bytes alone take 64
// MiB.
constexpr int kMaxSide = 4096;

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vec2 Rotate(Vec2 v, float degrees) {
  float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Shrinks the box by the radius, measures to that inner box, then takes the radius off again. With
// half (10, 5) and radius 2, the point (13, 0) gives q = (5, -3) and 5 - 2 = 3; the centre gives q
// = (-8, -3) and -3 - 2 = -5. The clamp needs half to be non-negative, which ReadShape ensures for
// sizes read from JSON.
float RectangleDistance(Vec2 p, Vec2 half, float radius) {
  radius = std::clamp(radius, 0.f, std::min(half.x, half.y));
  Vec2 q{std::fabs(p.x) - (half.x - radius), std::fabs(p.y) - (half.y - radius)};
  Vec2 outside{std::max(q.x, 0.f), std::max(q.y, 0.f)};
  return Length(outside) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

float EllipseDistance(Vec2 p, Vec2 half) {
  // A flat ellipse has no inside and would divide by zero below, so it reports a distance far
  // outside and draws nothing.
  if (half.x <= 0 || half.y <= 0) return 1e9f;
  if (std::fabs(half.x - half.y) < 1e-6f) return Length(p) - half.x;
  // First-order distance estimate (exact on the axes, close elsewhere).
  float k0 = Length({p.x / half.x, p.y / half.y});
  // k0 is 1 on the edge and k1 carries its rate of change. With half (4, 2) and p = (6, 0), k0 =
  // 1.5 and k1 = 0.375, which gives 1.5 * 0.5 / 0.375 = 2, the true distance.
  float k1 = Length({p.x / (half.x * half.x), p.y / (half.y * half.y)});
  // At the centre k1 falls to zero, so the depth to the nearest edge is returned instead of
  // dividing.
  if (k1 < 1e-12f) return -std::min(half.x, half.y);
  return k0 * (k0 - 1.f) / k1;
}

float CapsuleDistance(Vec2 p, Vec2 half) {
  // The round ends sit on the longer side; one segment, one radius.
  bool horizontal = half.x >= half.y;
  float r = horizontal ? half.y : half.x;
  // Half the length of the middle segment, not negative because r is the shorter half. With half
  // (6, 2), r = 2 and l = 4; the point (7, 0) is nearest to the segment's end at 4, so its
  // distance is 3 - 2 = 1.
  float l = (horizontal ? half.x : half.y) - r;
  float along = horizontal ? p.x : p.y, across = horizontal ? p.y : p.x;
  float t = std::clamp(along, -l, l);
  return Length({along - t, across}) - r;
}

// Keeps the smallest squared distance to any edge and flips the sign at each edge crossed by a ray
// from p. The outline closes itself from the last point to the first, and either winding works.
float PolygonDistance(Vec2 p, const std::vector<Vec2>& v) {
  const size_t n = v.size();
  if (n < 3) return 1e9f;
  Vec2 d0 = p - v[0];
  float d = d0.x * d0.x + d0.y * d0.y;
  float s = 1;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    float ee = Vec2::Dot(e, e);
    // The nearest point of the edge, as a fraction of its length. Two equal points in a row make
    // an edge of length zero, which is treated as a single point.
    float t = ee > 0 ? std::clamp(Vec2::Dot(w, e) / ee, 0.f, 1.f) : 0.f;
    Vec2 b = w - e * t;
    d = std::min(d, Vec2::Dot(b, b));
    // Crossing count for inside/outside (even-odd).
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    // Either an upward or a downward edge passes p's height on the counted side. Both ends use the
    // same >= rule, so a vertex level with p is not counted twice for the two edges that share it.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// A shape with what every pixel would otherwise recompute: the turn into the
// shape's own frame (one sine and cosine per shape, not per pixel).
struct Prepared {
  // Not owned: the Shape must outlive this and stay where it is in memory.
  const Shape* shape = nullptr;
  float cos = 1, sin = 0;  // of -rotation
  Vec2 half;
};

Prepared Prepare(const Shape& s) {
  Prepared p;
  p.shape = &s;
  const float r = -s.rotation * kDeg2Rad;
  p.cos = std::cos(r);
  p.sin = std::sin(r);
  p.half = s.size * 0.5f;
  return p;
}

// Moves p to the shape's centre and turns it by -rotation, so the kinds below can assume an
// unturned shape at the origin. With centre (1, 0) and rotation 90, p = (1, 2) becomes (0, 2) and
// then (2, 0).
float Distance(const Prepared& ps, Vec2 p) {
  const Shape& s = *ps.shape;
  const Vec2 v = p - s.center;
  const Vec2 q{v.x * ps.cos - v.y * ps.sin, v.x * ps.sin + v.y * ps.cos};
  switch (s.kind) {
    case Kind::Rectangle:
      return RectangleDistance(q, ps.half, s.cornerRadius);
    case Kind::Circle:
      return EllipseDistance(q, ps.half);
    case Kind::Capsule:
      return CapsuleDistance(q, ps.half);
    case Kind::Polygon:
      return PolygonDistance(q, s.points);
  }
  return 1e9f;
}

// Whether the distance is exact (changes by at most the distance moved), so
// a block of pixels far enough from the edge is wholly inside or outside.
// The ellipse's distance is an estimate and is tested pixel by pixel.
bool ExactDistance(const Shape& s) {
  // Sizes this close differ by even less once halved, so each circle accepted here also takes the
  // exact branch in EllipseDistance. The two tolerances must keep that relation.
  return s.kind != Kind::Circle || std::fabs(s.size.x - s.size.y) < 1e-6f;
}

// Corners of the shape's extent in drawing units (before the turn).
std::vector<Vec2> Corners(const Shape& s) {
  if (s.kind == Kind::Polygon) return s.points;
  const Vec2 h = s.size * 0.5f;
  return {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
}

// lround for 0..255 without the library call (exact: the fraction of a float
// below 2^23 is exact).
std::uint8_t Byte(float v) {
  const float x = std::clamp(v, 0.f, 1.f) * 255.f;
  // Written as a negation so that NaN ends here too and does not reach the cast to int.
  if (!(x > 0)) return 0;
  // Half rounds up: 0.5 gives 127.5, so i = 127, the fraction is 0.5 and the result is 128.
  const int i = static_cast<int>(x);
  return static_cast<std::uint8_t>(i + (x - static_cast<float>(i) >= 0.5f ? 1 : 0));
}

// Leaves out untouched unless both numbers are valid.
bool ReadVec2(const nlohmann::json& j, Vec2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>()};
  return true;
}

// Fields not given keep the Shape's defaults, and unknown ones are refused so that a misspelt name
// is reported. Errors name the place, as in "shapes[2].size: expected ...". On failure s may be
// partly filled and must be dropped.
bool ReadShape(const nlohmann::json& j, Shape& s, std::string& error, const std::string& where) {
  if (!j.is_object()) {
    error = where + ": expected an object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const auto& v = it.value();
    auto bad = [&](const char* what) {
      error = where + "." + k + ": expected " + what;
      return false;
    };
    if (k == "kind") {
      // A value that is not a string becomes empty here and so falls through to the same error as
      // an unknown kind.
      std::string kind = v.is_string() ? v.get<std::string>() : "";
      if (kind == "rectangle")
        s.kind = Kind::Rectangle;
      else if (kind == "circle")
        s.kind = Kind::Circle;
      else if (kind == "capsule")
        s.kind = Kind::Capsule;
      else if (kind == "polygon")
        s.kind = Kind::Polygon;
      else
        return bad("\"rectangle\", \"circle\", \"capsule\" or \"polygon\"");
    } else if (k == "size") {
      if (!ReadVec2(v, s.size) || s.size.x < 0 || s.size.y < 0) return bad("[w, h] of non-negative numbers");
    } else if (k == "center") {
      if (!ReadVec2(v, s.center)) return bad("[x, y]");
    } else if (k == "rotation") {
      if (!v.is_number()) return bad("degrees");
      s.rotation = v.get<float>();
    } else if (k == "cornerRadius") {
      if (!v.is_number()) return bad("a number");
      s.cornerRadius = v.get<float>();
    } else if (k == "outlineWidth") {
      if (!v.is_number() || v.get<float>() < 0) return bad("a non-negative number");
      s.outlineWidth = v.get<float>();
    } else if (k == "fill") {
      if (!ParseColor(v, s.fill)) return bad("a colour");
    } else if (k == "outline") {
      if (!ParseColor(v, s.outline)) return bad("a colour");
    } else if (k == "points") {
      if (!v.is_array()) return bad("[[x, y], ...]");
      s.points.clear();
      for (auto& p : v) {
        Vec2 q;
        if (!ReadVec2(p, q)) return bad("[[x, y], ...]");
        s.points.push_back(q);
      }
    } else {
      error = where + "." + k + ": unknown field";
      return false;
    }
  }
  // Tested after all fields are read, which also catches a polygon that has no points field at
  // all.
  if (s.kind == Kind::Polygon && s.points.size() < 3) {
    error = where + ".points: a polygon needs at least 3 points";
    return false;
  }
  return true;
}

// Transparent pixels next to the shapes take their neighbours' colour, so
// filtered scaling does not pull dark fringes into the edges.
void BleedEdgeColours(Image& img) {
  // Both sides must be at least 1, as the row passes below read the first pixel of each row;
  // ImageSize guarantees it.
  const int w = img.width, h = img.height;
  std::uint8_t* px = img.rgba.data();
  auto at = [&](int x, int y) { return px + (static_cast<size_t>(y) * w + x) * 4; };
  // Averages the neighbours that `counts`; false when there are none.
  auto average = [&](int x, int y, auto counts, std::uint8_t out[3]) {
    int r = 0, g = 0, b = 0, n = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      if (y + dy < 0 || y + dy >= h) continue;
      for (int dx = -1; dx <= 1; ++dx) {
        if (x + dx < 0 || x + dx >= w) continue;
        const std::uint8_t* c = at(x + dx, y + dy);
        if (!counts(c)) continue;
        r += c[0], g += c[1], b += c[2], ++n;
      }
    }
    if (n == 0) return false;
    // The sums are of bytes from at most nine pixels, and the division rounds down.
    out[0] = static_cast<std::uint8_t>(r / n);
    out[1] = static_cast<std::uint8_t>(g / n);
    out[2] = static_cast<std::uint8_t>(b / n);
    return true;
  };
  // Pixels with a pixel that `counts` in their 3 x 3 block, found with two
  // passes of row operations instead of nine reads a pixel.
  std::vector<std::uint8_t> mark(static_cast<size_t>(w) * h), wide(static_cast<size_t>(w) * h),
      near(static_cast<size_t>(w) * h), zero(static_cast<size_t>(w), 0);
  // Marks each pixel that counts, spreads the marks one pixel sideways into wide, then one pixel
  // up and down into near. The zero row stands in above the first row and below the last. It
  // filters out the many pixels for which average would find nothing.
  auto neighbourhood = [&](auto counts) {
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* row = at(0, y);
      std::uint8_t* m = &mark[static_cast<size_t>(y) * w];
      std::uint8_t* o = &wide[static_cast<size_t>(y) * w];
      for (int x = 0; x < w; ++x) m[x] = counts(row + x * 4) ? 1 : 0;
      o[0] = m[0] | (w > 1 ? m[1] : 0);
      for (int x = 1; x + 1 < w; ++x) o[x] = m[x - 1] | m[x] | m[x + 1];
      if (w > 1) o[w - 1] = m[w - 2] | m[w - 1];
    }
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* mid = &wide[static_cast<size_t>(y) * w];
      const std::uint8_t* up = y > 0 ? mid - w : zero.data();
      const std::uint8_t* down = y + 1 < h ? mid + w : zero.data();
      std::uint8_t* out = &near[static_cast<size_t>(y) * w];
      for (int x = 0; x < w; ++x) out[x] = mid[x] | up[x] | down[x];
    }
  };
  // First ring: transparent pixels next to visible ones. Written in place: a
  // written pixel stays transparent, so it is never taken as a neighbour.
  auto visible = [](const std::uint8_t* q) { return q[3] != 0; };
  neighbourhood(visible);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = at(x, y);
      if (p[3] != 0 || !near[static_cast<size_t>(y) * w + x]) continue;
      std::uint8_t c[3];
      if (average(x, y, visible, c)) p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
  // Second ring: next to the first. Gathered before written, as the first
  // ring's colours are the ones to spread.
  auto coloured = [](const std::uint8_t* q) { return q[3] != 0 || (q[0] | q[1] | q[2]) != 0; };
  // Must run after the first ring is written, since that ring's new colours are what this test
  // looks for.
  neighbourhood(coloured);
  std::vector<std::pair<size_t, std::array<std::uint8_t, 3>>> ring;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = at(x, y);
      if (coloured(p) || !near[static_cast<size_t>(y) * w + x]) continue;
      std::array<std::uint8_t, 3> c;
      if (average(x, y, coloured, c.data())) ring.push_back({static_cast<size_t>(p - px), c});
    }
  for (const auto& [offset, c] : ring) px[offset] = c[0], px[offset + 1] = c[1], px[offset + 2] = c[2];
}

}  // namespace

// Accepts "#RRGGBB", "#RRGGBBAA" or an array of three or four numbers, with alpha opaque when not
// given. False leaves out untouched.
bool ParseColor(const nlohmann::json& j, Color& out) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
    unsigned v[4] = {0, 0, 0, 255};
    // Each step reads the two digits after position i, which skips the '#'. "#ff8000" gives 255 at
    // i = 0, 128 at i = 2 and 0 at i = 4, then stops with alpha still 255.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      unsigned byte = 0;
      for (int k = 1; k <= 2; ++k) {
        char c = s[i + k];
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) return false;
        byte = byte * 16 + static_cast<unsigned>(d);
      }
      v[i / 2] = byte;
    }
    out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return false;
      c[i] = j[i].get<float>();
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  return false;
}

// Takes either a list under "shapes" or a lone shape's own fields. "size" means the whole
// picture's size in the first form but the shape's size in the second. On failure out may hold
// part of the drawing.
bool ParseDrawing(const nlohmann::json& j, Drawing& out, std::string& error) {
  out = Drawing{};
  if (!j.is_object()) {
    error = "expected an object";
    return false;
  }
  if (!j.contains("shapes")) {
    // One shape; the drawing-level fields may sit beside its own.
    nlohmann::json shape = j;
    // ReadShape refuses fields it does not know, so those of the drawing are taken out of a copy
    // first.
    shape.erase("name");
    if (auto it = j.find("pixelsPerUnit"); it != j.end()) {
      if (!it->is_number() || it->get<float>() <= 0) {
        error = "pixelsPerUnit: expected a positive number";
        return false;
      }
      out.pixelsPerUnit = it->get<float>();
      shape.erase("pixelsPerUnit");
    }
    Shape s;
    if (!ReadShape(shape, s, error, "shape")) return false;
    out.shapes.push_back(std::move(s));
    return true;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const auto& v = it.value();
    if (k == "pixelsPerUnit") {
      if (!v.is_number() || v.get<float>() <= 0) {
        error = "pixelsPerUnit: expected a positive number";
        return false;
      }
      out.pixelsPerUnit = v.get<float>();
    } else if (k == "size") {
      if (!ReadVec2(v, out.size) || out.size.x < 0 || out.size.y < 0) {
        error = "size: expected [w, h] of non-negative numbers";
        return false;
      }
    } else if (k == "shapes") {
      if (!v.is_array() || v.empty()) {
        error = "shapes: expected a non-empty array";
        return false;
      }
      for (size_t i = 0; i < v.size(); ++i) {
        Shape s;
        if (!ReadShape(v[i], s, error, "shapes[" + std::to_string(i) + "]")) return false;
        // List order is paint order: later shapes cover earlier ones.
        out.shapes.push_back(std::move(s));
      }
    } else if (k != "name") {  // the sprite tool names its drawings
      error = k + ": unknown field";
      return false;
    }
  }
  return true;
}

// Prepares the shape again on each call, sine and cosine included; loops over many points should
// prepare once, as Rasterize does.
float SignedDistance(const Shape& s, Vec2 p) { return Distance(Prepare(s), p); }

// Measured from the origin, not from the shapes' middle, so that the origin stays at the picture's
// centre. A 2 x 1 rectangle centred at (3, 0) spans x from 2 to 4 and gives (4, 0.5). Outlines add
// nothing because they grow inwards.
Vec2 FittedHalfSize(const Drawing& d) {
  Vec2 half;
  for (const auto& s : d.shapes) {
    std::vector<Vec2> corners;
    if (s.kind == Kind::Polygon) {
      corners = s.points;
    } else {
      Vec2 h = s.size * 0.5f;
      corners = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    }
    for (Vec2 c : corners) {
      Vec2 w = Rotate(c, s.rotation) + s.center;
      half.x = std::max(half.x, std::fabs(w.x));
      half.y = std::max(half.y, std::fabs(w.y));
    }
  }
  return half;
}

// An explicit size counts when both sides are positive; otherwise the drawing is fitted. A half
// size of (4, 0.5) at 10 pixels per unit gives 2 * 40 + 2 = 82 by 2 * 5 + 2 = 12. The small amount
// subtracted keeps a product such as 64.00001 from rounding up to 65.
void ImageSize(const Drawing& d, int& width, int& height) {
  if (d.size.x > 0 && d.size.y > 0) {
    width = static_cast<int>(std::ceil(d.size.x * d.pixelsPerUnit - 1e-3f));
    height = static_cast<int>(std::ceil(d.size.y * d.pixelsPerUnit - 1e-3f));
  } else {
    // Room for the edge's anti-aliasing: one pixel on every side.
    Vec2 half = FittedHalfSize(d);
    width = 2 * static_cast<int>(std::ceil(half.x * d.pixelsPerUnit - 1e-3f)) + 2;
    height = 2 * static_cast<int>(std::ceil(half.y * d.pixelsPerUnit - 1e-3f)) + 2;
  }
  // The scale is not changed here, so a drawing beyond the limit is cropped around its centre, not
  // shrunk.
  width = std::clamp(width, 1, kMaxSide);
  height = std::clamp(height, 1, kMaxSide);
}

// Works out once per shape what it needs and which pixels it may reach, then paints band by band
// into a float buffer and converts each finished band to bytes.
Image Rasterize(const Drawing& d) {
  int w = 0, h = 0;
  ImageSize(d, w, h);
  Image img(w, h);
  const float ppu = d.pixelsPerUnit;
  // Both the height of a band and the side of a test block; acc holds exactly this many rows.
  constexpr int kBlock = 8;
  // From a block's centre to its farthest pixel centre, plus room for rounding.
  const float blockReach = std::sqrt(2.f) * (kBlock - 1) * 0.5f + 1.f;

  struct Job {
    Prepared ps;
    float outlinePx;
    bool hasOutline, blocks;
    float fill[4], line[4];  // premultiplied
    int x0, y0, x1, y1;      // pixels it may reach
  };
  std::vector<Job> jobs;
  for (const auto& s : d.shapes) {
    Job j;
    j.ps = Prepare(s);
    j.outlinePx = s.outlineWidth * ppu;
    // With a clear outline the fill runs to the shape's edge, instead of leaving an empty ring of
    // the outline's width.
    j.hasOutline = j.outlinePx > 0 && s.outline.a > 0;
    j.blocks = ExactDistance(s);
    const float fill[4] = {s.fill.r * s.fill.a, s.fill.g * s.fill.a, s.fill.b * s.fill.a, s.fill.a};
    const float line[4] = {s.outline.r * s.outline.a, s.outline.g * s.outline.a, s.outline.b * s.outline.a,
                           s.outline.a};
    std::copy(fill, fill + 4, j.fill);
    std::copy(line, line + 4, j.line);
    // The turned extent and two pixels of edge (four for the ellipse's estimate).
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (Vec2 c : Corners(s)) {
      const Vec2 u = Rotate(c, s.rotation) + s.center;
      // The inverse of the mapping in pixel below. In a picture 82 wide at 10 pixels per unit, x =
      // 4 lands on 80.5, the border between columns 80 and 81.
      const float px = u.x * ppu + w * 0.5f - 0.5f, py = h * 0.5f - 0.5f - u.y * ppu;
      lo[0] = std::min(lo[0], px), hi[0] = std::max(hi[0], px);
      lo[1] = std::min(lo[1], py), hi[1] = std::max(hi[1], py);
    }
    const float pad = j.blocks ? 2.f : 4.f;
    j.x0 = std::max(0, static_cast<int>(std::floor(std::max(lo[0] - pad, -1.f))));
    j.y0 = std::max(0, static_cast<int>(std::floor(std::max(lo[1] - pad, -1.f))));
    // The right and bottom limits are exclusive. A shape beyond the left or top side gets an empty
    // range and is skipped in the band loop.
    j.x1 = std::min(w, static_cast<int>(std::ceil(std::min(hi[0] + pad, w + 1.f))) + 1);
    j.y1 = std::min(h, static_cast<int>(std::ceil(std::min(hi[1] + pad, h + 1.f))) + 1);
    jobs.push_back(j);
  }

  // A band of rows at a time: premultiplied accumulation, straight alpha on
  // output. Fills are runs of equal pixels: the bytes of one serve the next.
  std::vector<float> acc(static_cast<size_t>(w) * kBlock * 4);
  // No stored pixel has a negative alpha, so the first one is certain to be converted.
  float last[4] = {-1, -1, -1, -1};
  std::uint8_t lastBytes[4] = {0, 0, 0, 0};
  for (int band = 0; band < h; band += kBlock) {
    const int bandEnd = std::min(h, band + kBlock);
    // Only the columns some shape may reach in this band are cleared and read.
    int bx0 = w, bx1 = 0;
    for (const Job& j : jobs)
      if (std::max(band, j.y0) < std::min(bandEnd, j.y1))
        bx0 = std::min(bx0, j.x0), bx1 = std::max(bx1, j.x1);
    if (bx0 >= bx1) continue;
    for (int y = band; y < bandEnd; ++y) {
      float* row = &acc[static_cast<size_t>(y - band) * w * 4];
      std::fill(row + static_cast<size_t>(bx0) * 4, row + static_cast<size_t>(bx1) * 4, 0.f);
    }
    for (const Job& j : jobs) {
      const int ry0 = std::max(band, j.y0), ry1 = std::min(bandEnd, j.y1);
      if (ry0 >= ry1 || j.x0 >= j.x1) continue;
      auto blend = [&](int x, int y, float cover, float inner) {
        const float edge = cover - inner;  // the outline's share of the pixel
        float* dst = &acc[(static_cast<size_t>(y - band) * w + x) * 4];
        float src[4];
        // Fill and outline are mixed into one source before blending, so nothing behind shows
        // through the seam between them. An opaque red fill with inner 0.25 and a white outline
        // with edge 0.75 gives (1, 0.75, 0.75, 1), fully opaque.
        for (int c = 0; c < 4; ++c) src[c] = j.fill[c] * inner + j.line[c] * edge;
        for (int c = 0; c < 4; ++c) dst[c] = src[c] + dst[c] * (1.f - src[3]);
      };
      auto pixel = [&](int x, int y) {
        Vec2 p{(x + 0.5f - w * 0.5f) / ppu, (h * 0.5f - (y + 0.5f)) / ppu};
        float dpx = Distance(j.ps, p) * ppu;
        // A ramp one pixel wide: 0.5 when the edge passes through the pixel's centre, 1 from half
        // a pixel inside and 0 from half a pixel outside.
        float cover = std::clamp(0.5f - dpx, 0.f, 1.f);
        if (cover <= 0) return;
        // The fill starts one outline width further in. With an outline of 2 pixels, a depth of 1
        // is all outline and a depth of 2 is half fill.
        float inner = j.hasOutline ? std::clamp(0.5f - (dpx + j.outlinePx), 0.f, 1.f) : cover;
        blend(x, y, cover, inner);
      };
      const bool fullRows = ry1 - ry0 == kBlock;
      for (int bx = j.x0; bx < j.x1; bx += kBlock) {
        const int ex = std::min(bx + kBlock, j.x1);
        // blockReach holds for a whole 8 x 8 block about its centre, so blocks cut short by the
        // shape's range or the picture's border go pixel by pixel.
        if (j.blocks && fullRows && ex - bx == kBlock) {
          // A block far from the edge is all outside, or all fill.
          const Vec2 c{(bx + kBlock * 0.5f - w * 0.5f) / ppu, (h * 0.5f - (ry0 + kBlock * 0.5f)) / ppu};
          const float dc = Distance(j.ps, c) * ppu;
          // blockReach is about 5.95, so a centre more than 6.45 pixels outside means that no
          // pixel of the block is touched.
          if (dc > 0.5f + blockReach) continue;
          if (dc + (j.hasOutline ? j.outlinePx : 0.f) < -0.5f - blockReach) {
            for (int y = ry0; y < ry1; ++y)
              for (int x = bx; x < ex; ++x) blend(x, y, 1.f, 1.f);
            continue;
          }
        }
        for (int y = ry0; y < ry1; ++y)
          for (int x = bx; x < ex; ++x) pixel(x, y);
      }
    }
    for (int y = band; y < bandEnd; ++y)
      for (int x = bx0; x < bx1; ++x) {
        const float* v = &acc[(static_cast<size_t>(y - band) * w + x) * 4];
        const float a = v[3];
        // Nothing was painted here; skipping also avoids dividing by zero when the colour is made
        // straight again.
        if (a <= 0) continue;
        if (v[0] != last[0] || v[1] != last[1] || v[2] != last[2] || a != last[3]) {
          lastBytes[0] = Byte(v[0] / a);
          lastBytes[1] = Byte(v[1] / a);
          lastBytes[2] = Byte(v[2] / a);
          lastBytes[3] = Byte(a);
          std::copy(v, v + 4, last);
        }
        std::copy(lastBytes, lastBytes + 4, &img.rgba[(static_cast<size_t>(y) * w + x) * 4]);
      }
  }
  // Comes last because it needs the final alpha of every pixel, across band borders too.
  BleedEdgeColours(img);
  return img;
}

}  // namespace engine::shapes
