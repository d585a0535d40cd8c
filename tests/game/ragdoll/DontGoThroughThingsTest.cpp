// The anti-tunnelling guard: a fast body about to skip a thin wall is put back
// in front of it, without the speed that carried it there.
#include "RagdollFixture.h"
#include "game/ragdoll/DontGoThroughThings.h"

using namespace ragdoll_test;

namespace {

class DontGoThroughThingsTest : public RagdollWorld {};

// The guard's rays see the wall, but the body does not collide with it (the
// case of a figure's part and a sibling part, which never collide): put back
// in front of it, it must not keep the speed that carried it there, or every
// step would throw it at the wall again while a joint's pull adds more.
TEST_F(DontGoThroughThingsTest, APutBackBodyLosesItsSpeedAlongTheMove) {
  physics->SetGravity({0, 0, 0});
  auto* wall = World().CreateObject("Wall");
  wall->SetLayer(8);
  wall->transform().SetPosition({2, 0, 0});
  wall->AddComponent<engine::BoxCollider>()->SetSize({0.05f, 4, 1});
  auto* o = World().CreateObject("Part");
  o->SetLayer(8);
  o->AddComponent<engine::BoxCollider>()->SetSize({0.2f, 0.2f, 1});
  auto* rb = o->AddComponent<engine::RigidBody>();
  auto* guard = o->AddComponent<DontGoThroughThings>();
  guard->layerMask = ~0u;
  Frames(2);
  rb->SetVelocity({180, 0, 0});  // 3 m per step
  Frames(2);                     // the step, then the guard's look at it
  EXPECT_LT(rb->Position().x, 2.f);
  EXPECT_LT(rb->Velocity().Length(), 1.f) << "it keeps the speed that carried it there";
  EXPECT_GT(guard->minimumExtent, 0.f);
}

}  // namespace
