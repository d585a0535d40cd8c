#include "engine/render/ShapeRaster.h"

#include <algorithm>
#include <cmath>

namespace engine::shapes {
namespace {

constexpr int kMaxSide = 4096;

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vec2 Rotate(Vec2 v, float degrees) {
  float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float RectangleDistance(Vec2 p, Vec2 half, float radius) {
  radius = std::clamp(radius, 0.f, std::min(half.x, half.y));
  Vec2 q{std::fabs(p.x) - (half.x - radius), std::fabs(p.y) - (half.y - radius)};
  Vec2 outside{std::max(q.x, 0.f), std::max(q.y, 0.f)};
  return Length(outside) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

float EllipseDistance(Vec2 p, Vec2 half) {
  if (half.x <= 0 || half.y <= 0) return 1e9f;
  if (std::fabs(half.x - half.y) < 1e-6f) return Length(p) - half.x;
  // First-order distance estimate (exact on the axes, close elsewhere).
  float k0 = Length({p.x / half.x, p.y / half.y});
  float k1 = Length({p.x / (half.x * half.x), p.y / (half.y * half.y)});
  if (k1 < 1e-12f) return -std::min(half.x, half.y);
  return k0 * (k0 - 1.f) / k1;
}

float CapsuleDistance(Vec2 p, Vec2 half) {
  // The round ends sit on the longer side; one segment, one radius.
  bool horizontal = half.x >= half.y;
  float r = horizontal ? half.y : half.x;
  float l = (horizontal ? half.x : half.y) - r;
  float along = horizontal ? p.x : p.y, across = horizontal ? p.y : p.x;
  float t = std::clamp(along, -l, l);
  return Length({along - t, across}) - r;
}

float PolygonDistance(Vec2 p, const std::vector<Vec2>& v) {
  const size_t n = v.size();
  if (n < 3) return 1e9f;
  Vec2 d0 = p - v[0];
  float d = d0.x * d0.x + d0.y * d0.y;
  float s = 1;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    float ee = Vec2::Dot(e, e);
    float t = ee > 0 ? std::clamp(Vec2::Dot(w, e) / ee, 0.f, 1.f) : 0.f;
    Vec2 b = w - e * t;
    d = std::min(d, Vec2::Dot(b, b));
    // Crossing count for inside/outside (even-odd).
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

bool ReadVec2(const nlohmann::json& j, Vec2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>()};
  return true;
}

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
  if (s.kind == Kind::Polygon && s.points.size() < 3) {
    error = where + ".points: a polygon needs at least 3 points";
    return false;
  }
  return true;
}

// Transparent pixels next to the shapes take their neighbours' colour, so
// filtered scaling does not pull dark fringes into the edges.
void BleedEdgeColours(Image& img) {
  for (int pass = 0; pass < 2; ++pass) {
    Image src = img;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        if (src.At(x, y).a != 0 || (pass > 0 && (src.At(x, y).r | src.At(x, y).g | src.At(x, y).b) != 0))
          continue;
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            Color32 c = src.At(x + dx, y + dy);
            if (c.a == 0 && (pass == 0 || (c.r | c.g | c.b) == 0)) continue;
            r += c.r, g += c.g, b += c.b, ++n;
          }
        if (n > 0)
          img.Set(x, y,
                  {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n),
                   static_cast<std::uint8_t>(b / n), 0});
      }
    }
  }
}

}  // namespace

bool ParseColor(const nlohmann::json& j, Color& out) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
    unsigned v[4] = {0, 0, 0, 255};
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

bool ParseDrawing(const nlohmann::json& j, Drawing& out, std::string& error) {
  out = Drawing{};
  if (!j.is_object()) {
    error = "expected an object";
    return false;
  }
  if (!j.contains("shapes")) {
    // One shape; the drawing-level fields may sit beside its own.
    nlohmann::json shape = j;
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
        out.shapes.push_back(std::move(s));
      }
    } else if (k != "name") {  // the sprite tool names its drawings
      error = k + ": unknown field";
      return false;
    }
  }
  return true;
}

float SignedDistance(const Shape& s, Vec2 p) {
  Vec2 q = Rotate(p - s.center, -s.rotation);
  Vec2 half = s.size * 0.5f;
  switch (s.kind) {
    case Kind::Rectangle:
      return RectangleDistance(q, half, s.cornerRadius);
    case Kind::Circle:
      return EllipseDistance(q, half);
    case Kind::Capsule:
      return CapsuleDistance(q, half);
    case Kind::Polygon:
      return PolygonDistance(q, s.points);
  }
  return 1e9f;
}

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
  width = std::clamp(width, 1, kMaxSide);
  height = std::clamp(height, 1, kMaxSide);
}

Image Rasterize(const Drawing& d) {
  int w = 0, h = 0;
  ImageSize(d, w, h);
  Image img(w, h);
  const float ppu = d.pixelsPerUnit;
  // Premultiplied accumulation, straight alpha on output.
  std::vector<float> acc(static_cast<size_t>(w) * h * 4, 0.f);
  for (const auto& s : d.shapes) {
    const float outlinePx = s.outlineWidth * ppu;
    const bool hasOutline = outlinePx > 0 && s.outline.a > 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Vec2 p{(x + 0.5f - w * 0.5f) / ppu, (h * 0.5f - (y + 0.5f)) / ppu};
        float dpx = SignedDistance(s, p) * ppu;
        float cover = std::clamp(0.5f - dpx, 0.f, 1.f);
        if (cover <= 0) continue;
        float inner = hasOutline ? std::clamp(0.5f - (dpx + outlinePx), 0.f, 1.f) : cover;
        float edge = cover - inner;  // the outline's share of the pixel
        float src[4] = {
            s.fill.r * s.fill.a * inner + s.outline.r * s.outline.a * edge,
            s.fill.g * s.fill.a * inner + s.outline.g * s.outline.a * edge,
            s.fill.b * s.fill.a * inner + s.outline.b * s.outline.a * edge,
            s.fill.a * inner + s.outline.a * edge,
        };
        float* dst = &acc[(static_cast<size_t>(y) * w + x) * 4];
        for (int c = 0; c < 4; ++c) dst[c] = src[c] + dst[c] * (1.f - src[3]);
      }
    }
  }
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    float a = acc[i * 4 + 3];
    auto byte = [](float v) {
      return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
    };
    if (a <= 0) continue;
    img.rgba[i * 4 + 0] = byte(acc[i * 4 + 0] / a);
    img.rgba[i * 4 + 1] = byte(acc[i * 4 + 1] / a);
    img.rgba[i * 4 + 2] = byte(acc[i * 4 + 2] / a);
    img.rgba[i * 4 + 3] = byte(a);
  }
  BleedEdgeColours(img);
  return img;
}

}  // namespace engine::shapes
