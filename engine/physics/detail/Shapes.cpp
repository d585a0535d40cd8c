// Bullet shapes from collider parameters. Every shape is centred on its own
// centroid so compound bodies can weight and place their children simply.
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/PhysicsImpl.h"

namespace engine::detail {
namespace {

constexpr float kHullMargin = 0.001f;  // hulls grow by their margin; keep it tiny

// A missing or non-finite depth falls back to the default, and a zero or non-finite z scale is
// ignored instead of flattening the slab.
float SlabDepth(float depth, float zScale) {
  float d = (depth > 0 && std::isfinite(depth)) ? depth : kDefaultColliderDepth;
  if (zScale > 0 && std::isfinite(zScale)) d *= zScale;
  return std::max(d, kMinColliderSize);
}

// Convex hull of 2D points, counter-clockwise, without collinear points.
std::vector<Vec2> Hull(std::vector<Vec2> p) {
  // Monotone chain: sorted by x, then y, the points are walked once forwards for the lower side
  // and once backwards for the upper side. Duplicates must go first, and fewer than three points
  // are returned as they are.
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return p;
  auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  std::vector<Vec2> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // t keeps the second pass from popping points of the finished lower side.
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The backward pass ends on the starting point again, so the last entry is dropped. Points all
  // on one line leave just two, which BuildShape treats as degenerate.
  h.resize(k - 1);
  return h;
}

std::unique_ptr<btBoxShape> Box(float hx, float hy, float hz) {
  auto box = std::make_unique<btBoxShape>(btVector3(hx, hy, hz));
  // The margin lies inside the box; thin boxes need a thinner one.
  box->setMargin(std::min(0.04f, 0.25f * std::min({hx, hy, hz})));
  return box;
}

}  // namespace

// Returns the shape with its offset from the object's origin, in scaled units and with z at 0, and
// its area as seen along z.
BuiltShape PhysicsImpl::BuildShape(const Collider& c, Vec3 scale) {
  scale = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  const ColliderShape s = c.Shape();
  BuiltShape out;
  const Vec3 center = Vec3::Scale(c.Center(), scale);
  out.offset = btVector3(center.x, center.y, 0);
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      const float hx = c.SafeSize(std::fabs(s.size.x) * scale.x, "width") * 0.5f;
      const float hy = c.SafeSize(std::fabs(s.size.y) * scale.y, "height") * 0.5f;
      const float hz = SlabDepth(std::fabs(s.size.z), scale.z) * 0.5f;
      out.shape = Box(hx, hy, hz);
      out.area = 4 * hx * hy;
      break;
    }
    case ColliderShape::Kind::Sphere: {
      // A sphere cannot be stretched, so the larger of the x and y scales sets its radius.
      const float r = c.SafeSize(std::fabs(s.radius) * std::max(scale.x, scale.y), "radius");
      out.shape = std::make_unique<btSphereShape>(r);
      out.area = kPi * r * r;
      break;
    }
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(s.direction, 0, 2);
      const float radial = axis == 0 ? scale.y : axis == 1 ? scale.x : std::max(scale.x, scale.y);
      const float along = axis == 0 ? scale.x : axis == 1 ? scale.y : (scale.z > 0 ? scale.z : 1.f);
      const float r = c.SafeSize(std::fabs(s.radius) * radial, "radius");
      const float total = std::isfinite(s.height) ? std::fabs(s.height) * along : 0.f;
      // The height includes both caps: height 2 with radius 0.5 leaves a cylinder of 1, and height
      // 0.5 leaves none, which makes a ball.
      const float cylinder = std::max(0.f, total - 2 * r);
      if (axis == 0)
        out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 1)
        out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      else
        out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      // A capsule along z is seen end on, as a disc. Otherwise the area is the two half discs plus
      // the rectangle between them: radius 0.5 and cylinder 1 give about 1.785.
      out.area = axis == 2 ? kPi * r * r : kPi * r * r + 2 * r * cylinder;
      break;
    }
    case ColliderShape::Kind::Polygon: {
      std::vector<Vec2> pts;
      if (s.points)
        for (Vec2 p : *s.points)
          if (std::isfinite(p.x) && std::isfinite(p.y)) pts.push_back({p.x * scale.x, p.y * scale.y});
      std::vector<Vec2> hull = Hull(pts);
      // Area and centroid of the hull.
      double a2 = 0, cx = 0, cy = 0;
      for (size_t i = 0; i < hull.size(); ++i) {
        Vec2 p = hull[i], q = hull[(i + 1) % hull.size()];
        double cr = double(p.x) * q.y - double(q.x) * p.y;
        a2 += cr;
        cx += (p.x + q.x) * cr;
        cy += (p.y + q.y) * cr;
      }
      const float hz = SlabDepth(s.depth, scale.z) * 0.5f;
      const float minArea = kMinColliderSize * kMinColliderSize;
      // Too few points or almost no area cannot make a usable hull, so a tiny box at the mean of
      // the finite points takes its place.
      if (hull.size() < 3 || a2 * 0.5 < minArea) {
        Vec2 mid{};
        for (Vec2 p : pts) mid += p;
        if (!pts.empty()) mid = mid / float(pts.size());
        c.SafeSize(0.f, "outline");
        const float h = kMinColliderSize * 0.5f;
        out.shape = Box(h, h, hz);
        out.offset += btVector3(mid.x, mid.y, 0);
        out.area = kMinColliderSize * kMinColliderSize;
        break;
      }
      // a2 is twice the area, so the usual division by six areas becomes 3 * a2. For the unit
      // square at the origin a2 is 2 and cx is 3, giving 0.5.
      const btVector3 centroid(float(cx / (3 * a2)), float(cy / (3 * a2)), 0);
      auto shape = std::make_unique<btConvexHullShape>();
      for (Vec2 p : hull) shape->addPoint(btVector3(p.x, p.y, hz) - centroid, false);
      for (Vec2 p : hull) shape->addPoint(btVector3(p.x, p.y, -hz) - centroid, false);
      shape->setMargin(kHullMargin);
      // The points were added without updating the bounds, so they are computed once here, after
      // the margin is set.
      shape->recalcLocalAabb();
      // Makes up for subtracting the centroid from each point, so the outline stays where the
      // collider put it.
      out.offset += centroid;
      out.area = float(a2 * 0.5);
      out.shape = std::move(shape);
      break;
    }
  }
  return out;
}

}  // namespace engine::detail
