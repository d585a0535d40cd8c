#include "engine/render/RenderPose.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

RenderPose ComputeRenderPose(const GameObject& object, float alpha) {
  const Transform& t = object.transform();
  RenderPose pose{t.Position(), t.Rotation(), t.LossyScale()};
  const PhysicsWorld* physics = object.world().GetSystem<PhysicsWorld>();
  if (!physics) return pose;
  // The nearest body at or above the object carries it; the object's pose
  // relative to that body is kept.
  for (const GameObject* o = &object; o; o = o->Parent()) {
    Vec3 bodyPosition;
    Quat bodyRotation;
    if (!physics->InterpolatedPose(*o, alpha, bodyPosition, bodyRotation)) continue;
    if (o == &object) {
      pose.position = bodyPosition;
      pose.rotation = bodyRotation;
    } else {
      const Transform& bt = o->transform();
      Vec3 offset = bt.Rotation().Inverse() * (pose.position - bt.Position());
      Quat relative = bt.Rotation().Inverse() * pose.rotation;
      pose.position = bodyPosition + bodyRotation * offset;
      pose.rotation = bodyRotation * relative;
    }
    break;
  }
  return pose;
}

}  // namespace engine
