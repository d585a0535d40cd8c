// Overlap and ray queries, layers and the collision matrix, debug lines.
#include <algorithm>
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

using Names = std::vector<std::string>;

// Sorted, so a test does not depend on the order in which a query finds colliders. Duplicates stay
// in, so a collider reported twice makes the comparison fail.
Names NamesOf(const std::vector<Collider*>& v) {
  Names out;
  for (Collider* x : v) out.push_back(x->gameObject().Name());
  std::sort(out.begin(), out.end());
  return out;
}

// None of the tests on this fixture runs a step, so queries have to find objects that were only
// just created.
class QueriesTest : public PhysicsFixture {
 protected:
  // Lays four shapes along x with gaps of 2 m: A covers -0.5 to 0.5, B 2.5 to 3.5, C 5.5 to 6.5
  // and Zone 8.5 to 9.5. The distances in the tests follow from these edges. B and Zone share
  // layer 3, so a mask alone cannot tell them apart.
  void SetUp() override {
    physics->SetGravity({0, 0, 0});
    a = Box("A", {0, 0, 0}, {1, 1, 1}, 0, 0);
    b = Box("B", {3, 0, 0}, {1, 1, 1}, 1, 3);
    c = Ball("C", {6, 0, 0}, 0.5f, 0, 8);
    zone = Box("Zone", {9, 0, 0}, {1, 1, 1}, 0, 3);
    zone->GetComponent<Collider>()->SetTrigger(true);
  }
  GameObject *a = nullptr, *b = nullptr, *c = nullptr, *zone = nullptr;
};

TEST_F(QueriesTest, OverlapSphereRespectsLayersAndTriggers) {
  struct Case {
    Vec3 center;
    float radius;
    std::uint32_t mask;
    bool triggers;
    Names expected;
  };
  // At x = 1.5 the faces of A (0.5) and B (2.5) are both 1 m away, and at x = 4.5 so are B (3.5)
  // and C (5.5). A radius just above 1 therefore touches two shapes, and the mask alone decides
  // which are returned.
  const Case cases[] = {
      {{0, 0, 0}, 0.1f, layers::kAll, true, {"A"}},
      {{1.5f, 0, 0}, 1.01f, layers::kAll, true, {"A", "B"}},  // reaches both faces
      {{1.5f, 0, 0}, 0.9f, layers::kAll, true, {}},           // 0.1 m short of each
      {{1.5f, 0, 0}, 1.01f, layers::Bit(3), true, {"B"}},
      {{4.5f, 0, 0}, 1.2f, layers::Bit(3) | layers::Bit(8), true, {"B", "C"}},
      {{4.5f, 0, 0}, 1.2f, layers::Bit(8), true, {"C"}},
      {{9, 0, 0}, 0.2f, layers::kAll, true, {"Zone"}},
      {{9, 0, 0}, 0.2f, layers::kAll, false, {}},
      {{6, 0, -40}, 0.1f, layers::kAll, true, {"C"}},  // the centre is taken in the plane
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.center.x << " r " << k.radius << " mask " << k.mask);
    EXPECT_EQ(NamesOf(physics->OverlapSphere(k.center, k.radius, k.mask, k.triggers)), k.expected);
    // The yes-or-no query must agree with the list: true exactly when some collider is expected.
    EXPECT_EQ(physics->CheckSphere(k.center, k.radius, k.mask, k.triggers), !k.expected.empty());
  }
}

TEST_F(QueriesTest, CheckSphereAsksTheFilterAboutTouchingCollidersOnlyAndStopsAtTheFirstItTakes) {
  std::vector<std::string> asked;
  // Builds a filter that notes each collider it is asked about and accepts one name. The name is
  // captured by value because the parameter is gone once `only` returns; `asked` is shared by
  // reference.
  auto only = [&](const std::string& name) {
    return [&asked, name](const Collider& c) {
      asked.push_back(c.gameObject().Name());
      return c.gameObject().Name() == name;
    };
  };
  // A and B touch the sphere, C is 0.5 m beyond its reach.
  EXPECT_TRUE(physics->CheckSphere({1.5f, 0, 0}, 1.01f, layers::kAll, true, only("B")));
  // A is not checked here: it may or may not be asked before B, as the order of the candidates is
  // not fixed.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "B"), 1);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "C"), 0);
  asked.clear();
  // C is out of reach, so the filter turns down everything it is offered and the search has to go
  // through all touching colliders before it answers false.
  EXPECT_FALSE(physics->CheckSphere({1.5f, 0, 0}, 1.01f, layers::kAll, true, only("C")));
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (Names{"A", "B"}));
  asked.clear();
  // Taking anything: the first touching collider ends the test.
  EXPECT_TRUE(physics->CheckSphere({1.5f, 0, 0}, 1.01f, layers::kAll, true, [&](const Collider& c) {
    asked.push_back(c.gameObject().Name());
    return true;
  }));
  EXPECT_EQ(asked.size(), 1u);
  // The mask and the trigger switch rule colliders out before the filter sees them.
  asked.clear();
  EXPECT_FALSE(physics->CheckSphere({1.5f, 0, 0}, 1.01f, layers::Bit(8), true, only("B")));
  EXPECT_FALSE(physics->CheckSphere({9, 0, 0}, 0.2f, layers::kAll, false, only("Zone")));
  // Neither call may reach the filter: A and B are not on layer 8, and Zone is a trigger while
  // triggers are switched off.
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(Physics::CheckSphere({9, 0, 0}, 0.2f, layers::kAll, true, only("Zone")));
  // The centre is inside A, so a radius that is not a number must give false even where a tiny one
  // would hit.
  EXPECT_FALSE(physics->CheckSphere({0, 0, 0}, std::nanf(""), layers::kAll));
}

TEST_F(QueriesTest, RaysRespectLayersTriggersAndReportTheFirstHit) {
  RaycastHit hit;
  // From x = -5 to A's near face at -0.5 is 4.5 m. The normal points back towards the start of the
  // ray, and A has no RigidBody to report.
  ASSERT_TRUE(physics->Raycast({-5, 0, 0}, {1, 0, 0}, 100, hit));
  EXPECT_EQ(hit.collider->gameObject().Name(), "A");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, -0.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.f, 1e-3f);
  EXPECT_EQ(hit.rigidbody, nullptr);

  // The direction need not have unit length. The mask lets the ray pass through A on layer 0 and
  // reach B behind it.
  ASSERT_TRUE(physics->Raycast({-5, 0, 0}, {2, 0, 0}, 100, hit, layers::Bit(3)));
  EXPECT_EQ(hit.collider->gameObject().Name(), "B");
  EXPECT_EQ(hit.rigidbody, b->GetComponent<RigidBody>());
  EXPECT_EQ(hit.transform, &b->transform());

  // A's face is 4.5 m away, so a reach of 4 ends before it.
  EXPECT_FALSE(physics->Raycast({-5, 0, 0}, {1, 0, 0}, 4, hit));                           // too short
  // A collider that contains the start of the ray is not a hit, and nothing stands to the left of
  // A.
  EXPECT_FALSE(physics->Raycast({0, 0, 0}, {-1, 0, 0}, 100, hit));                         // starts inside A
  EXPECT_FALSE(physics->Raycast({7.5f, 0, 0}, {1, 0, 0}, 100, hit, layers::kAll, false));  // trigger skipped
  ASSERT_TRUE(physics->Raycast({7.5f, 0, 0}, {1, 0, 0}, 100, hit, layers::kAll, true));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Zone");

  // Layer 2 is left out unless asked for.
  a->SetLayer(2);
  // With A on layer 2 the default mask passes over it, and B becomes the first hit. The name is
  // read only after a hit, because `hit` may still hold an earlier result.
  EXPECT_EQ(physics->Raycast({-5, 0, 0}, {1, 0, 0}, 100, hit) ? hit.collider->gameObject().Name() : "", "B");

  // kAll names every layer, so A on layer 2 counts again and the trigger Zone is found too. Hits
  // come sorted by distance, nearest first.
  std::vector<RaycastHit> all = physics->RaycastAll({-5, 0, 0}, {1, 0, 0}, 100, layers::kAll);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].collider->gameObject().Name(), "A");
  EXPECT_EQ(all[3].collider->gameObject().Name(), "Zone");
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].distance, all[i].distance);
}

// Queries between two physics steps answer from where game code has just put
// static colliders, however it moved them, also right after another query
// (a new parent that has been moved as often as the old one included).
TEST_F(QueriesTest, AQueryRightAfterAnotherSeesEveryMoveMadeBetweenThem) {
  GameObject* holder = world.CreateObject("Holder");
  holder->transform().SetPosition({0, 10, 0});
  GameObject* child = Box("Child", {0, 10, 0}, {1, 1, 1}, 0, 5);
  // Keeps the child where it is in the world. Holder stands at the same point, so the child's
  // local offset becomes zero, and the places expected below rely on that.
  child->transform().SetParent(&holder->transform());
  GameObject* other = world.CreateObject("Other");
  other->transform().SetPosition({0, -10, 0});
  struct Case {
    const char* what;
    std::function<void()> move;
    GameObject* object;
    Vec3 to;
  };
  auto moveOwn = [&] { a->transform().SetPosition({0, 30, 0}); };
  auto moveParent = [&] { holder->transform().SetPosition({5, 10, 0}); };
  // With false the local offset is kept instead of the world position, so the child jumps to Other
  // at (0, -10, 0).
  auto reparent = [&] { child->transform().SetParent(&other->transform(), false); };
  // The order matters: the third case starts from (5, 10, 0), where the second one left the child.
  const Case cases[] = {
      {"a static collider's own transform", moveOwn, a, {0, 30, 0}},
      {"its parent", moveParent, child, {5, 10, 0}},
      {"a new parent", reparent, child, {0, -10, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::uint32_t mask = layers::Bit(k.object->Layer());
    const Vec3 from = k.object->transform().Position();
    // This query comes before the move on purpose: it makes the physics side take in the old
    // place, so the checks below pass only if the next query notices the change.
    ASSERT_TRUE(physics->CheckSphere(from, 0.1f, mask));
    k.move();
    EXPECT_FALSE(physics->CheckSphere(from, 0.1f, mask));
    EXPECT_TRUE(physics->CheckSphere(k.to, 0.1f, mask));
    RaycastHit hit;
    // Starts 5 m below the new place and reaches 5 m beyond it, so the ray begins outside the 1 m
    // box and crosses it.
    ASSERT_TRUE(physics->Raycast(k.to - Vec3{0, 5, 0}, {0, 1, 0}, 10, hit, mask));
    EXPECT_EQ(&hit.collider->gameObject(), k.object);
  }
}

TEST_F(QueriesTest, ARayAlongZFromACameraPicksWhatIsUnderTheScreenPoint) {
  RaycastHit hit;
  // Along z the ray has no length in the plane, so what counts is whether its x and y lie within a
  // shape. This point is about 0.22 from C's centre, inside the radius of 0.5.
  ASSERT_TRUE(Physics::Raycast(Ray{{6.2f, 0.1f, -10}, {0, 0, 1}}, hit, 500, layers::Bit(8)));
  EXPECT_EQ(hit.collider->gameObject().Name(), "C");
  EXPECT_FALSE(Physics::Raycast(Ray{{4.5f, 0, -10}, {0, 0, 1}}, hit, 500));  // between the shapes
}

TEST_F(QueriesTest, CompoundChildrenAnswerWithTheirOwnColliderAndLayer) {
  // The parent has the RigidBody but no collider of its own; the shapes sit on its children at x =
  // -1 and x = 1.
  GameObject* body = world.CreateObject("Body");
  body->transform().SetPosition({0, 5, 0});
  body->AddComponent<RigidBody>();
  GameObject* left = world.CreateObject("Left", body);
  left->transform().SetLocalPosition({-1, 0, 0});
  left->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 1});
  GameObject* right = world.CreateObject("Right", body);
  right->SetLayer(8);
  right->transform().SetLocalPosition({1, 0, 0});
  right->AddComponent<SphereCollider>()->SetRadius(0.25f);
  EXPECT_EQ(NamesOf(physics->OverlapSphere({1, 5, 0}, 0.1f)), Names{"Right"});
  // The sphere reaches both children, and the mask takes out Right.
  EXPECT_EQ(NamesOf(physics->OverlapSphere({0, 5, 0}, 1.f, ~layers::Bit(8))), Names{"Left"});
  // The body's own object is on layer 0: a mask of layer 8 still finds its child there, and only there.
  EXPECT_TRUE(physics->CheckSphere({0.5f, 5, 0}, 0.6f, layers::Bit(8)));
  EXPECT_FALSE(physics->CheckSphere({-1, 5, 0}, 0.1f, layers::Bit(8)));
  RaycastHit hit;
  ASSERT_TRUE(physics->Raycast({5, 5, 0}, {-1, 0, 0}, 100, hit));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Right");
  // The collider is the child's, while the body is the one on the parent.
  EXPECT_EQ(hit.rigidbody, body->GetComponent<RigidBody>());
  // A masked child must not block the ray: it goes on through Right to Left, and in the next query
  // through Left to Right.
  ASSERT_TRUE(physics->Raycast({5, 5, 0}, {-1, 0, 0}, 100, hit, ~layers::Bit(8)));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Left");
  ASSERT_TRUE(physics->Raycast({-5, 5, 0}, {1, 0, 0}, 100, hit, layers::Bit(8)));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Right");
}

// Keeps the normal gravity, as these tests judge collisions by what falls through and what comes
// to rest.
class LayersTest : public PhysicsFixture {};

TEST_F(LayersTest, TheMatrixDecidesWhatCollides) {
  physics->SetLayerCollision(3, 4, false);
  // The rule was set as (3, 4) and is read as (4, 3): a pair has no order.
  EXPECT_FALSE(physics->LayersCollide(4, 3));
  Box("Floor", {0, -0.5f, 0}, {40, 1, 1}, 0, 4);
  GameObject* ghost = Ball("Ghost", {0, 1, 0}, 0.25f, 1, 3);
  GameObject* solid = Ball("Solid", {2, 1, 0}, 0.25f, 1, 5);
  auto* ghostLog = ghost->AddComponent<Recorder>();
  Steps(60);
  EXPECT_LT(ghost->transform().Position().y, -1.f);
  EXPECT_TRUE(ghostLog->log.empty());
  // Solid on layer 5 is the control: it rests on the floor with its centre one radius above y = 0.
  EXPECT_NEAR(solid->transform().Position().y, 0.25f, 0.02f);
  // Layer 31 is the sign bit of Bullet's filter: it must work like any other.
  physics->SetLayerCollision(31, 4, false);
  GameObject* high = Ball("High", {4, 1, 0}, 0.25f, 1, 31);
  Steps(60);
  EXPECT_LT(high->transform().Position().y, -1.f);
}

TEST_F(LayersTest, MovingToAnIgnoredLayerEndsTheContact) {
  physics->SetLayerCollision(6, 0, false);
  Ground();
  GameObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
  auto* log = box->AddComponent<Recorder>();
  Steps(5);
  // Without a contact to begin with, the exit counted below would prove nothing.
  ASSERT_EQ(log->Count("enter"), 1);
  box->SetLayer(6);  // as a broken part is moved to its own layer
  Steps(30);
  EXPECT_EQ(log->Count("exit"), 1);
  EXPECT_LT(box->transform().Position().y, -0.5f);  // falls through the ground
}

TEST(PhysicsContentTest, LayerTableLoadsFromContent) {
  World world;
  // Created before the physics system so that errors logged while the table loads are caught.
  LogCapture capture;
  auto* physics = world.AddSystem(std::make_unique<PhysicsWorld>(world));
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);
  const PhysicsLayers& l = physics->Layers();
  EXPECT_EQ(l.FromName("UI"), 5);
  EXPECT_EQ(l.Name(8), "StickMan");
  EXPECT_FALSE(l.Collide(8, 8));  // figure parts never hit each other
  EXPECT_TRUE(l.Collide(8, 0));
  EXPECT_FALSE(l.Collide(5, 0));
  EXPECT_EQ(layer_mask::NameToLayer("Vehicle"), 9);
  EXPECT_EQ(layer_mask::GetMask({"StickMan", "Vehicle"}), (1u << 8) | (1u << 9));
}

TEST(PhysicsContentTest, BadLayerEntriesAreReportedAndSkipped) {
  PhysicsLayers l;
  LogCapture capture;
  // The five errors are layer 40 (out of range), layer "x" (not a number), the unknown name
  // "Missing", the pair with one member, and the unknown key "extra". The Figure pair and [3, "*"]
  // are valid and must still take effect.
  const int errors = l.Load(Json::parse(R"({"layers": {"8": "Figure", "40": "Nope", "x": "Bad"},
                                           "ignore": [["Figure", "Figure"], ["Missing", 0], [1], [3, "*"]],
                                           "extra": 1})"),
                            "Data/Physics");
  EXPECT_EQ(errors, 5);
  EXPECT_TRUE(capture.Has(LogLevel::Error, "Data/Physics"));
  EXPECT_FALSE(l.Collide(8, 8));
  for (int i = 0; i < 32; ++i) EXPECT_FALSE(l.Collide(3, i));
  EXPECT_TRUE(l.Collide(0, 1));
}

TEST_F(LayersTest, DebugLinesOutlineShapesAndJoints) {
  physics->SetGravity({0, 0, 0});
  Box("Box", {1, 2, 0}, {2, 1, 1}, 0);
  GameObject* limb = Box("Limb", {5, 0, 0}, {0.2f, 1, 1}, 1);
  limb->AddComponent<HingeJoint>()->SetAnchor({0, 0.5f, 0});
  Steps(1);
  std::vector<DebugLine> lines;
  physics->CollectDebugLines(lines);
  // True if either end of some line lies within 1 mm of the point.
  auto has = [&](Vec3 p) {
    return std::any_of(lines.begin(), lines.end(), [&](const DebugLine& l) {
      return Vec3::Distance(l.a, p) < 1e-3f || Vec3::Distance(l.b, p) < 1e-3f;
    });
  };
  EXPECT_TRUE(has({0, 1.5f, 0}));  // box corners
  EXPECT_TRUE(has({2, 2.5f, 0}));
  // The limb's own corners are at x = 4.9 and 5.1, so a line end at x = 5 can only come from the
  // joint.
  EXPECT_TRUE(has({5, 0.5f, 0}));  // the hinge anchor
  // Four edges for each of the two boxes, and at least four lines for the joint.
  EXPECT_GE(lines.size(), 8u + 4u);
}

}  // namespace
}  // namespace engine::test
