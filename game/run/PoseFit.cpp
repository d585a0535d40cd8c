/*
 * Checks a posed figure against its vehicle without moving anything. CheckPoseFit first resolves
 * the hand, seat and foot grip points and remembers which vehicle bodies each part will hold. It
 * then fills the part colliders with probe spheres and records the vehicle colliders they touch,
 * leaving out the bodies that part holds, so the grip pass has to come first. Last it lists the
 * parts near an active launch arrow, and PoseFitJson turns the result into JSON.
 */
#include "game/run/PoseFit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/ragdoll/StickMan.h"
#include "game/ragdoll/StickManPart.h"
#include "game/vehicles/VehicalWheel.h"
#include "game/vehicles/Vehicle.h"

namespace {

// Penetration shallower than this is left to the solver (it settles gently).
constexpr float kTolerance = 0.025f;

// Probe spheres filling a collider, in its object's local units.
struct Probe {
  engine::Vec3 local;
  float radius;
};

// Radii are cut by kTolerance, so a part that only grazes a surface sideways gives no overlap.
std::vector<Probe> ProbesOf(const engine::Collider& c) {
  const engine::ColliderShape s = c.Shape();
  const engine::Vec3 center = c.Center();
  std::vector<Probe> out;
  // Spheres sit at most one radius apart, so nothing slips between them. Half length 1 and r 0.3
  // give reach 0.7 and ceil(1.4 / 0.3) = 5 steps, so six spheres 0.28 apart. At least one step
  // keeps the division defined when reach is 0.
  auto line = [&](float halfLength, float r, bool alongX) {
    if (r <= 0) return;
    const float reach = std::max(0.f, halfLength - r);
    const int steps = std::max(1, static_cast<int>(std::ceil(2 * reach / r)));
    for (int i = 0; i <= steps; ++i) {
      const float t = -reach + 2 * reach * static_cast<float>(i) / static_cast<float>(steps);
      out.push_back({center + (alongX ? engine::Vec3{t, 0, 0} : engine::Vec3{0, t, 0}), r});
    }
  };
  switch (s.kind) {
    case engine::ColliderShape::Kind::Sphere:
      out.push_back({center, s.radius - kTolerance});
      break;
    case engine::ColliderShape::Kind::Capsule:
      line(s.height / 2, s.radius - kTolerance, s.direction == 0);
      break;
    case engine::ColliderShape::Kind::Box: {
      // The row runs along the longer side and the shorter side sets the radius: a 2 x 0.65 box
      // gives r = 0.325 - 0.025 = 0.3.
      const bool wide = s.size.x >= s.size.y;
      line((wide ? s.size.x : s.size.y) / 2, std::min(s.size.x, s.size.y) / 2 - kTolerance, wide);
      break;
    }
    case engine::ColliderShape::Kind::Polygon:
      break;  // the figure has none
  }
  return out;
}

}  // namespace

int PoseFit::OnDrivenWheels() const {
  return static_cast<int>(
      std::count_if(grips.begin(), grips.end(), [](const Grip& g) { return g.reached && g.drivenWheel; }));
}

int PoseFit::Reached(bool feet) const {
  return static_cast<int>(std::count_if(grips.begin(), grips.end(),
                                        [feet](const Grip& g) { return g.feet == feet && g.reached; }));
}

PoseFit CheckPoseFit(StickMan& figure, Vehicle& vehicle) {
  PoseFit fit;
  // Bodies each part will be fixed to (they do not collide with that part).
  std::map<const StickManPart*, std::set<const engine::RigidBody*>> gripped;
  auto grips = [&](const std::vector<engine::Transform*>& points, bool feet) {
    for (engine::Transform* p : points) {
      if (!p) continue;
      Vehicle* owner = nullptr;
      engine::RigidBody* body = StickMan::GripTarget(p->Position(), &owner);
      // A body of some other vehicle under the point does not count as reached.
      const bool reached = body && owner == &vehicle;
      // Feet hold only on vehicles that fix them; a wheel under a loose foot is fine.
      const bool holds = reached && (!feet || vehicle.IsUseHolderFoot_);
      const auto* wheel = reached ? body->gameObject().GetComponent<VehicalWheel>() : nullptr;
      fit.grips.push_back({p->gameObject().Name(), feet, reached,
                           reached ? body->gameObject().Name() : std::string(),
                           holds && wheel && wheel->Torque_ > 0, p->Position().x, p->Position().y});
      // The grip belongs to the nearest part at or above the point, and only that part is excused
      // from touching this body.
      if (holds)
        if (auto* part = p->gameObject().GetComponentInParent<StickManPart>()) gripped[part].insert(body);
    }
  };
  grips(figure.Holder_, false);
  grips(figure.HolderFoot_, true);

  for (const auto& [name, part] : figure.AllStickPart_) {
    // One entry per part and collider object name, however many probes touch it.
    std::set<std::string> seen;
    for (engine::Collider* own : part->gameObject().GetComponents<engine::Collider>()) {
      if (own->IsTrigger()) continue;
      for (const Probe& probe : ProbesOf(*own)) {
        const engine::Vec3 at = part->transform().TransformPoint(probe.local);
        for (engine::Collider* c :
             engine::Physics::OverlapSphere(at, probe.radius, engine::layers::kAll, false)) {
          if (!StickMan::IsVehicleCollider(*c)) continue;
          // Exempts the held body only: a hand may sit in the handlebar it grips, but a thigh in
          // that same body is reported unless it grips it too.
          if (gripped[part].count(c->AttachedRigidbody())) continue;
          if (seen.insert(c->gameObject().Name()).second)
            fit.overlaps.push_back({name, c->gameObject().Name()});
        }
      }
    }
  }
  if (figure.ArrowEnd_ && figure.ArrowEnd_->ActiveInHierarchy())
    for (engine::Collider* c :
         engine::Physics::OverlapSphere(figure.ArrowEnd_->transform().Position(), StickMan::kArrowRadius))
      if (auto* part = c->gameObject().GetComponent<StickManPart>())
        fit.pushed.push_back(part->gameObject().Name());
  return fit;
}

engine::Json PoseFitJson(const PoseFit& fit) {
  engine::Json j = engine::Json::object();
  engine::Json grips = engine::Json::object();
  // Keyed by point name, so of two grips with the same name the later one stays. Positions are
  // rounded to two decimals.
  for (const auto& g : fit.grips)
    grips[g.point] = {{"reached", g.reached},
                      {"body", g.body},
                      {"driven_wheel", g.drivenWheel},
                      {"at", {std::round(g.x * 100) / 100, std::round(g.y * 100) / 100}}};
  engine::Json overlaps = engine::Json::array();
  for (const auto& o : fit.overlaps) overlaps.push_back(o.part + " in " + o.collider);
  j["grips"] = grips;
  j["overlaps"] = overlaps;
  j["pushed"] = fit.pushed;
  j["good"] = fit.Good();
  return j;
}
