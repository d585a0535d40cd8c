// Contact and trigger events: order, data, both sides, removal rule.
#include <cmath>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

class ContactsTest : public PhysicsFixture {};

TEST_F(ContactsTest, DropFromFiveMetresBeginsStaysAndEndsInOrderOnBothSides) {
  GameObject* ground = Ground();
  auto* groundLog = ground->AddComponent<Recorder>();
  GameObject* box = Box("Box", {0, 5.5f, 0}, {1, 1, 1}, 1);  // bottom 5 m above the ground
  auto* boxLog = box->AddComponent<Recorder>();

  int frames = 0;
  while (boxLog->Count("enter") == 0 && frames < 120) Steps(1), ++frames;
  ASSERT_EQ(boxLog->Count("enter"), 1);
  // Hits at about sqrt(2 g h) = 9.9 m/s, measured before the step that stops it.
  const Collision& hit = boxLog->enters[0];
  EXPECT_NEAR(hit.relativeVelocity.Length(), 9.9f, 0.35f);
  EXPECT_GT(hit.relativeVelocity.y, 9.f);  // the ground moves up relative to the box
  EXPECT_EQ(hit.gameObject, ground);
  EXPECT_EQ(hit.rigidbody, nullptr);
  ASSERT_GE(hit.ContactCount(), 1);
  EXPECT_NEAR(hit.contacts[0].normal.y, 1.f, 1e-3f);  // from the ground toward the box
  EXPECT_EQ(hit.contacts[0].thisCollider, box->GetComponent<Collider>());
  EXPECT_NEAR(hit.contacts[0].point.y, 0.f, 0.25f);
  ASSERT_EQ(groundLog->Count("enter"), 1);
  EXPECT_LT(groundLog->enters[0].relativeVelocity.y, -9.f);
  EXPECT_NEAR(groundLog->enters[0].contacts[0].normal.y, -1.f, 1e-3f);
  EXPECT_EQ(groundLog->enters[0].rigidbody, Body(box));

  Steps(30);
  EXPECT_EQ(boxLog->Count("stay"), 30);
  EXPECT_EQ(boxLog->Count("exit"), 0);

  box->transform().SetPosition({0, 10, 0});  // teleport away
  Steps(2);
  for (Recorder* r : {boxLog, groundLog}) {
    ASSERT_EQ(r->Count("exit"), 1);
    EXPECT_EQ(r->log.front().rfind("enter", 0), 0u);
    EXPECT_EQ(r->log.back().rfind("exit", 0), 0u);
    EXPECT_EQ(r->Count("enter") + r->Count("stay") + r->Count("exit"), static_cast<int>(r->log.size()));
  }
}

TEST_F(ContactsTest, SleepingPairsPauseStayWithoutEnding) {
  Ground();
  GameObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
  auto* log = box->AddComponent<Recorder>();
  Steps(240);  // Bullet puts a resting body to sleep after 2 s
  EXPECT_TRUE(Body(box)->IsSleeping());
  const int stays = log->Count("stay");
  Steps(30);
  EXPECT_EQ(log->Count("stay"), stays);
  EXPECT_EQ(log->Count("exit"), 0);
  Body(box)->AddForce({0, 5, 0}, ForceMode::Impulse);  // wakes it
  Steps(30);
  EXPECT_EQ(log->Count("exit"), 1);
}

// Removing one side ends the pair once; the removed side hears nothing when
// its object is gone or inactive.
TEST_F(ContactsTest, RemovingAColliderDeliversOneEndToEachLiveSide) {
  // Counts into the test, so the count outlives a destroyed object.
  struct ExitCounter : Component {
    int* exits = nullptr;
    void OnCollisionExit(const Collision&) override { ++*exits; }
  };
  struct Case {
    const char* name;
    int boxExits;
    void (*remove)(World&, GameObject*);
  };
  const Case cases[] = {
      {"destroy object", 0, [](World& w, GameObject* o) { w.Destroy(o); }},
      {"deactivate object", 0, [](World&, GameObject* o) { o->SetActive(false); }},
      {"disable collider", 1, [](World&, GameObject* o) { o->GetComponent<Collider>()->SetEnabled(false); }},
      {"destroy collider", 1, [](World& w, GameObject* o) { w.Destroy(o->GetComponent<Collider>()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& r : world.Roots()) world.Destroy(r.get());
    world.FlushDestroyed();
    GameObject* ground = Ground();
    auto* groundLog = ground->AddComponent<Recorder>();
    GameObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
    int boxExits = 0;
    box->AddComponent<ExitCounter>()->exits = &boxExits;
    Steps(5);
    ASSERT_EQ(groundLog->Count("enter"), 1);
    c.remove(world, box);
    Steps(5);
    EXPECT_EQ(groundLog->Count("exit"), 1);
    EXPECT_EQ(groundLog->log.back(), "exit:Box");
    EXPECT_EQ(boxExits, c.boxExits);
  }
}

TEST_F(ContactsTest, TriggerReportsEnterAndExitWithoutSlowingTheBody) {
  GameObject* zone = Box("Zone", {0, 5, 0}, {2, 2, 1}, 0);
  zone->GetComponent<Collider>()->SetTrigger(true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  GameObject* ball = Ball("Ball", {0, 10, 0}, 0.25f, 1);
  auto* ballLog = ball->AddComponent<Recorder>();
  GameObject* free = Ball("Free", {5, 10, 0}, 0.25f, 1);
  Steps(90);
  for (Recorder* r : {zoneLog, ballLog}) {
    EXPECT_EQ(r->Count("tenter"), 1);
    EXPECT_EQ(r->Count("texit"), 1);
    EXPECT_GT(r->Count("tstay"), 3);
    EXPECT_EQ(r->Count("enter"), 0);  // no collision events for triggers
  }
  EXPECT_EQ(zoneLog->log.front(), "tenter:Ball");
  EXPECT_EQ(ballLog->log.back(), "texit:Zone");
  EXPECT_NEAR(Body(ball)->Velocity().y, Body(free)->Velocity().y, 1e-4f);
}

TEST_F(ContactsTest, KinematicBodyMovedByItsTransformMeetsAStaticTrigger) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {1, 1, 1}, 0);
  zone->GetComponent<Collider>()->SetTrigger(true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  GameObject* mover = Box("Mover", {-3, 0, 0}, {0.5f, 0.5f, 1}, 1);
  Body(mover)->SetKinematic(true);
  for (int i = 0; i < 60; ++i) {
    mover->transform().SetPosition({-3 + 0.1f * i, 0, 0});
    Steps(1);
  }
  EXPECT_EQ(zoneLog->Count("tenter"), 1);
  EXPECT_EQ(zoneLog->Count("texit"), 1);
  EXPECT_NEAR(Body(mover)->Velocity().x, 6.f, 0.01f);  // derived from the motion
}

TEST_F(ContactsTest, KinematicAgainstStaticReportsNoCollision) {
  GameObject* ground = Ground();
  auto* log = ground->AddComponent<Recorder>();
  GameObject* box = Box("Box", {0, 0.4f, 0}, {1, 1, 1}, 1);
  Body(box)->SetKinematic(true);
  Steps(10);
  EXPECT_TRUE(log->log.empty());
  Body(box)->SetKinematic(false);  // launched: now it reports
  Steps(3);
  EXPECT_EQ(log->Count("enter"), 1);
}

TEST_F(ContactsTest, ChildColliderReportsToItsObjectAndTheBodyObject) {
  Ground();
  GameObject* body = world.CreateObject("Body");
  body->transform().SetPosition({0, 2, 0});
  body->AddComponent<RigidBody>();
  auto* bodyLog = body->AddComponent<Recorder>();
  GameObject* foot = world.CreateObject("Foot", body);
  foot->transform().SetLocalPosition({0, -0.5f, 0});
  foot->AddComponent<BoxCollider>()->SetSize({0.4f, 0.2f, 1});
  auto* footLog = foot->AddComponent<Recorder>();
  Steps(90);
  EXPECT_EQ(footLog->Count("enter"), 1);
  EXPECT_EQ(bodyLog->Count("enter"), 1);
  EXPECT_EQ(footLog->enters[0].contacts[0].thisCollider, foot->GetComponent<Collider>());
  // Rests on the foot: the body object sits 0.6 m above the ground.
  EXPECT_NEAR(body->transform().Position().y, 0.6f, 0.02f);
}

TEST_F(ContactsTest, DestroyInsideACallbackStopsFurtherEventsForThatObject) {
  struct Destroyer : Component {
    void OnCollisionEnter(const Collision& c) override { world().Destroy(c.gameObject); }
  };
  struct Counter : Component {
    int* events = nullptr;
    void OnCollisionEnter(const Collision&) override { ++*events; }
    void OnCollisionStay(const Collision&) override { ++*events; }
    void OnCollisionExit(const Collision&) override { ++*events; }
  };
  GameObject* ground = Ground();
  ground->AddComponent<Destroyer>();
  int events = 0;
  GameObject* a = Box("A", {-2, 0.6f, 0}, {1, 1, 1}, 1);
  a->AddComponent<Counter>()->events = &events;
  Steps(10);
  EXPECT_LE(events, 1);  // its own enter may come before the ground's; nothing after
  EXPECT_EQ(world.Find("A"), nullptr);
}

}  // namespace
}  // namespace engine::test
