// The hazard props on small set-ups built in code: bomb fuses and chains,
// explosion damage per step, the saw's push along its edge, the bouncer's
// fading push, the lever's marker and rest, brick walls coming loose, the
// conveyor, steam, the piston surface and the speed booster's overlapping
// pushes.
#include <vector>

#include "engine/ui/TweenTypes.h"
#include "game/props/Bomb.h"
#include "game/props/Bouncy.h"
#include "game/props/BrickWall.h"
#include "game/props/Conveyor.h"
#include "game/props/Lever.h"
#include "game/props/Piston.h"
#include "game/props/PropUtil.h"
#include "game/props/Saw.h"
#include "game/props/SpeedBost.h"
#include "game/props/Steam.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehiclePart.h"
#include "tests/game/props/PropsFixture.h"

namespace props_test {
namespace {

// Each test builds a small scene in code, sets a prop's fields directly, advances the world with
// Frames or FramesUntil, and reads back velocities, positions and the props' own flags and
// counters. Bounds leave room for whole steps and contact effects, so the worked sums beside them
// are targets rather than exact results. Tests that compare two set-ups call Fresh between them,
// so the second starts in a world without leftovers from the first. Gravity is switched off where
// a push or a timing is measured alone, and left on where a body has to settle or hang against it.
class HazardTest : public PropsWorld {
 protected:
  // The default mass of 100 against the 1 of a plain Box keeps a struck bomb almost in place, so
  // distances between bombs stay as the test laid them out. The body comes from Box and so has no
  // gravity.
  Bomb* MakeBomb(engine::Vec3 at, float delay, float mass = 100) {
    engine::RigidBody* body = Box(at, {0.6f, 0.6f, 1}, mass);
    body->gameObject().SetName("Bomb");
    auto* bomb = body->gameObject().AddComponent<Bomb>();
    bomb->_blowDelay = delay;
    bomb->_blowForce = 10;
    bomb->_blowRadius = 5;
    return bomb;
  }
  // Rebuilds the world in the middle of a test. Objects made before the call belong to the old
  // world, so their pointers must not be used afterwards, and callers set gravity again after it.
  void Fresh() {
    TearDown();
    SetUp();
  }
  // Game time rather than clock time, so measured fuses do not depend on how fast the machine runs
  // the test.
  double Now() { return World().time().GameTime(); }
};

TEST_F(HazardTest, BombsFuseOnceAndSetEachOtherOff) {
  physics->SetGravity({0, 0, 0});
  Bomb* a = MakeBomb({0, 0, 0}, 0.3f);
  // Three units from the first bomb and so inside its radius of 5; nothing is thrown at this one,
  // so only the blast can light it.
  Bomb* b = MakeBomb({3, 0, 0}, 0.3f);
  // Twenty units up, out of reach of both blasts, so only the slow box can affect it.
  Bomb* gentle = MakeBomb({-3, 20, 0}, 0.3f);
  // The gap between the faces is 1.5 - 0.3 - 0.15 = 1.05 units, which takes about 0.07 s at 15
  // m/s.
  Box({-1.5f, 0, 0}, {0.3f, 0.3f, 1})->SetVelocity({15, 0, 0});
  Box({-4.5f, 20, 0}, {0.3f, 0.3f, 1})->SetVelocity({5, 0, 0});  // too gentle to arm
  // The bomb is destroyed before the test ends, so the last check asks this reference, which turns
  // false, instead of the raw pointer.
  engine::Ref<Bomb> aRef(a);
  props::ResetHazardHits();

  ASSERT_TRUE(FramesUntil(60, [&] { return a->IsBum_; }));
  const double hit = Now();
  ASSERT_TRUE(FramesUntil(120, [&] { return a->Exploded(); }));
  // Twice the 0.3 s delay; the tolerance covers the whole frames in which the hit and the blast
  // are noticed.
  EXPECT_NEAR(Now() - hit, 0.6, 0.04) << "a direct hit waits the fuse twice";
  const double blast = Now();
  ASSERT_TRUE(FramesUntil(120, [&] { return b->Exploded(); }));
  EXPECT_GE(Now() - blast, 0.3 - 0.02) << "the neighbour's own fuse";
  EXPECT_LE(Now() - blast, 0.3 + 0.2 + 0.05) << "plus at most 0.2 s";
  EXPECT_EQ(a->Fuses(), 1);
  EXPECT_EQ(b->Fuses(), 1) << "every step of the blast reached it, it fused once";
  EXPECT_FALSE(gentle->IsBum_) << "a hit under 10 m/s leaves it armed";
  EXPECT_EQ(gentle->Fuses(), 0);
  EXPECT_EQ(props::HazardHits(), 0) << "blasts that reach no figure are no hits on it";
  Frames(150);
  EXPECT_FALSE(aRef) << "gone two seconds after the blast";
}

// Calls Blow directly with no delay and compares the damage the head reports, in order, with the
// fading force.
TEST_F(HazardTest, ABodyPartInTheBlastIsHurtEveryStepOfTheGrowth) {
  physics->SetGravity({0, 0, 0});
  StickMan* figure = MakeFigure({0, 50, 0});
  ASSERT_NE(figure, nullptr);
  Frames(2);
  LaunchInPlace(figure);
  figure->MinDmg = 0;
  StickManPart* head = figure->Part("head");
  ASSERT_NE(head, nullptr);
  std::vector<int> hits;
  // Records each damage value in the order it arrives, so the fading itself can be checked and not
  // just the total.
  head->Hit_ = [&](StickManPart*, int dmg) { hits.push_back(dmg); };
  // One unit beside the head, well within the final radius of 15, so the head is reached as soon
  // as the blast has grown a little.
  Bomb* bomb = MakeBomb(head->transform().Position() + engine::Vec3{1, 0, 0}, 0);
  bomb->_blowForce = 100;
  bomb->_blowRadius = 15;
  props::ResetHazardHits();
  bomb->Blow(0);
  Frames(30);
  EXPECT_EQ(props::HazardHits(), 1) << "one blast on the figure, however many parts and steps it hurt";
  // Six steps of 0.1 s: the radius is 0 at the first, the force falls to
  // nothing at the end: 83, 67, 50, 33 and 17 halved and truncated.
  ASSERT_GE(hits.size(), 5u);
  std::vector<int> expected;
  // The halved force is cut to a whole number first and only then multiplied and rounded, e.g. 83
  // / 2 gives 41 before the head's multiplier. Doing it in another order could differ by one.
  for (int d : {41, 33, 25, 16, 8}) expected.push_back(engine::math::RoundToInt(d * head->DmgMultiplier));
  // Only the first five values are compared; the check above guarantees that many, which keeps
  // begin() + 5 in range.
  EXPECT_EQ(std::vector<int>(hits.begin(), hits.begin() + 5), expected);
}

TEST_F(HazardTest, TheSawDragsAlongItsEdgeTheWayItSpins) {
  // The contact normal points from the body toward the saw: a body on top
  // has normal (0, -1), whose tangent is (-1, 0).
  EXPECT_EQ(Saw::PushDirection({0, -1, 0}, 1000), (engine::Vec3{-1, 0, 0}))
      << "positive spin: along the tangent";
  EXPECT_EQ(Saw::PushDirection({0, -1, 0}, -1000), (engine::Vec3{1, 0, 0})) << "negative spin: against it";
  // Without a normal there is no tangent, so the result is the zero vector and the saw gives no
  // push.
  EXPECT_EQ(Saw::PushDirection({0, 0, 0}, -1000), (engine::Vec3{}));

  for (float spin : {-1000.f, 1000.f}) {
    Fresh();
    auto* saw = Wall({0, 0, 0}, {1, 1, 1});
    // Wall brings a box collider; it is replaced by a sphere so that the contact normal at the top
    // of the blade points straight down.
    World().Destroy(saw->GetComponent<engine::BoxCollider>());
    saw->AddComponent<engine::SphereCollider>()->SetRadius(1);
    saw->AddComponent<Saw>()->_rotateSpeed = spin;
    // The box's underside starts at 1.4 - 0.25 = 1.15, just above the blade's top at 1, and
    // gravity drops it on. Gravity must stay on here to keep the two in contact.
    engine::RigidBody* box = Box({0, 1.4f, 0}, {0.5f, 0.5f, 1}, 1, 0, true);
    Frames(20);
    // Clockwise (negative) spin moves the top of the blade to the right.
    if (spin < 0)
      EXPECT_GT(box->Velocity().x, 3) << spin;
    else
      EXPECT_LT(box->Velocity().x, -3) << spin;
  }
}

// Runs the same bounce twice, the second time disabling the bouncer just after the ball turns
// round, so the difference in speed is the part of the push that was cut off.
TEST_F(HazardTest, BouncersPushAwayAndTheirPushStopsWithThem) {
  float speed[2] = {0, 0};
  for (int disable = 0; disable < 2; ++disable) {
    Fresh();
    physics->SetGravity({0, 0, 0});
    auto* pad = Wall({0, 0, 0}, {1, 1, 1});
    World().Destroy(pad->GetComponent<engine::BoxCollider>());
    pad->AddComponent<engine::SphereCollider>()->SetRadius(1);
    auto* bouncy = pad->AddComponent<Bouncy>();
    bouncy->BounceForce_ = 20;
    // A velocity change ignores mass, so the fading steps add up directly in m/s.
    bouncy->ForceMode_ = engine::ForceMode::VelocityChange;
    engine::RigidBody* ball = Box({0, 3, 0}, {0.4f, 0.4f, 1});
    ball->SetVelocity({0, -10, 0});
    // Stops at the first frame in which the ball moves up, while later steps of the push are still
    // to come; waiting longer would leave nothing for the disabling to end.
    ASSERT_TRUE(FramesUntil(60, [&] { return ball->Velocity().y > 0; }));
    if (disable) bouncy->SetEnabled(false);
    Frames(10);
    speed[disable] = ball->Velocity().y;
    EXPECT_LT(std::abs(ball->Velocity().x), 1) << "straight away from the centre";
  }
  // The steps add up to 60 m/s; the bound of 50 leaves room for the 10 m/s the ball came in with.
  EXPECT_GT(speed[0], 50) << "five fading steps: 20 + 16 + 12 + 8 + 4 m/s";
  EXPECT_LT(speed[1], speed[0] - 15) << "disabling the bouncer ends its push";
}

TEST_F(HazardTest, ALeverFiresOnlyAboveItsMarkerThenRests) {
  physics->SetGravity({0, 0, 0});
  engine::GameObject* arm = World().CreateObject("Lever");
  arm->transform().SetPosition({20, 0, 0});
  arm->AddComponent<engine::BoxCollider>()->SetSize({2, 0.4f, 1});
  arm->AddComponent<engine::RigidBody>()->SetKinematic(true);
  engine::GameObject* marker = World().CreateObject("Marker", arm);
  // The arm's top is at 0.2 and its underside at -0.2, so a marker at 0.1 lies between the two
  // contact heights the test uses.
  marker->transform().SetLocalPosition({0, 0.1f, 0});
  auto* tween = arm->AddComponent<engine::ui::TweenRotation>();
  // Starts switched off, so that IsPlaying after the hit can only be the lever's doing.
  tween->SetEnabled(false);
  tween->to = {0, 0, 10};
  tween->SetDuration(0.2f);
  tween->ignoreTimeScale = false;
  auto* lever = arm->AddComponent<Lever>();
  lever->Tween_ = tween;
  lever->_1 = &marker->transform();

  engine::RigidBody* below = Box({20, -1.5f, 0}, {0.4f, 0.4f, 1});
  below->SetVelocity({0, 8, 0});
  Frames(20);
  EXPECT_FALSE(lever->Ishit_) << "a hit from below the marker does nothing";
  EXPECT_LT(std::abs(below->Velocity().x), 0.5f);

  engine::RigidBody* above = Box({20.5f, 1.5f, 0}, {0.4f, 0.4f, 1});
  above->SetVelocity({0, -8, 0});
  ASSERT_TRUE(FramesUntil(30, [&] { return lever->Ishit_; }));
  EXPECT_TRUE(tween->IsPlaying());
  Frames(10);
  EXPECT_LT(above->Velocity().x, -10) << "away from the world origin's side: toward it, along x";

  // Removed so that it cannot touch the arm again and be mistaken for the next hit.
  World().Destroy(&above->gameObject());
  Frames(20);  // the tween is over, the lever still rests
  engine::RigidBody* again = Box({19.5f, 1.5f, 0}, {0.4f, 0.4f, 1});
  again->SetVelocity({0, -8, 0});
  Frames(20);
  EXPECT_GT(again->Velocity().y, -1) << "it stopped on the lever";
  EXPECT_LT(std::abs(again->Velocity().x), 5) << "but no push while resting (a push is 50 m/s)";
  Frames(100);
  EXPECT_FALSE(lever->Ishit_) << "ready again after _TimeDelay";
  // Asks the direction alone, without a body: with the flag set the push goes to +x, where the hit
  // above went to -x.
  EXPECT_EQ(Lever::PushDirection({20, 0.2f, 0}, {20, 0.45f, 0}, true).x > 0.99f, true) << "_IsLeft flips x";
}

// The bricks stand in a frozen stack of three under one parent. The ram touches only the lowest,
// so the upper two can pass only if the loosening spreads through the wall.
TEST_F(HazardTest, ABrickWallComesLooseAtTheFirstTouchOfFigureOrVehicle) {
  MakeGround(0);
  engine::GameObject* wall = World().CreateObject("Wall");
  std::vector<engine::RigidBody*> bricks;
  for (int k = 0; k < 3; ++k) {
    auto* brick = World().CreateObject("Brick", wall);
    brick->transform().SetPosition({5, 0.25f + 0.5f * k, 0});
    brick->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 1});
    auto* rb = brick->AddComponent<engine::RigidBody>();
    rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    brick->AddComponent<BrickWall>();
    bricks.push_back(rb);
  }
  // Aimed at the top brick and fast enough to arrive within the 30 frames, so the wall holds
  // because of the layer and not for want of a touch.
  Box({3, 1.25f, 0}, {0.3f, 0.3f, 1}, 2, 0)->SetVelocity({10, 0, 0});  // layer 0: nothing
  Frames(30);
  for (auto* b : bricks) EXPECT_FALSE(b->gameObject().GetComponent<BrickWall>()->_isHit);
  EXPECT_NEAR(bricks[2]->transform().Position().x, 5, 1e-3);

  engine::RigidBody* ram = Box({3, 0.25f, 0}, {0.3f, 0.3f, 1}, 5, BrickWall::kFigureLayer);
  for (int k = 0; k < 40; ++k) {  // it keeps coming, as a rider does
    // Contact takes speed away, so it is set again before every frame.
    ram->SetVelocity({8, 0, 0});
    Frames(1);
  }
  for (auto* b : bricks) {
    EXPECT_TRUE(b->gameObject().GetComponent<BrickWall>()->_isHit);
    // Position and the turn about z are freed; the other two turns stay frozen, which keeps loose
    // bricks in the plane of play.
    EXPECT_EQ(b->Constraints(),
              engine::RigidbodyConstraints::FreezeRotationX | engine::RigidbodyConstraints::FreezeRotationY);
  }
  EXPECT_GT(bricks[0]->transform().Position().x, 5.2f) << "the touched brick was knocked away";
  EXPECT_LT(bricks[2]->transform().Position().y, 1.2f) << "the top brick fell";
}

TEST_F(HazardTest, ConveyorsSetTheSpeedOfWhatRidesThem) {
  auto* belt = Wall({0, -0.5f, 0}, {20, 1, 1});
  auto* conveyor = belt->AddComponent<Conveyor>();
  conveyor->Force_ = 300;
  engine::RigidBody* box = Box({0, 0.3f, 0}, {0.5f, 0.5f, 1}, 1, 0, true);
  Frames(30);
  // The speed is set and not added: if each step added 5 m/s, the box would be far faster after 30
  // frames.
  EXPECT_NEAR(box->Velocity().x, 5, 0.3f) << "300 x 1/60 m/s along the belt";
}

TEST_F(HazardTest, SteamLiftsWhatHangsInItsJet) {
  auto* vent = Wall({0, 2, 0}, {2, 4, 1});
  // As a trigger the jet lets bodies hang inside it; a solid box would push them out.
  vent->GetComponent<engine::BoxCollider>()->SetTrigger(true);
  auto* steam = vent->AddComponent<Steam>();
  steam->SteamFoece_ = 5;
  steam->ForceMode_ = engine::ForceMode::Acceleration;
  engine::RigidBody* inJet = Box({0, 1, 0}, {0.4f, 0.4f, 1}, 1, 0, true);
  // The control body: the jet spans x from -1 to 1, so at x = 5 this one just falls.
  engine::RigidBody* beside = Box({5, 1, 0}, {0.4f, 0.4f, 1}, 1, 0, true);
  Frames(40);
  // Five overlapping pushes fading from 5 m/s² lift with 15 m/s², gravity pulls 9.8.
  EXPECT_GT(inJet->transform().Position().y, 1.3f);
  EXPECT_LT(beside->transform().Position().y, 0);
  World().Destroy(&inJet->gameObject());
  Frames(5);  // pushes on a body that is gone pass without effect
}

TEST_F(HazardTest, APistonHeadIsGroundThatKeepsItsScale) {
  auto* head = World().CreateObject("Head");
  // Set before Piston is added, because this is the scale that must come back when the component
  // is enabled again.
  head->transform().SetLocalScale({1, 2, 1});
  auto* piston = head->AddComponent<Piston>();
  EXPECT_NE(dynamic_cast<Ground*>(piston), nullptr);
  head->transform().SetLocalScale({3, 3, 3});
  piston->SetEnabled(false);
  piston->SetEnabled(true);
  EXPECT_EQ(head->transform().LocalScale(), (engine::Vec3{1, 2, 1}));
}

TEST_F(HazardTest, EveryColliderOfAVehicleThroughABoosterGetsItsOwnPush) {
  float gain[2] = {0, 0};
  const int colliders[2] = {1, 3};
  for (int c = 0; c < 2; ++c) {
    Fresh();
    physics->SetGravity({0, 0, 0});
    auto* pad = Wall({5, 0, 0}, {1, 3, 1});
    pad->GetComponent<engine::BoxCollider>()->SetTrigger(true);
    auto* booster = pad->AddComponent<SpeedBost>();
    engine::GameObject* root = World().CreateObject("Vehicle");
    auto* vehicle = root->AddComponent<Vehicle>();
    engine::GameObject* bodyObject = World().CreateObject("Body", root);
    auto* body = bodyObject->AddComponent<engine::RigidBody>();
    body->SetMass(10);
    bodyObject->AddComponent<VehiclePart>();
    for (int k = 0; k < colliders[c]; ++k) {
      auto* shape = World().CreateObject("Shape", bodyObject);
      // Shapes 0.4 wide and 0.6 apart do not touch, so at 6 m/s they enter about 0.1 s after one
      // another and their pushes overlap.
      shape->transform().SetLocalPosition({0.6f * (k - 1), 0, 0});
      shape->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.4f, 1});
    }
    vehicle->_pushBody = body;
    body->SetVelocity({6, 0, 0});
    Frames(90);
    EXPECT_EQ(booster->PushesStarted(), colliders[c]);
    // The starting 6 m/s is taken off, leaving only what the booster gave: (1000 + 900 + ... +
    // 100) N x 1/60 s / 10 kg = 9.17 m/s for one push.
    gain[c] = body->Velocity().x - 6;
  }
  // 1000 N fading over ten steps gives a 10 kg body 9.2 m/s.
  EXPECT_NEAR(gain[0], 9.17f, 0.5f);
  EXPECT_NEAR(gain[1], 3 * gain[0], 1.f) << "three colliders, three pushes that add up";
}

TEST_F(HazardTest, AMovingBoosterRidesFromWaypointToWaypointAndJumpsBack) {
  engine::GameObject* root = World().CreateObject("Booster");
  engine::GameObject* a = World().CreateObject("A", root);
  engine::GameObject* b = World().CreateObject("B", root);
  a->transform().SetLocalPosition({-2, 0, 0});
  b->transform().SetLocalPosition({2, 0, 0});
  engine::GameObject* pad = World().CreateObject("Pad", root);
  auto* tween = pad->AddComponent<engine::ui::TweenPosition>();
  tween->SetEnabled(false);
  tween->SetDuration(0.5f);
  tween->ignoreTimeScale = false;
  auto* booster = pad->AddComponent<SpeedBost>();
  // The order of the list is the direction of travel. The list and the tween are filled in before
  // the first frame runs, as the ride starts from them.
  booster->transforms = {&a->transform(), &b->transform()};
  booster->TransMove_ = tween;
  Frames(16);  // the move has begun at A and is half way
  EXPECT_NEAR(pad->transform().LocalPosition().x, 0, 0.3f);
  EXPECT_EQ(booster->i, 1);
  Frames(20);  // it reached B, jumped back to A and rides again
  EXPECT_EQ(booster->i, 1);
  // Between the waypoints at -2 and 2, a place left of -0.5 shows the pad is early in a new ride
  // and did not stay at B.
  EXPECT_LT(pad->transform().LocalPosition().x, -0.5f);
  EXPECT_TRUE(tween->IsPlaying());
}

}  // namespace
}  // namespace props_test
