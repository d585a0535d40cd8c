// Rigid bodies: the plane, force modes, teleports, kinematic motion, bad
// input, compound bodies, interpolation, explosions.
#include <cmath>
#include <random>

#include "PhysicsFixture.h"
#include "engine/core/Templates.h"

namespace engine::test {
namespace {

// Each test builds a small scene with the fixture helpers, advances it with Steps, and then
// compares transforms and RigidBody readings with values worked out by hand. A step lasts 1/60 s,
// which is where most of the expected numbers come from. Many tests switch gravity off so that
// only the effect under test moves the body. Several run one step before acting, so that the call
// meets a body already built in the simulation; others act first on purpose, to cover state set
// before that.
class BodiesTest : public PhysicsFixture {};

// Pushes a mix of shapes out of the plane again and again and demands exact zeros after each step,
// so even a tiny drift in z or tilt fails.
TEST_F(BodiesTest, BodiesNeverLeaveThePlane) {
  Ground();
  GameObject* ramp = Box("Ramp", {4, 1, 0}, {6, 0.3f, 1}, 0);
  ramp->transform().SetRotation(Quat::Euler(0, 0, 20));
  std::vector<GameObject*> bodies;
  for (int i = 0; i < 6; ++i) bodies.push_back(Box("Box", {-3.f + i, 2.f + 1.2f * i, 0}, {0.6f, 0.4f, 1}, 1));
  bodies.push_back(Ball("Ball", {2, 6, 0}, 0.3f, 2));
  GameObject* poly = world.CreateObject("Poly");
  poly->transform().SetPosition({0, 8, 0});
  poly->AddComponent<PolygonCollider>()->SetPoints({{0, 0}, {1, 0}, {0.2f, 0.8f}});
  poly->AddComponent<RigidBody>();
  bodies.push_back(poly);
  // Mirrored sprite: turned half about y; it must keep that tilt.
  GameObject* flipped = Box("Flipped", {-5, 3, 0}, {0.5f, 1, 1}, 1);
  flipped->transform().SetRotation(Quat::Euler(0, 180, 10));
  bodies.push_back(flipped);
  // A hinge pair too: joint corrections must stay in the plane.
  GameObject* a = Box("A", {6, 5, 0}, {0.2f, 1, 1}, 1);
  GameObject* b = Box("B", {6, 4, 0}, {0.2f, 1, 1}, 1);
  auto* h = b->AddComponent<HingeJoint>();
  // The anchor is in B's own space: B's centre at y = 4 plus 0.5 gives 4.5, just where A's lower
  // edge lies (5 - 0.5), so the joint starts without error to correct.
  h->SetAnchor({0, 0.5f, 0});
  h->connectedBody = Body(a);
  bodies.push_back(a);
  bodies.push_back(b);

  // The fixed seed repeats the same pushes on each run, so a failure can be reproduced.
  std::mt19937 gen(7);
  auto range = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(gen); };
  for (int step = 0; step < 300; ++step) {
    // Pushes come at steps 0, 20, ... 280, fifteen rounds in all; the steps between let collisions
    // and the hinge act on the disturbed bodies.
    if (step % 20 == 0)
      for (GameObject* o : bodies) {
        RigidBody* rb = Body(o);
        // Braced arguments are evaluated left to right, so the random draws keep a fixed order.
        rb->AddForce({range(-5.f, 5.f), range(0.f, 5.f), range(-50.f, 50.f)}, ForceMode::Impulse);
        rb->AddTorque({range(-20.f, 20.f), range(-20.f, 20.f), range(-2.f, 2.f)}, ForceMode::Impulse);
        // The setters are a second way out of the plane, so z velocity and x/y spin are written
        // directly as well as pushed by forces.
        rb->SetVelocity(rb->Velocity() + Vec3{0, 0, 3});
        rb->SetAngularVelocity(rb->AngularVelocity() + Vec3{4, -4, 0});
      }
    Steps(1);
    for (GameObject* o : bodies) {
      ASSERT_EQ(o->transform().Position().z, 0.f) << o->Name();
      ASSERT_EQ(Body(o)->Velocity().z, 0.f) << o->Name();
      const Vec3 w = Body(o)->AngularVelocity();
      ASSERT_EQ(w.x, 0.f) << o->Name();
      ASSERT_EQ(w.y, 0.f) << o->Name();
      // The body's z axis stays on the world z axis (toward -z when mirrored).
      const Vec3 zAxis = o->transform().Rotation() * Vec3{0, 0, 1};
      ASSERT_NEAR(std::fabs(zAxis.z), 1.f, 1e-5f) << o->Name();
    }
  }
}

TEST_F(BodiesTest, ForceModesChangeVelocityAsDocumented) {
  physics->SetGravity({0, 0, 0});
  struct Case {
    ForceMode mode;
    float amount;  // along x, on a 2 kg body
    float dv;      // expected change after one step
  };
  // Worked for 2 kg: Force 12 / 2 / 60 = 0.1 and Impulse 2 / 2 = 1. The other two ignore mass:
  // VelocityChange adds 0.05 as it stands, and Acceleration gives 42 / 60 = 0.7.
  const Case cases[] = {{ForceMode::Force, 12, 0.1f},
                        {ForceMode::Impulse, 2, 1.f},
                        {ForceMode::VelocityChange, 0.05f, 0.05f},
                        {ForceMode::Acceleration, 42, 0.7f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject* o = Box("Body", {0, 0, 0}, {1, 1, 1}, 2);
    // With drag the velocity would decay between the two readings, and the second could no longer
    // show that the force had ended.
    Body(o)->SetDrag(0);
    Steps(1);  // built
    Body(o)->AddForce({c.amount, 0, 0}, c.mode);
    Steps(1);
    EXPECT_NEAR(Body(o)->Velocity().x, c.dv, 1e-4f);
    Steps(1);  // continuous modes act for one step only
    EXPECT_NEAR(Body(o)->Velocity().x, c.dv, 1e-4f);
    // The next case places its box at the same origin, where two overlapping boxes would push each
    // other apart.
    world.Destroy(o);
  }
}

TEST_F(BodiesTest, ForcesAndVelocitySetBeforeTheFirstStepAreKept) {
  physics->SetGravity({0, 0, 0});
  GameObject* o = Box("Body", {0, 0, 0}, {1, 1, 1}, 2);
  Body(o)->SetVelocity({1, 0, 0});
  // No step has run yet, so this must be held until the body is built; 4 N·s on 2 kg then gives 2
  // m/s.
  Body(o)->AddForce({0, 4, 0}, ForceMode::Impulse);
  Body(o)->AddTorque({0, 0, 1}, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_NEAR(Body(o)->Velocity().x, 1, 1e-5f);
  EXPECT_NEAR(Body(o)->Velocity().y, 2, 1e-5f);
  EXPECT_NEAR(Body(o)->AngularVelocity().z, 1, 1e-3f);
}

TEST_F(BodiesTest, ForceAtAPositionTurnsTheBody) {
  physics->SetGravity({0, 0, 0});
  GameObject* o = Box("Body", {0, 0, 0}, {1, 1, 1}, 1);
  Body(o)->SetAngularDrag(0);
  Steps(1);
  // No step follows: on a built body an impulse shows in the velocities at once. The point lies
  // 0.5 m right of the centre, which is the lever arm for the upward push.
  Body(o)->AddForceAtPosition({0, 1, 0}, {0.5f, 0, 0}, ForceMode::Impulse);
  // Box inertia: m (w² + h²) / 12 = 1/6; 0.5 N·s·m of torque impulse gives 3 rad/s.
  EXPECT_NEAR(Body(o)->AngularVelocity().z, 3.f, 1e-3f);
  EXPECT_NEAR(Body(o)->Velocity().y, 1.f, 1e-5f);
}

TEST_F(BodiesTest, MovingTheTransformTeleportsAndKeepsVelocity) {
  physics->SetGravity({0, 0, 0});
  GameObject* o = Box("Body", {0, 0, 0}, {1, 1, 1}, 1);
  Body(o)->SetVelocity({2, 0, 0});
  Steps(10);
  o->transform().SetPosition({-10, 3, 0});
  Steps(1);
  // The step takes over the new pose first and then moves on from it: -10 + 2/60 = -9.967.
  EXPECT_NEAR(o->transform().Position().x, -10 + 2 * kStep, 1e-4f);
  EXPECT_NEAR(o->transform().Position().y, 3, 1e-5f);
  // A jump read as motion would have shown up here as a huge velocity.
  EXPECT_NEAR(Body(o)->Velocity().x, 2, 1e-5f);
  // Through the body: the new pose reads back before the next step.
  Body(o)->SetPosition({4, 4, 0});
  EXPECT_EQ(Body(o)->Position().x, 4.f);
  Steps(1);
  EXPECT_NEAR(o->transform().Position().x, 4 + 2 * kStep, 1e-4f);
}

TEST_F(BodiesTest, StaticColliderMovedByItsTransformCarriesAndReleasesBodies) {
  GameObject* platform = Box("Platform", {0, 0, 0}, {4, 0.5f, 1}, 0);
  GameObject* box = Box("Box", {0, 0.5f, 0}, {0.5f, 0.5f, 1}, 1);
  // The box starts in contact, as 0.25 + 0.25 = 0.5, and four seconds are enough for it to fall
  // asleep.
  Steps(240);
  ASSERT_TRUE(Body(box)->IsSleeping());
  platform->transform().SetPosition({10, 0, 0});  // slides out from under the sleeping box
  // Half a second of free fall is about 1.2 m, which takes the box from 0.5 to about -0.7, below
  // the limit checked next.
  Steps(30);
  EXPECT_FALSE(Body(box)->IsSleeping());
  EXPECT_LT(box->transform().Position().y, -0.5f);
  // Moved back into its way, it stops the falling box again.
  platform->transform().SetPosition({0, -3, 0});
  Steps(120);
  EXPECT_NEAR(box->transform().Position().y, -3 + 0.25f + 0.25f, 0.02f);
}

TEST_F(BodiesTest, TransformZIsKeptForDrawingOnly) {
  Ground();
  GameObject* o = Box("Body", {0, 2, -15}, {1, 1, 1}, 1);
  Steps(90);
  EXPECT_NEAR(o->transform().Position().y, 0.5f, 0.02f);  // landed despite z = -15
  EXPECT_EQ(o->transform().Position().z, -15.f);
}

TEST_F(BodiesTest, KinematicBodyFollowsItsTransformAndPushes) {
  physics->SetGravity({0, 0, 0});
  GameObject* pusher = Box("Pusher", {-2, 0, 0}, {1, 1, 1}, 1);
  Body(pusher)->SetKinematic(true);
  GameObject* ball = Ball("Ball", {0, 0, 0}, 0.25f, 1);
  for (int i = 0; i < 40; ++i) {
    // Moving 0.05 m a step is 3 m/s. The pusher's right face reaches the ball's left edge at -0.25
    // when i = 25, leaving the rest of the loop to push it.
    pusher->transform().SetPosition({-2 + 0.05f * i, 0, 0});
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform().Position().x, -2 + 0.05f * 39, 1e-5f);
  EXPECT_GT(ball->transform().Position().x, 0.3f);
  EXPECT_GT(Body(ball)->Velocity().x, 2.f);
}

TEST_F(BodiesTest, MovePositionDrivesAKinematicBody) {
  physics->SetGravity({0, 0, 0});
  GameObject* o = Box("Platform", {0, 0, 0}, {1, 1, 1}, 1);
  Body(o)->SetKinematic(true);
  Steps(1);
  Body(o)->MovePosition({0.1f, 0, 0});
  Steps(1);
  EXPECT_NEAR(o->transform().Position().x, 0.1f, 1e-5f);
  // Unlike a teleport, MovePosition counts as motion: 0.1 m in 1/60 s is 6 m/s.
  EXPECT_NEAR(Body(o)->Velocity().x, 6.f, 1e-3f);
}

TEST_F(BodiesTest, BadInputIsRefusedWithAWarning) {
  physics->SetGravity({0, -9.81f, 0});
  struct Case {
    const char* name;
    const char* warning;
    void (*setup)(GameObject*);
    void (*check)(GameObject*, float y0);
  };
  // Every setup acts on a built body that is already falling. The two mass cases expect it to stop
  // dead, with y exactly y0 after ten more steps under gravity; the size cases expect the smallest
  // collider size in place of the bad one.
  const Case cases[] = {
      {"zero mass", "is not positive", [](GameObject* o) { o->GetComponent<RigidBody>()->SetMass(0); },
       [](GameObject* o, float y0) { EXPECT_EQ(o->transform().Position().y, y0); }},
      {"negative mass", "is not positive", [](GameObject* o) { o->GetComponent<RigidBody>()->SetMass(-3); },
       [](GameObject* o, float y0) { EXPECT_EQ(o->transform().Position().y, y0); }},
      {"nan force", "not finite",
       [](GameObject* o) {
         o->GetComponent<RigidBody>()->AddForce({NAN, 1, 0}, ForceMode::Impulse);
       },
       [](GameObject* o, float) {
         EXPECT_TRUE(o->GetComponent<RigidBody>()->Velocity().IsFinite());
         EXPECT_TRUE(o->transform().Position().IsFinite());
       }},
      {"infinite velocity", "not finite",
       [](GameObject* o) {
         o->GetComponent<RigidBody>()->SetVelocity({INFINITY, 0, 0});
       },
       [](GameObject* o, float) { EXPECT_EQ(o->GetComponent<RigidBody>()->Velocity().x, 0.f); }},
      {"zero size", "is not a size",
       [](GameObject* o) {
         o->GetComponent<BoxCollider>()->SetSize({0, 0, 0});
       },
       [](GameObject* o, float) {
         EXPECT_NEAR(o->GetComponent<Collider>()->GetBounds().Size().x, kMinColliderSize, 1e-4f);
         EXPECT_TRUE(o->transform().Position().IsFinite());
       }},
      {"nan size", "is not a size",
       [](GameObject* o) {
         o->GetComponent<BoxCollider>()->SetSize({NAN, 1, 1});
       },
       [](GameObject* o, float) {
         EXPECT_NEAR(o->GetComponent<Collider>()->GetBounds().Size().x, kMinColliderSize, 1e-4f);
       }},
      {"nan position", "non-finite pose",
       [](GameObject* o) {
         o->transform().SetPosition({NAN, 0, 0});
       },
       [](GameObject* o, float) { EXPECT_TRUE(o->transform().Position().IsFinite()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case keeps a warning from an earlier case from satisfying this one.
    LogCapture capture;
    GameObject* o = Box("Body", {0, 5, 0}, {1, 1, 1}, 1);
    Steps(1);
    // Read after the first step, since gravity may already have moved the body from 5.
    const float y0 = o->transform().Position().y;
    c.setup(o);
    Steps(10);
    EXPECT_TRUE(capture.Has(LogLevel::Warning, c.warning));
    c.check(o, y0);
    world.Destroy(o);
    Steps(1);
  }
}

TEST_F(BodiesTest, CompoundBodyFromChildColliders) {
  physics->SetGravity({0, 0, 0});
  GameObject* root = world.CreateObject("Dumbbell");
  // The root has no collider of its own; its body takes its shape from the children added below,
  // before the first step.
  auto* rb = root->AddComponent<RigidBody>();
  for (float x : {-1.f, 2.f}) {
    GameObject* end = world.CreateObject("End", root);
    end->transform().SetLocalPosition({x, 0, 0});
    end->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 1});
  }
  Steps(1);
  // Equal areas: the centre of mass is midway between the two ends.
  EXPECT_NEAR(rb->WorldCenterOfMass().x, 0.5f, 1e-5f);
  rb->SetAngularDrag(0);
  rb->SetAngularVelocity({0, 0, 1});
  // One second at 1 rad/s without drag turns the body by 1 rad, about 57.3 degrees.
  Steps(60);
  // It turns about the centre of mass, so the centre stays put.
  EXPECT_NEAR(rb->WorldCenterOfMass().x, 0.5f, 1e-4f);
  EXPECT_NEAR(root->transform().Rotation().AngleZ(), kRad2Deg * 1.f, 0.1f);
  // A set centre of mass moves the turning point.
  rb->SetCenterOfMass({-1, 0, 0});
  // The root now sits at x = 0.5 - 0.5 cos 1, and the new centre lies a further cos 1 to the left,
  // giving about -0.31. It reads back without a step.
  EXPECT_NEAR(rb->WorldCenterOfMass().x, 0.5f - 1.5f * std::cos(1.f), 1e-3f);
}

TEST_F(BodiesTest, InterpolatedPoseLiesBetweenTheLastTwoSteps) {
  physics->SetGravity({0, 0, 0});
  GameObject* o = Box("Body", {0, 0, 0}, {1, 1, 1}, 1);
  Vec3 p;
  Quat q;
  EXPECT_FALSE(physics->InterpolatedPose(*o, 0.5f, p, q));  // interpolation is off by default
  Body(o)->SetInterpolation(RigidbodyInterpolation::Interpolate);
  Body(o)->SetVelocity({6, 0, 0});
  // Blending needs two stepped poses. At 6 m/s they are 0.1 m apart, so a factor of 0.5 lies 0.05
  // m behind the newest one and 1 lies on it.
  Steps(2);
  const float x = o->transform().Position().x;
  ASSERT_TRUE(physics->InterpolatedPose(*o, 0.5f, p, q));
  EXPECT_NEAR(p.x, x - 0.05f, 1e-4f);
  ASSERT_TRUE(physics->InterpolatedPose(*o, 1.f, p, q));
  EXPECT_NEAR(p.x, x, 1e-5f);
}

TEST_F(BodiesTest, ExplosionPushesAwayFallingOffWithDistance) {
  physics->SetGravity({0, 0, 0});
  std::vector<GameObject*> balls;
  for (int d = 1; d <= 6; ++d) balls.push_back(Ball("Ball", {float(d), 0, 0}, 0.05f, 1));
  Steps(1);
  // With radius 5 the push fades linearly: the ball at 1 gets 10 * (1 - 0.95 / 5) = 8.1, the one
  // at 5 still gets 0.1, and the one at 6 gets nothing.
  for (GameObject* b : balls) Body(b)->AddExplosionForce(10, {0, 0, 0}, 5, 0, ForceMode::Impulse);
  for (int d = 1; d <= 6; ++d) {
    // Measured to the nearest point of the ball's bounds (0.05 closer).
    const float expected = d - 0.05f < 5 ? 10 * (1 - (d - 0.05f) / 5) : 0;
    EXPECT_NEAR(Body(balls[d - 1])->Velocity().x, expected, 1e-3f) << d;
  }
  // The upward modifier lifts: the centre is taken lower.
  GameObject* side = Ball("Side", {0, 20, 0}, 0.05f, 1);
  Steps(1);
  // Radius 0 means no falloff. Lowering the centre by 1 puts it at (-1, 19), so the push runs
  // diagonally and about 7.07 of the 10 goes upward.
  Body(side)->AddExplosionForce(10, {-1, 20, 0}, 0, 1, ForceMode::Impulse);
  EXPECT_GT(Body(side)->Velocity().y, 5.f);
}

TEST_F(BodiesTest, ComponentsLoadFromContentAndCopy) {
  // Upper's lower end and Lower's upper end both lie at y = 0.5, where the anchor is, so the arm
  // starts at rest.
  const Json node = Json::parse(R"({
    "name": "Arm",
    "children": [
      {"name": "Upper", "position": [0, 1], "components": [
        {"type": "RigidBody", "mass": 2, "isKinematic": true},
        {"type": "BoxCollider", "size": [0.2, 1]}]},
      {"name": "Lower", "position": [0, 0], "components": [
        {"type": "RigidBody", "mass": 1},
        {"type": "CapsuleCollider", "radius": 0.1, "height": 1},
        {"type": "HingeJoint", "connectedBody": "Upper", "anchor": [0, 0.5],
         "useLimits": true, "limits": {"min": -30, "max": 30}, "breakForce": 1000}]}]})");
  LogCapture capture;
  GameObject* arm = templates::Build(world, node, nullptr, "test");
  ASSERT_NE(arm, nullptr);
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);
  // Copied before any step has run, and set 5 m aside so that the two arms do not touch.
  GameObject* copy = world.Instantiate(*arm, nullptr, {5, 0, 0}, Quat::Identity());
  Steps(60);
  for (GameObject* root : {arm, copy}) {
    auto* hinge = root->Find("Lower")->GetComponent<HingeJoint>();
    ASSERT_NE(hinge, nullptr);
    // The link must lead to the Upper under the same root; a copy still tied to the original's
    // Upper would fail here.
    EXPECT_EQ(hinge->connectedBody.Get(), root->Find("Upper")->GetComponent<RigidBody>());
    EXPECT_EQ(hinge->Limits().max, 30.f);
    EXPECT_EQ(hinge->BreakForce(), 1000.f);
    // The hinge carries only about 10 N from the 1 kg Lower, far below its break force of 1000.
    EXPECT_TRUE(hinge->Active());
    EXPECT_EQ(root->Find("Upper")->GetComponent<RigidBody>()->Mass(), 2.f);
    EXPECT_NEAR(root->Find("Lower")->transform().Position().y, 0, 0.05f);  // hangs from the kinematic arm
  }
}

}  // namespace
}  // namespace engine::test
