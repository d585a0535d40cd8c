// Hinge springs, motors and limits; fixed joints; breaking; joint lifetime.
#include <cmath>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

class JointsTest : public PhysicsFixture {
 protected:
  // A 1 kg limb 0.1 x 0.5 m hanging from `pivot` (its top end).
  GameObject* Limb(const std::string& name, Vec3 pivot, float mass = 1) {
    GameObject* o = Box(name, pivot - Vec3{0, 0.25f, 0}, {0.1f, 0.5f, 1}, mass);
    return o;
  }
  HingeJoint* Pin(GameObject* o, Vec3 localAnchor, RigidBody* to = nullptr) {
    auto* h = o->AddComponent<HingeJoint>();
    h->SetAnchor(localAnchor);
    h->connectedBody = to;
    return h;
  }
};

TEST_F(JointsTest, SpringHingeSettlesAtItsTargetAngle) {
  physics->SetGravity({0, 0, 0});
  struct Case {
    float spring, damper, target;
    bool limbToLimb;
  };
  const Case cases[] = {{35, 2, 45, false},
                        {500, 5, -60, false},
                        {5000, 15, 20, false},
                        {100, 3, -10, true},
                        {35, 1, 90, true}};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.spring << " c " << c.damper << " target " << c.target);
    const float x = 3.f * i++;
    GameObject* parent = c.limbToLimb ? Limb("Parent", {x, 0.5f, 0}) : nullptr;
    GameObject* limb = Limb("Limb", {x, 0, 0});
    // Fields set after AddComponent are picked up when the joint is built.
    HingeJoint* h = Pin(limb, {0, 0.25f, 0}, parent ? Body(parent) : nullptr);
    h->SetSpring({c.spring, c.damper, c.target});
    h->SetUseSpring(true);
    Steps(180);
    EXPECT_NEAR(h->Angle(), c.target, 1.0f);
    EXPECT_NEAR(h->Velocity(), 0, 2.0f);
    if (!parent) {
      EXPECT_NEAR(limb->transform().Rotation().AngleZ(), c.target, 1.0f);  // counter-clockwise
    }
  }
}

TEST_F(JointsTest, SpringHasTheStiffnessItIsGiven) {
  // A horizontal 1 kg x 1 m arm pinned at one end: gravity bends it by m g L/2 / k.
  GameObject* arm = Box("Arm", {0.5f, 0, 0}, {1, 0.1f, 1}, 1);
  HingeJoint* h = Pin(arm, {-0.5f, 0, 0});
  h->SetSpring({500, 20, 0});
  h->SetUseSpring(true);
  Steps(240);
  const float expected = -(9.81f * 0.5f / 500.f) * kRad2Deg;  // small-angle deflection, clockwise
  EXPECT_NEAR(h->Angle(), expected, std::fabs(expected) * 0.05f);
}

TEST_F(JointsTest, MotorSpinsAWheelUpToItsTargetSpeed) {
  physics->SetGravity({0, 0, 0});
  GameObject* wheel = Ball("Wheel", {0, 0, 0}, 0.3f, 1);
  Body(wheel)->SetAngularDrag(0);
  HingeJoint* h = Pin(wheel, {0, 0, 0});
  h->SetMotor({-600, 2, false});  // degrees per second, N·m
  h->SetUseMotor(true);
  // Solid sphere: I = 0.4 m r^2 = 0.036; 2 N·m gives 55.6 rad/s² until the target.
  Steps(6);
  EXPECT_NEAR(Body(wheel)->AngularVelocity().z, -2.f / 0.036f * 0.1f, 0.4f);
  Steps(60);
  EXPECT_NEAR(Body(wheel)->AngularVelocity().z, -600 * kDeg2Rad, 0.05f);
  EXPECT_NEAR(h->Velocity(), -600, 3.f);
}

TEST_F(JointsTest, FreeSpinMotorNeverBrakes) {
  physics->SetGravity({0, 0, 0});
  for (bool freeSpin : {true, false}) {
    SCOPED_TRACE(freeSpin ? "free spin" : "braking");
    GameObject* wheel = Ball("Wheel", {freeSpin ? 0.f : 3.f, 0, 0}, 0.3f, 1);
    Body(wheel)->SetAngularDrag(0);
    Body(wheel)->SetAngularVelocity({0, 0, -30});
    HingeJoint* h = Pin(wheel, {0, 0, 0});
    h->SetMotor({-600, 2, freeSpin});
    h->SetUseMotor(true);
    Steps(60);
    EXPECT_NEAR(Body(wheel)->AngularVelocity().z, freeSpin ? -30.f : -600 * kDeg2Rad, 0.1f);
  }
}

TEST_F(JointsTest, LimitsStopTheHingeAtTheirEdge) {
  GameObject* arm = Box("Arm", {0.5f, 0, 0}, {1, 0.1f, 1}, 1);
  HingeJoint* h = Pin(arm, {-0.5f, 0, 0});
  h->SetLimits({-10, 10, 0});
  h->SetUseLimits(true);
  Steps(120);  // gravity swings it clockwise into the lower limit
  EXPECT_NEAR(h->Angle(), -10, 1.5f);
}

// Each case loads a joint with a known force or torque; it breaks only when
// that load is above the limit, and reports the force.
TEST_F(JointsTest, JointsBreakAboveTheirLimitsAndNotBelow) {
  struct Case {
    const char* name;
    bool hinge;
    bool cantilever;  // else a 2 kg body hanging from its centre (force 19.62 N)
    float breakForce, breakTorque;
    bool breaks;
    float force;  // expected reported force
    float tolerance;
  };
  const float inf = kPhysicsInfinity;
  const Case cases[] = {
      {"hinge force below", true, false, 25, inf, false, 0, 0},
      {"hinge force above", true, false, 15, inf, true, 19.62f, 0.5f},
      {"fixed force below", false, false, 25, inf, false, 0, 0},
      {"fixed force above", false, false, 15, inf, true, 19.62f, 0.5f},
      {"fixed torque below", false, true, inf, 6, false, 0, 0},
      {"fixed torque above", false, true, inf, 4, true, 9.81f, 0.5f},
      {"hinge spring torque below", true, true, inf, 7, false, 0, 0},
      // Breaks while the arm starts to swing: the pivot carries less than m g.
      {"hinge spring torque above", true, true, inf, 4, true, 6.f, 3.5f},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float x = 4.f * i++;
    GameObject* o = c.cantilever ? Box("Load", {x + 0.5f, 0, 0}, {1, 0.1f, 1}, 1)
                                 : Box("Load", {x, 0, 0}, {0.3f, 0.3f, 1}, 2);
    auto* first = o->AddComponent<Recorder>();
    auto* second = o->AddComponent<Recorder>();
    const Vec3 anchor = c.cantilever ? Vec3{-0.5f, 0, 0} : Vec3{0, 0, 0};
    Joint* j;
    if (c.hinge) {
      auto* h = o->AddComponent<HingeJoint>();
      h->SetSpring({5000, 20, 0});
      h->SetUseSpring(c.cantilever);
      j = h;
    } else {
      j = o->AddComponent<FixedJoint>();
    }
    j->SetAnchor(anchor);
    j->SetBreakForce(c.breakForce);
    j->SetBreakTorque(c.breakTorque);
    Ref<Joint> ref(j);
    Steps(120);
    if (c.breaks) {
      EXPECT_EQ(ref.Get(), nullptr);
      ASSERT_EQ(first->breaks.size(), 1u);
      ASSERT_EQ(second->breaks.size(), 1u);
      EXPECT_NEAR(first->breaks[0], c.force, c.tolerance);
      EXPECT_EQ(second->breaks[0], first->breaks[0]);
      EXPECT_LT(o->transform().Position().y, -1.f);  // free and falling
    } else {
      ASSERT_NE(ref.Get(), nullptr);
      EXPECT_TRUE(ref->Exists());
      EXPECT_TRUE(first->breaks.empty());
      EXPECT_NEAR(o->transform().Position().y, 0, 0.05f);
      const float load = c.cantilever ? ref->CurrentTorque().Length() : ref->CurrentForce().Length();
      EXPECT_NEAR(load, c.cantilever ? 4.905f : 19.62f, 0.3f);
    }
  }
}

TEST_F(JointsTest, JointConnectedToItsOwnBodyIsRefused) {
  LogCapture capture;
  GameObject* o = Box("Self", {0, 5, 0}, {1, 1, 1}, 1);
  auto* h = o->AddComponent<HingeJoint>();
  h->connectedBody = Body(o);
  Steps(30);
  EXPECT_TRUE(capture.Has(LogLevel::Warning, "connected to its own body"));
  EXPECT_EQ(physics->GetStats().joints, 0);
  EXPECT_LT(o->transform().Position().y, 4.f);  // falls freely
  // Pointing it elsewhere makes a joint after all.
  h->connectedBody = nullptr;
  Steps(2);
  EXPECT_EQ(physics->GetStats().joints, 1);
}

TEST_F(JointsTest, JointWhoseConnectedBodyIsDestroyedDisappearsWithoutTheHook) {
  GameObject* anchor = Box("Anchor", {0, 2, 0}, {0.2f, 0.2f, 1}, 1);
  Body(anchor)->SetKinematic(true);
  GameObject* limb = Limb("Limb", {0, 1.9f, 0});
  auto* log = limb->AddComponent<Recorder>();
  Ref<HingeJoint> h = Pin(limb, {0, 0.25f, 0}, Body(anchor));
  Steps(5);
  ASSERT_EQ(physics->GetStats().joints, 1);
  world.Destroy(anchor);
  Steps(30);
  EXPECT_EQ(h.Get(), nullptr);
  EXPECT_TRUE(log->breaks.empty());
  EXPECT_EQ(physics->GetStats().joints, 0);
  EXPECT_LT(limb->transform().Position().y, 1.f);
}

TEST_F(JointsTest, JointsCanBeAddedAndRemovedAtRunTime) {
  GameObject* o = Box("Hanging", {0, 0, 0}, {0.3f, 0.3f, 1}, 1);
  Steps(10);
  EXPECT_LT(o->transform().Position().y, -0.1f);
  const float y = o->transform().Position().y;
  auto* fixed = o->AddComponent<FixedJoint>();  // holds it where it is now
  Steps(30);
  EXPECT_NEAR(o->transform().Position().y, y, 0.05f);
  world.Destroy(fixed);
  Steps(30);
  EXPECT_LT(o->transform().Position().y, y - 0.5f);
}

TEST_F(JointsTest, GripJointHoldsTwoBodiesTogether) {
  GameObject* ground = Ground();
  (void)ground;
  GameObject* cart = Box("Cart", {0, 0.5f, 0}, {2, 1, 1}, 20);
  GameObject* hand = Box("Hand", {0.8f, 1.2f, 0}, {0.2f, 0.2f, 1}, 1);
  auto* grip = hand->AddComponent<FixedJoint>();
  grip->connectedBody = Body(cart);
  Body(cart)->SetVelocity({5, 0, 0});
  Steps(60);
  const Vec3 offset = hand->transform().Position() - cart->transform().Position();
  EXPECT_NEAR(offset.x, 0.8f, 0.02f);
  EXPECT_NEAR(offset.y, 0.7f, 0.02f);
}

}  // namespace
}  // namespace engine::test
