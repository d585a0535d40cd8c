// Ground contact through touched tracked bodies and chains of joints.
#include "RagdollFixture.h"
#include "game/ragdoll/GroundCheck.h"

using namespace ragdoll_test;

namespace {

class GroundCheckTest : public RagdollWorld {
 protected:
  GroundCheck* Box(const char* name, engine::Vec3 pos, engine::Vec3 size, bool kinematic) {
    auto* o = World().CreateObject(name);
    o->transform().SetPosition(pos);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
    auto* rb = o->AddComponent<engine::RigidBody>();
    rb->SetKinematic(kinematic);
    return o->AddComponent<GroundCheck>();
  }
};

TEST_F(GroundCheckTest, RiderIsGroundedThroughAJointUntilItBreaks) {
  MakeGround(0);
  // B rests on the ground; A floats, hinged to B; the rider rests on A.
  GroundCheck* b = Box("B", {0, 0.5f, 0}, {1, 1, 1}, false);
  GroundCheck* a = Box("A", {3, 3, 0}, {2, 0.4f, 1}, true);
  auto* hinge = a->gameObject().AddComponent<engine::HingeJoint>();
  hinge->connectedBody = b->gameObject().GetComponent<engine::RigidBody>();
  GroundCheck* rider = Box("Rider", {3, 3.5f, 0}, {0.5f, 0.5f, 1}, false);
  Frames(2);
  a->SetupLinks();
  ASSERT_EQ(a->_links.size(), 1u);
  ASSERT_EQ(b->_links.size(), 1u);
  EXPECT_LT(a->_links[0]->Id, 0);
  Frames(60);
  EXPECT_TRUE(b->TouchGround_);
  EXPECT_FALSE(rider->TouchGround_);
  EXPECT_EQ(rider->_collider.Get(), a);
  EXPECT_TRUE(rider->CheckForGround()) << "rider -> A (contact) -> B (joint) -> ground";

  hinge->SetBreakForce(0);
  hinge->SetBreakTorque(0);
  b->gameObject().GetComponent<engine::RigidBody>()->AddForce({0, 5, 0}, engine::ForceMode::Impulse);
  ASSERT_TRUE(FramesUntil(10, [&] { return a->_links[0]->IsBroken(); }));
  EXPECT_FALSE(rider->CheckForGround());
  EXPECT_TRUE(b->CheckForGround());
}

TEST_F(GroundCheckTest, LeavingGroundOrAnUntrackedBodyClearsTheMarks) {
  engine::GameObject* ground = MakeGround(0);
  GroundCheck* g = Box("Faller", {0, 0.3f, 0}, {0.5f, 0.5f, 1}, false);
  Frames(30);
  EXPECT_TRUE(g->TouchGround_);
  World().Destroy(ground);
  Frames(2);
  EXPECT_FALSE(g->TouchGround_);
  EXPECT_FALSE(g->CheckForGround());
}

}  // namespace
