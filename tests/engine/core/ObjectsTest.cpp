// Objects and components: lifecycle order, activation, deferred destroy,
// find, copies with remapped references, the object pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

std::vector<std::string>* gEvents = nullptr;

struct Recorder : Component {
  std::string tag = "r";
  Recorder* buddy = nullptr;
  GameObject* target = nullptr;
  void Log(const char* what) {
    if (gEvents) gEvents->push_back(tag + ":" + what);
  }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
  static void Describe(FieldTable<Recorder>& t) {
    t.Field("tag", &Recorder::tag).Field("buddy", &Recorder::buddy).Field("target", &Recorder::target);
  }
};
TW_REGISTER_COMPONENT(Recorder)

// Destroys a chosen object from inside its Update.
struct Destroyer : Component {
  GameObject* victim = nullptr;
  int updates = 0;
  void Update() override {
    ++updates;
    if (victim) world().Destroy(victim);
    victim = nullptr;
  }
};
TW_REGISTER_COMPONENT(Destroyer)

// A singleton that lets only its first instance live.
struct Singleton : Component {
  static Singleton* instance;
  void Awake() override {
    if (instance && instance != this) {
      world().Destroy(&gameObject());
      return;
    }
    instance = this;
  }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
};
Singleton* Singleton::instance = nullptr;
TW_REGISTER_COMPONENT(Singleton)

class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { gEvents = &events; }
  void TearDown() override { gEvents = nullptr; }
  std::vector<std::string> events;
  World world;
};

TEST_F(ObjectsTest, LifecycleRunsInTheFixedOrder) {
  GameObject* o = world.CreateObject("A");
  o->AddComponent<Recorder>();
  EXPECT_EQ(events, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  events.clear();
  world.Frame(1.f / 60);  // exactly one fixed step
  EXPECT_EQ(events, (std::vector<std::string>{"r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
  events.clear();
  world.Destroy(o);
  EXPECT_TRUE(events.empty()) << "destroy is deferred";
  world.FlushDestroyed();
  EXPECT_EQ(events, (std::vector<std::string>{"r:OnDisable", "r:OnDestroy"}));
}

// Hears the world close, and every object it frees.
struct ClosingProbe : System {
  void OnWorldClosing(World&) override { gEvents->push_back("closing"); }
  void OnObjectDestroyed(GameObject& o) override { gEvents->push_back("freed:" + o.Name()); }
};

TEST_F(ObjectsTest, AClosingWorldTellsItsSystemsFirstAndStillDestroysEveryComponent) {
  auto w = std::make_unique<World>();
  w->AddSystem(std::make_unique<ClosingProbe>());
  w->CreateObject("A")->AddComponent<Recorder>()->tag = "started";
  w->Frame(1.f / 60);
  // Woken but never started (disabled): it waits in the world's start list.
  GameObject* b = w->CreateObject("B");
  auto* waiting = b->AddComponent<Recorder>();
  waiting->tag = "waiting";
  waiting->SetEnabled(false);
  // A child made while the world goes is freed too.
  struct Spawner : Component {
    void OnDestroy() override { world().CreateObject("late", &gameObject())->AddComponent<Recorder>(); }
  };
  w->CreateObject("C")->AddComponent<Spawner>();
  events.clear();
  w.reset();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "closing");
  for (const char* e : {"started:OnDisable", "started:OnDestroy", "waiting:OnDestroy", "freed:A", "freed:B",
                        "freed:C", "freed:late"})
    EXPECT_EQ(std::count(events.begin(), events.end(), e), 1) << e;
  EXPECT_EQ(std::count(events.begin(), events.end(), "waiting:OnDisable"), 0) << "it was disabled already";
}

TEST_F(ObjectsTest, InactiveObjectsWakeOnFirstActivationAndStopOnDeactivation) {
  GameObject* parent = world.CreateObject("P");
  parent->SetActive(false);
  GameObject* child = world.CreateObject("C", parent);
  child->AddComponent<Recorder>();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(child->ActiveInHierarchy());
  world.Frame(1.f / 60);
  EXPECT_TRUE(events.empty()) << "no hooks while the parent is inactive";
  parent->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  events.clear();
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"r:OnDisable", "r:OnEnable"})) << "Awake runs once";
}

// ActiveInHierarchy is kept between changes; every change of a flag or a
// parent shows at once, down the tree, also to the hooks it runs.
TEST_F(ObjectsTest, ActiveInHierarchyFollowsEveryFlagAndParentChangeAtOnce) {
  static std::vector<bool> seen;  // hooks run inside AddComponent already
  seen.clear();
  struct SeesItself : Component {
    void OnEnable() override { seen.push_back(gameObject().ActiveInHierarchy()); }
    void OnDisable() override { seen.push_back(gameObject().ActiveInHierarchy()); }
  };
  GameObject* root = world.CreateObject("Root");
  GameObject* mid = world.CreateObject("Mid", root);
  GameObject* leaf = world.CreateObject("Leaf", mid);
  GameObject* other = world.CreateObject("Other");
  leaf->AddComponent<SeesItself>();
  auto states = [&] {
    return std::vector<bool>{root->ActiveInHierarchy(), mid->ActiveInHierarchy(), leaf->ActiveInHierarchy()};
  };
  using V = std::vector<bool>;
  EXPECT_EQ(states(), (V{true, true, true}));
  root->SetActive(false);
  EXPECT_EQ(states(), (V{false, false, false}));
  mid->SetActive(false);
  root->SetActive(true);
  EXPECT_EQ(states(), (V{true, false, false}));
  leaf->transform().SetParent(&other->transform());  // out from under the inactive one
  EXPECT_EQ(states(), (V{true, false, true}));
  other->SetActive(false);
  EXPECT_FALSE(leaf->ActiveInHierarchy());
  leaf->transform().SetParent(&root->transform());
  EXPECT_TRUE(leaf->ActiveInHierarchy());
  // The hooks saw the state they were called for: on (added), off, on, off, on.
  EXPECT_EQ(seen, (V{true, false, true, false, true}));
  GameObject* copy = world.Instantiate(*mid);  // inactive like its original
  EXPECT_FALSE(copy->ActiveInHierarchy());
  copy->SetActive(true);
  EXPECT_TRUE(copy->ActiveInHierarchy());
}

TEST_F(ObjectsTest, DisabledComponentGetsNoFrameHooksAndStartWaits) {
  GameObject* o = world.CreateObject("A");
  auto* r = o->AddComponent<Recorder>();
  r->SetEnabled(false);
  events.clear();
  world.Frame(1.f / 60);
  EXPECT_TRUE(events.empty());
  r->SetEnabled(true);
  world.Frame(1.f / 60);
  EXPECT_EQ(events,
            (std::vector<std::string>{"r:OnEnable", "r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
}

// Components waiting to start are looked at again only after a change, so
// each way a waiting one can become due must still start it at the next
// step, after frames in which nothing changed: a parent activated, a move
// out from under an inactive parent, an enable from inside another's
// Update, and a component added by another's Start.
TEST_F(ObjectsTest, WaitingComponentsStartAfterEveryKindOfChange) {
  struct Enabler : Component {
    Component* target = nullptr;
    void Update() override {
      if (target) target->SetEnabled(true);
      target = nullptr;
    }
  };
  struct Adder : Component {
    void Start() override { gameObject().AddComponent<Recorder>()->tag = "added"; }
  };
  GameObject* closed = world.CreateObject("Closed");
  closed->SetActive(false);
  GameObject* a = world.CreateObject("A", closed);
  a->AddComponent<Recorder>()->tag = "a";
  GameObject* b = world.CreateObject("B", closed);
  b->AddComponent<Recorder>()->tag = "b";
  GameObject* c = world.CreateObject("C");
  auto* rc = c->AddComponent<Recorder>();
  rc->tag = "c";
  rc->SetEnabled(false);
  GameObject* d = world.CreateObject("D", closed);
  d->AddComponent<Adder>();
  auto* enabler = world.CreateObject("E")->AddComponent<Enabler>();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.f / 60);
  };
  auto started = [&](const std::string& tag) {
    return std::find(events.begin(), events.end(), tag + ":Start") != events.end();
  };
  frames(5);
  EXPECT_FALSE(started("a") || started("b") || started("c") || started("added"));

  b->transform().SetParent(nullptr);  // out from under the inactive parent
  frames(3);
  EXPECT_TRUE(started("b"));
  EXPECT_FALSE(started("a") || started("c"));

  enabler->target = rc;  // enabled from inside Update
  frames(3);
  EXPECT_TRUE(started("c"));
  EXPECT_FALSE(started("a"));

  closed->SetActive(true);
  frames(1);
  EXPECT_TRUE(started("a"));
  frames(1);
  EXPECT_TRUE(started("added")) << "a component added by a Start starts at the next step";
}

// The per-step hooks run in the order the components were made, also for a
// component that starts long after components made later than it (a panel
// opened mid-run), and a component whose hooks are the empty defaults does
// not disturb that order when it drops out of the walk.
TEST_F(ObjectsTest, StepHooksRunInCreationOrderWhateverOrderTheyStarted) {
  struct Idle : Component {};  // every step hook is the empty default
  GameObject* closed = world.CreateObject("Closed");
  closed->SetActive(false);
  closed->AddComponent<Recorder>()->tag = "first";
  world.CreateObject("Idle")->AddComponent<Idle>();
  world.CreateObject("B")->AddComponent<Recorder>()->tag = "second";
  world.CreateObject("C")->AddComponent<Recorder>()->tag = "third";
  for (int i = 0; i < 3; ++i) world.Frame(1.f / 60);
  closed->SetActive(true);
  world.Frame(1.f / 60);
  events.clear();
  world.Frame(1.f / 60);
  EXPECT_EQ(events, (std::vector<std::string>{"first:FixedUpdate", "second:FixedUpdate", "third:FixedUpdate",
                                              "first:Update", "second:Update", "third:Update",
                                              "first:LateUpdate", "second:LateUpdate", "third:LateUpdate"}));
}

TEST_F(ObjectsTest, DestroyInsideUpdateIsDeferredToTheEndOfThePhase) {
  GameObject* a = world.CreateObject("A");
  GameObject* b = world.CreateObject("B");
  auto* d = a->AddComponent<Destroyer>();
  auto* r = b->AddComponent<Recorder>();
  Ref<Recorder> ref = r;
  d->victim = b;
  events.clear();
  world.Frame(1.f / 60);
  // B was marked during A's Update: it got no Update of its own, its hooks
  // stopped at once, and it was freed at the end of the frame.
  EXPECT_EQ(events, (std::vector<std::string>{"r:Start", "r:FixedUpdate", "r:OnDisable", "r:OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.Find("B"), nullptr);
  EXPECT_EQ(world.Roots().size(), 1u);
}

TEST_F(ObjectsTest, DestroyingAChildThenItsParentFreesOnce) {
  GameObject* p = world.CreateObject("P");
  GameObject* c = world.CreateObject("C", p);
  c->AddComponent<Recorder>()->tag = "c";
  p->AddComponent<Recorder>()->tag = "p";
  events.clear();
  world.Destroy(c);
  world.Destroy(p);
  world.Destroy(p);
  world.FlushDestroyed();
  EXPECT_EQ(events, (std::vector<std::string>{"p:OnDisable", "c:OnDisable", "p:OnDestroy", "c:OnDestroy"}));
  EXPECT_TRUE(world.Roots().empty());
}

TEST_F(ObjectsTest, LaterDuplicateOfASingletonDestroysItself) {
  GameObject* first = world.CreateObject("S1");
  first->AddComponent<Singleton>();
  GameObject* second = world.CreateObject("S2");
  second->AddComponent<Singleton>();
  world.Frame(1.f / 60);
  EXPECT_EQ(Singleton::instance, first->GetComponent<Singleton>());
  EXPECT_EQ(world.Find("S2"), nullptr);
  world.Destroy(first);
  world.FlushDestroyed();
  EXPECT_EQ(Singleton::instance, nullptr);
}

TEST_F(ObjectsTest, FindByNamePathAndType) {
  GameObject* root = world.CreateObject("Root");
  GameObject* body = world.CreateObject("Body", root);
  GameObject* arm = world.CreateObject("Arm", body);
  arm->AddComponent<Recorder>();
  EXPECT_EQ(world.Find("Arm"), arm);
  EXPECT_EQ(world.Find("Root/Body/Arm"), arm);
  EXPECT_EQ(root->Find("Body/Arm"), arm);
  EXPECT_EQ(root->Find("Body/Leg"), nullptr);
  EXPECT_EQ(world.FindObjectOfType<Recorder>(), arm->GetComponent<Recorder>());
  body->SetActive(false);
  EXPECT_EQ(world.Find("Arm"), nullptr) << "inactive objects are not found";
  EXPECT_EQ(world.FindObjectOfType<Recorder>(), nullptr);
  EXPECT_NE(world.FindObjectOfType<Recorder>(true), nullptr);
  EXPECT_EQ(arm->Path(), "Root/Body/Arm");
}

TEST_F(ObjectsTest, TransformHierarchyWorldAndLocalValues) {
  GameObject* p = world.CreateObject("P");
  GameObject* c = world.CreateObject("C", p);
  p->transform().SetLocalPosition({10, 0, 0});
  p->transform().SetLocalRotation(Quat::Euler(0, 0, 90));
  p->transform().SetLocalScale({2, 2, 1});
  c->transform().SetLocalPosition({1, 0, 0});
  Vec3 w = c->transform().Position();
  EXPECT_NEAR(w.x, 10, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  c->transform().SetPosition({7, 3, 0});
  Vec3 back = p->transform().TransformPoint(c->transform().LocalPosition());
  EXPECT_NEAR(back.x, 7, 1e-4);
  EXPECT_NEAR(back.y, 3, 1e-4);
  // Reparenting keeps the world pose.
  c->transform().SetParent(nullptr);
  EXPECT_NEAR(c->transform().Position().x, 7, 1e-4);
  EXPECT_NEAR(c->transform().Rotation().AngleZ(), 90, 1e-3);
  EXPECT_NEAR(c->transform().LossyScale().x, 2, 1e-4);
}

TEST_F(ObjectsTest, EulerAnglesRoundTrip) {
  for (Vec3 e : {Vec3{0, 0, 30}, Vec3{10, 20, 30}, Vec3{0, 0, 270}, Vec3{45, 0, 0}, Vec3{0, 135, 0}}) {
    Vec3 back = Quat::Euler(e).EulerAngles();
    Quat q1 = Quat::Euler(e), q2 = Quat::Euler(back);
    float dot = std::fabs(q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w);
    EXPECT_NEAR(dot, 1.f, 1e-5) << e.x << "," << e.y << "," << e.z;
  }
  EXPECT_NEAR(Quat::Euler(0, 0, 30).AngleZ(), 30, 1e-4);
}

TEST_F(ObjectsTest, InstantiateCopiesFieldsAndRemapsInnerReferences) {
  GameObject* t = world.CreateTemplateObject("Tmpl");
  GameObject* inner = world.CreateObject("Inner", t);
  GameObject* outside = world.CreateObject("Outside");
  auto* a = t->AddComponent<Recorder>();
  auto* b = inner->AddComponent<Recorder>();
  a->tag = "a";
  b->tag = "b";
  a->buddy = b;
  a->target = outside;
  EXPECT_TRUE(events.empty()) << "templates never wake";
  GameObject* copy = world.Instantiate(*t);
  ASSERT_NE(copy, nullptr);
  auto* ca = copy->GetComponent<Recorder>();
  auto* cb = copy->Find("Inner")->GetComponent<Recorder>();
  EXPECT_EQ(ca->tag, "a");
  EXPECT_EQ(ca->buddy, cb) << "a reference inside the tree points into the copy";
  EXPECT_EQ(ca->target, outside) << "a reference outside the tree is kept";
  // Both copies were awakened after all fields were set.
  EXPECT_EQ(events, (std::vector<std::string>{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"}));
}

TEST_F(ObjectsTest, PoolSpawnsRecyclesAndReuses) {
  GameObject* t = world.CreateTemplateObject("Coin");
  t->AddComponent<Recorder>()->tag = "coin";
  GameObject* parent = world.CreateObject("Parent");
  ObjectPool pool(world);
  GameObject* a = pool.Spawn(*t, {1, 2, 0}, parent);
  GameObject* b = pool.Spawn(*t, {3, 4, 0}, parent);
  EXPECT_EQ(a->transform().Parent(), &parent->transform());
  EXPECT_NEAR(b->transform().Position().x, 3, 1e-6);
  EXPECT_EQ(pool.CountSpawned(*t), 2u);
  pool.Recycle(a);
  EXPECT_FALSE(a->ActiveInHierarchy());
  events.clear();
  GameObject* c = pool.Spawn(*t, {5, 5, 0}, parent);
  EXPECT_EQ(c, a) << "a recycled copy is reused";
  EXPECT_EQ(events, (std::vector<std::string>{"coin:OnEnable"}));
  pool.RecycleAll(*t);
  EXPECT_EQ(pool.CountSpawned(*t), 0u);
  EXPECT_EQ(pool.CountPooled(*t), 2u);
  GameObject* stranger = world.CreateObject("Stranger");
  pool.Recycle(stranger);  // refused with a warning
  EXPECT_TRUE(stranger->ActiveSelf());
}

}  // namespace
