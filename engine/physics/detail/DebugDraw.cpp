// Debug overlay: outlines of every simulated shape in the x-y plane and the
// anchors of the joints.
#include <cmath>

#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {
namespace {

// Turns the current physics state into flat line segments, appended to the caller's list without
// clearing it. CollectDebugLines first walks the records, picks a colour from kind and activity,
// and passes each shape with its world transform to Shape. That function recurses through
// compounds and places its points with At, which transforms them and drops z. A second pass draws
// the joints from the frames stored in their JointState. It only reads simulation state, so the
// picture shows the poses Bullet holds at the time of the call.
constexpr Color kStaticColor{0.55f, 0.55f, 0.55f, 1};
constexpr Color kDynamicColor{0.2f, 0.9f, 0.3f, 1};
constexpr Color kSleepingColor{0.2f, 0.45f, 0.25f, 1};
constexpr Color kKinematicColor{0.3f, 0.6f, 1.0f, 1};
constexpr Color kTriggerColor{1.0f, 0.85f, 0.2f, 1};
constexpr Color kJointColor{1.0f, 0.45f, 0.1f, 1};
constexpr int kCircleSegments = 20;

Vec3 At(const btTransform& t, float x, float y) {
  const btVector3 p = t * btVector3(x, y, 0);
  return {p.x(), p.y(), 0};
}

void Circle(const btTransform& t, float r, Color color, std::vector<DebugLine>& out) {
  // With 20 segments each spans 18 degrees; the last one, i = 19, ends at a full turn and so
  // closes the circle.
  for (int i = 0; i < kCircleSegments; ++i) {
    const float a0 = 2 * kPi * i / kCircleSegments, a1 = 2 * kPi * (i + 1) / kCircleSegments;
    out.push_back(
        {At(t, r * std::cos(a0), r * std::sin(a0)), At(t, r * std::cos(a1), r * std::sin(a1)), color});
  }
  out.push_back({At(t, 0, 0), At(t, r, 0), color});  // shows the turn
}

void Shape(const btCollisionShape* s, const btTransform& t, Color color, std::vector<DebugLine>& out) {
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      // Bullet keeps box extents shrunk by the collision margin, so the margin is added back to
      // outline the real surface.
      const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      const Vec3 c[4] = {At(t, -h.x(), -h.y()), At(t, h.x(), -h.y()), At(t, h.x(), h.y()),
                         At(t, -h.x(), h.y())};
      for (int i = 0; i < 4; ++i) out.push_back({c[i], c[(i + 1) % 4], color});
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      Circle(t, static_cast<const btSphereShape*>(s)->getRadius(), color, out);
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCapsuleShape*>(s);
      const float r = c->getRadius(), hh = c->getHalfHeight();
      const int axis = c->getUpAxis();
      // Axis 2 is z: the capsule is seen end-on and its outline is a plain circle.
      if (axis == 2) {
        Circle(t, r, color, out);
        break;
      }
      // Two caps joined by the sides, drawn in the capsule's own frame.
      btTransform frame = t;
      // The outline below runs along local y. A quarter turn about z lays it along x; (0, hh)
      // lands on (-hh, 0), and the outline's symmetry makes the sign irrelevant.
      if (axis == 0) frame = t * btTransform(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI));
      // The angle runs from 0 to pi, where the sine is not negative, so both caps bulge away from
      // the middle and end at x = r and x = -r, where the sides attach.
      for (int i = 0; i < kCircleSegments / 2; ++i) {
        const float a0 = kPi * i / (kCircleSegments / 2), a1 = kPi * (i + 1) / (kCircleSegments / 2);
        out.push_back({At(frame, r * std::cos(a0), hh + r * std::sin(a0)),
                       At(frame, r * std::cos(a1), hh + r * std::sin(a1)), color});
        out.push_back({At(frame, r * std::cos(a0), -hh - r * std::sin(a0)),
                       At(frame, r * std::cos(a1), -hh - r * std::sin(a1)), color});
      }
      out.push_back({At(frame, r, -hh), At(frame, r, hh), color});
      out.push_back({At(frame, -r, -hh), At(frame, -r, hh), color});
      break;
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
      const auto* hull = static_cast<const btConvexHullShape*>(s);
      // Both faces project to the same outline, so half the points are enough: 8 points give n = 4
      // and the edges 0-1, 1-2, 2-3, 3-0.
      const int n = hull->getNumPoints() / 2;  // front face first, in outline order
      const btVector3* p = hull->getUnscaledPoints();
      for (int i = 0; i < n; ++i)
        out.push_back({At(t, p[i].x(), p[i].y()), At(t, p[(i + 1) % n].x(), p[(i + 1) % n].y()), color});
      break;
    }
    case COMPOUND_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCompoundShape*>(s);
      // Child transforms are relative to the compound, so each is multiplied onto t to reach world
      // space.
      for (int i = 0; i < c->getNumChildShapes(); ++i)
        Shape(c->getChildShape(i), t * c->getChildTransform(i), color, out);
      break;
    }
    default:
      break;
  }
}

void Cross(Vec3 p, float size, Color color, std::vector<DebugLine>& out) {
  out.push_back({{p.x - size, p.y, 0}, {p.x + size, p.y, 0}, color});
  out.push_back({{p.x, p.y - size, 0}, {p.x, p.y + size, 0}, color});
}

}  // namespace

void PhysicsWorld::CollectDebugLines(std::vector<DebugLine>& out) const {
  for (const auto& up : impl_->records) {
    const detail::Record& r = *up;
    if (!r.inWorld || !r.co) continue;
    Color color = kStaticColor;
    // The order matters: kinematic is tested before dynamic, and rb is read only for dynamic
    // bodies, since statics and triggers have none.
    if (r.kind == detail::Record::Kind::Trigger)
      color = kTriggerColor;
    else if (r.kinematic)
      color = kKinematicColor;
    else if (r.dynamic)
      color = r.rb->isActive() ? kDynamicColor : kSleepingColor;
    Shape(r.co->getCollisionShape(), r.co->getWorldTransform(), color, out);
  }
  for (const auto& js : impl_->joints) {
    if (!js->inWorld) continue;
    const btTypedConstraint& c = *js->constraint;
    // Frames are stored in object space while Bullet's pose is at the centre of mass. With the
    // centre at x = 1 and the anchor at x = 3 in the object, the anchor lies 2 from the centre.
    const btTransform pb =
        js->own->rb->getCenterOfMassTransform() * (js->own->local.inverse() * js->frameOwn);
    const btTransform pa =
        js->other ? js->other->rb->getCenterOfMassTransform() * (js->other->local.inverse() * js->frameOther)
                  : js->frameOther;
    const Vec3 a = detail::FromBt(pa.getOrigin()), b = detail::FromBt(pb.getOrigin());
    Cross(b, 0.05f, kJointColor, out);
    // Both anchors coincide while the joint holds, so a visible segment here is the joint's
    // positional error.
    out.push_back({{a.x, a.y, 0}, {b.x, b.y, 0}, kJointColor});
    const Vec3 comB = detail::FromBt(c.getRigidBodyB().getCenterOfMassPosition());
    out.push_back({{comB.x, comB.y, 0}, {b.x, b.y, 0}, kJointColor});
    if (js->other) {
      const Vec3 comA = detail::FromBt(c.getRigidBodyA().getCenterOfMassPosition());
      out.push_back({{comA.x, comA.y, 0}, {a.x, a.y, 0}, kJointColor});
    }
  }
}

}  // namespace engine
