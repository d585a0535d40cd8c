#include "game/ragdoll/DontGoThroughThings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

void DontGoThroughThings::Describe(engine::FieldTable<DontGoThroughThings>& t) {
  t.Field("layerMask", &DontGoThroughThings::layerMask).Field("skinWidth", &DontGoThroughThings::skinWidth);
}

void DontGoThroughThings::Awake() {
  myRigidbody = gameObject().GetComponent<engine::RigidBody>();
  MeasureExtent();
  previousPosition = myRigidbody ? myRigidbody->Position() : transform().Position();
}

void DontGoThroughThings::MeasureExtent() {
  auto* c = gameObject().GetComponent<engine::Collider>();
  if (!c) return;
  const engine::Bounds b = c->GetBounds();
  const float e = std::min({b.extents.x, b.extents.y, b.extents.z});
  minimumExtent = e > 0 && std::isfinite(e) ? e : 0;
  partialExtent = minimumExtent * (1.f - skinWidth);
  sqrMinimumExtent = minimumExtent * minimumExtent;
}

void DontGoThroughThings::FixedUpdate() {
  if (!myRigidbody || myRigidbody->IsKinematic()) {
    // A frozen part follows its transform, which a pose may have moved since
    // the last physics step: that is where it starts from once released.
    previousPosition = transform().Position();
    return;
  }
  if (minimumExtent <= 0) MeasureExtent();  // bounds exist once the body is built
  const engine::Vec3 now = myRigidbody->Position();
  const engine::Vec3 move = now - previousPosition;
  const float sqr = move.x * move.x + move.y * move.y;
  if (minimumExtent > 0 && sqr > sqrMinimumExtent) {
    const float len = std::sqrt(sqr);
    const engine::Vec3 dir = move * (1.f / len);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(previousPosition, dir, hit, len, layerMask, false) && hit.collider &&
        hit.collider->AttachedRigidbody() != myRigidbody) {
      engine::Vec3 p = hit.point - dir * partialExtent;
      p.z = now.z;
      myRigidbody->SetPosition(p);
      // Put back in front of what it would have passed, it must not keep
      // the speed that carried it there: a joint or a push that drives it on
      // would otherwise build that speed up step after step.
      const engine::Vec3 v = myRigidbody->Velocity();
      const float along = v.x * dir.x + v.y * dir.y;
      if (along > 0) myRigidbody->SetVelocity(v - dir * along);
    }
  }
  previousPosition = myRigidbody->Position();
}

TW_REGISTER_COMPONENT(DontGoThroughThings)
