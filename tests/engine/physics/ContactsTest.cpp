// Contact and trigger events: order, data, both sides, removal rule.
#include <cmath>
#include <cstring>
#include <string>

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

// Bodies asleep on each other: Bullet leaves their contacts as they were, so
// the pair must live on untouched (no stay, no end) and carry on when woken.
TEST_F(ContactsTest, AStackAsleepKeepsItsPairWithoutEventsAndCarriesOnWhenWoken) {
  Ground();
  GameObject* lower = Box("Lower", {0, 0.5f, 0}, {1, 1, 1}, 1);
  GameObject* upper = Box("Upper", {0, 1.5f, 0}, {1, 1, 1}, 1);
  auto* log = upper->AddComponent<Recorder>();
  auto* lowerLog = lower->AddComponent<Recorder>();
  Steps(240);
  ASSERT_TRUE(Body(upper)->IsSleeping());
  ASSERT_TRUE(Body(lower)->IsSleeping());
  EXPECT_EQ(log->Count("enter:Lower"), 1);
  const int stays = log->Count("stay:Lower");
  Steps(60);
  EXPECT_EQ(log->Count("stay:Lower"), stays);
  EXPECT_EQ(log->Count("exit"), 0);
  EXPECT_EQ(physics->GetStats().touchingPairs, 2);

  Body(upper)->WakeUp();
  Steps(3);
  EXPECT_EQ(log->Count("stay:Lower"), stays + 3);
  EXPECT_EQ(log->Count("enter:Lower"), 1);
  EXPECT_EQ(log->Count("exit"), 0);

  // Asleep again, then the lower box loses its collider: one end each side.
  Steps(240);
  ASSERT_TRUE(Body(upper)->IsSleeping());
  lower->GetComponent<Collider>()->SetEnabled(false);
  Steps(2);
  EXPECT_EQ(log->Count("exit:Lower"), 1);
  EXPECT_EQ(lowerLog->Count("exit:Upper"), 1);
}

// The first side's callback disables its own collider: the other side still
// hears the contact it was part of, and then its end.
TEST_F(ContactsTest, ACallbackDisablingItsOwnColliderLeavesTheOtherSideItsEvents) {
  struct DisableOnEnter : Component {
    void OnCollisionEnter(const Collision&) override {
      gameObject().GetComponent<Collider>()->SetEnabled(false);
    }
  };
  GameObject* ground = Ground();  // made first: its side is delivered first
  ground->AddComponent<DisableOnEnter>();
  GameObject* box = Box("Box", {0, 1.5f, 0}, {1, 1, 1}, 1);
  auto* log = box->AddComponent<Recorder>();
  for (int i = 0; i < 120 && log->Count("enter") == 0; ++i) Steps(1);
  ASSERT_EQ(log->Count("enter:Ground"), 1);
  ASSERT_EQ(log->enters.size(), 1u);
  EXPECT_GE(log->enters[0].ContactCount(), 1);
  EXPECT_GT(log->enters[0].relativeVelocity.y, 4.f);  // the ground came up at the falling box
  EXPECT_EQ(log->enters[0].contacts[0].otherCollider, ground->GetComponent<Collider>());
  Steps(2);
  EXPECT_EQ(log->Count("exit:Ground"), 1);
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

// Two worlds built alike run alike: the same poses to the bit and the same
// events in the same order (nothing may hang on addresses or hash order).
TEST(PhysicsDeterminismTest, TwoWorldsBuiltAlikeStepAlike) {
  struct EventLog : Component {
    std::string* out = nullptr;
    void OnCollisionEnter(const Collision& c) override { *out += "+" + c.gameObject->Name(); }
    void OnCollisionExit(const Collision& c) override { *out += "-" + c.gameObject->Name(); }
  };
  auto run = [](std::string& events) {
    World w;
    PhysicsSettings settings;
    settings.layersPath = "";
    PhysicsWorld* p = w.AddSystem(std::make_unique<PhysicsWorld>(w, settings));
    GameObject* ground = w.CreateObject("Ground");
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 1});
    ground->transform().SetPosition({0, -0.5f, 0});
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 40; ++i) {
      GameObject* o = w.CreateObject("B" + std::to_string(i));
      o->transform().SetPosition({-3.f + 0.37f * (i % 16), 0.5f + 0.9f * (i / 16) + 0.05f * (i % 3), 0});
      if (i % 4 == 0)
        o->AddComponent<SphereCollider>()->SetRadius(0.3f);
      else
        o->AddComponent<BoxCollider>()->SetSize({0.5f, 0.4f, 1});
      o->AddComponent<RigidBody>()->SetMass(1 + i % 3);
      o->AddComponent<EventLog>()->out = &events;
      bodies.push_back(o);
    }
    for (int i = 1; i < 6; ++i) {  // a chain of hinges through the pile
      auto* h = bodies[i]->AddComponent<HingeJoint>();
      h->connectedBody = bodies[i - 1]->GetComponent<RigidBody>();
      h->SetUseSpring(true);
      h->SetSpring({60, 2, 10});
    }
    bodies[0]->GetComponent<RigidBody>()->AddForce({30, 40, 0}, ForceMode::Impulse);
    for (int i = 0; i < 300; ++i) {
      p->FixedStep(w, kStep);
      w.FlushDestroyed();
    }
    std::vector<float> poses;
    for (GameObject* o : bodies) {
      const Vec3 q = o->transform().Position();
      poses.insert(poses.end(), {q.x, q.y, o->transform().Rotation().z, o->transform().Rotation().w});
    }
    return poses;
  };
  std::string eventsA, eventsB;
  const std::vector<float> a = run(eventsA);
  const std::vector<float> b = run(eventsB);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  EXPECT_EQ(eventsA, eventsB);
  EXPECT_GT(eventsA.size(), 100u);  // the pile did collide
}

}  // namespace
}  // namespace engine::test
