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

namespace {

// A box sliding from one ground slab onto the next is grounded all the way:
// leaving the first slab while lying on the second keeps it on the ground.
TEST_F(GroundCheckTest, SlidingFromSlabToSlabStaysGrounded) {
  for (float x : {-2.f, 2.f}) {
    auto* slab = World().CreateObject("Slab");
    slab->transform().SetPosition({x, -0.5f, 0});
    slab->AddComponent<engine::BoxCollider>()->SetSize({4, 1, 1});
    slab->AddComponent<Ground>();
  }
  GroundCheck* box = Box("Slider", {-2.5f, 0.25f, 0}, {0.5f, 0.5f, 1}, false);
  Frames(20);
  ASSERT_TRUE(box->TouchGround_);
  auto* rb = box->gameObject().GetComponent<engine::RigidBody>();
  int airborne = 0, doubleContact = 0;
  for (int i = 0; i < 90; ++i) {  // from x -2.5 to about 2: across the seam at 0
    rb->SetVelocity({3, rb->Velocity().y, 0});
    Frames(1);
    airborne += !box->TouchGround_;
    doubleContact += box->GroundContacts() == 2;
  }
  EXPECT_GT(box->transform().Position().x, 1.f) << "it slid across the seam";
  EXPECT_LT(box->transform().Position().x, 3.5f) << "and stayed on the second slab";
  EXPECT_GT(doubleContact, 0) << "it lay on both slabs for a while";
  EXPECT_EQ(airborne, 0);
}

// The tracked body touched last is kept while that contact lasts: another
// contact ending (here a ball bouncing off) does not clear it.
TEST_F(GroundCheckTest, OnlyTheEndOfThatContactForgetsTheTouchedBody) {
  MakeGround(0);
  GroundCheck* carrier = Box("Carrier", {0, 0.5f, 0}, {3, 1, 1}, false);
  GroundCheck* rider = Box("Rider", {0, 1.3f, 0}, {0.5f, 0.5f, 1}, false);
  Frames(40);
  ASSERT_EQ(rider->_collider.Get(), carrier);
  ASSERT_TRUE(rider->CheckForGround());
  // A ball (not tracked, not ground) taps the rider and flies off.
  engine::RigidBody* ball = Throw({-2, 1.35f, 0}, {8, 0, 0}, 0.2f, 0.1f);
  bool touched = false;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    touched |= (ball->transform().Position() - rider->transform().Position()).Length() < 0.5f;
    EXPECT_EQ(rider->_collider.Get(), carrier) << "frame " << i;
  }
  EXPECT_TRUE(touched);
  EXPECT_TRUE(rider->CheckForGround());

  // Lifted off the carrier, the rider forgets it.
  rider->gameObject().GetComponent<engine::RigidBody>()->SetPosition({0, 6, 0});
  Frames(2);
  EXPECT_EQ(rider->_collider.Get(), nullptr);
  EXPECT_FALSE(rider->CheckForGround());
}

}  // namespace
