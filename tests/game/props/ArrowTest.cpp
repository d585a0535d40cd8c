// Arrows, bow turrets and arrow zones: an arrow flies through triggers,
// sticks in and pushes what it hits, hurts body parts; a turret aims at the
// figure and never shoots more than it holds; a zone fires once per attempt
// and a reset lays a fresh volley.
#include <cmath>

#include "engine/physics/FixedJoint.h"
#include "game/props/Arrow.h"
#include "game/props/ArrowShotZone.h"
#include "game/props/BowTurret.h"
#include "game/props/PropPool.h"
#include "game/props/PropUtil.h"
#include "game/ragdoll/Ground.h"
#include "tests/game/props/PropsFixture.h"

namespace props_test {
namespace {

// Has to equal the "layer" in the arrow JSON below, so that the bow of a turret shares a layer
// with its arrows.
constexpr int kArrowLayer = 11;

// An arrow pointing along +x (it flies along its own -x axis, so it is
// turned 180 degrees), slower than the default so a frame is 1 m.
const char* kArrow = R"({
  "name": "Arrow", "layer": 11, "rotation": 180,
  "components": [
    {"type": "Arrow", "_speed": 60, "_damage": 0.5, "_Force": 0.05},
    {"type": "BoxCollider", "size": [0.8, 0.08, 1], "isTrigger": true},
    {"type": "RigidBody", "mass": 0.05, "isKinematic": true, "useGravity": false}
  ]
})";

// Turns gravity off so that arrows fly straight and hits can be placed by coordinates; a test that
// needs falling turns it on itself. The template is never shot, only copied.
class ArrowTest : public PropsWorld {
 protected:
  void SetUp() override {
    PropsWorld::SetUp();
    physics->SetGravity({0, 0, 0});
    arrowTemplate = Template(kArrow)->GetComponent<Arrow>();
  }
  // Returns an arrow that has been released but has not moved yet, so callers must step frames.
  // Turned by 180 degrees, it flies toward larger x.
  Arrow* Shoot(engine::Vec3 from) {
    Arrow* a = Make<Arrow>(&arrowTemplate->gameObject(), from);
    a->transform().SetEulerAngles({0, 0, 180});
    Frames(1);
    a->Shot();
    return a;
  }
  Arrow* arrowTemplate = nullptr;
};

TEST_F(ArrowTest, AnArrowPassesTriggersAndSticksInAndPushesWhatItHits) {
  // As a trigger this wall must let the arrow pass; if it stopped there, StuckTo would not be the
  // board behind it.
  Wall({3, 0, 0}, {0.5f, 4, 1})->GetComponent<engine::BoxCollider>()->SetTrigger(true);
  engine::RigidBody* target = Box({8, 0, 0}, {0.2f, 2, 1}, 2);  // thinner than a frame of flight
  Arrow* arrow = Shoot({0, 0, 0});
  Frames(20);
  EXPECT_FALSE(arrow->_isFlying);
  EXPECT_EQ(arrow->StuckTo(), target) << "it went through the trigger and stuck in the board";
  EXPECT_GT(target->Velocity().x, 0.5f) << "pushed along the flight";
  // The board is 0.2 wide, so its near face lies 0.1 before its centre. The distance is measured
  // from the board because the hit has set it moving.
  EXPECT_NEAR(arrow->transform().Position().x - target->transform().Position().x, -0.1f, 0.05f)
      << "it stopped at the board's face and travels with it";

  // Static ground holds it where it hit; a static wall that is not ground
  // lets it drop (gravity on for that).
  auto* ground = Wall({3, 5, 0}, {0.3f, 3, 1});
  ground->AddComponent<Ground>();
  Arrow* intoGround = Shoot({0, 5, 0});
  Wall({3, 10, 0}, {0.3f, 3, 1});
  Arrow* intoWall = Shoot({0, 10, 0});
  Frames(10);
  ASSERT_FALSE(intoGround->_isFlying);
  ASSERT_FALSE(intoWall->_isFlying);
  EXPECT_EQ(intoGround->gameObject().GetComponents<engine::FixedJoint>().size(), 1u);
  EXPECT_TRUE(intoWall->gameObject().GetComponents<engine::FixedJoint>().empty());
  // Gravity comes on after both arrows have stopped, so the drop is measured from where they hit.
  // Half a second of free fall is about 1.2 m, enough to pass below 9.5.
  physics->SetGravity({0, -9.81f, 0});
  Frames(30);
  EXPECT_NEAR(intoGround->transform().Position().y, 5, 0.05f);
  EXPECT_LT(intoWall->transform().Position().y, 9.5f);
}

TEST_F(ArrowTest, AnArrowHurtsTheBodyPartItHitsAndStaysInIt) {
  StickMan* figure = MakeFigure({10, 0, 0});
  ASSERT_NE(figure, nullptr);
  Frames(2);
  LaunchInPlace(figure);
  figure->MinDmg = 0;
  StickManPart* spine = figure->Part("spine2");
  ASSERT_NE(spine, nullptr);
  // The hooks keep a reference to this vector, so it has to outlive them; the figure is destroyed
  // before the test ends.
  std::vector<std::pair<StickManPart*, int>> hits;
  // Every part gets a hook because the arrow may meet another part before spine2. The checks below
  // use whichever part reported first.
  for (auto& [name, part] : figure->AllStickPart_)
    part->Hit_ = [&hits](StickManPart* p, int dmg) { hits.emplace_back(p, dmg); };
  const engine::Vec3 at = spine->transform().Position();
  // Zeroed just before the shot, so that the count of 1 can come from this arrow alone.
  props::ResetHazardHits();
  // Starts 6 m before the spine at its present height, about six frames of flight, well within the
  // 30 allowed.
  Arrow* arrow = Shoot({at.x - 6, at.y, 0});
  ASSERT_TRUE(FramesUntil(30, [&] { return !arrow->_isFlying; }));
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(props::HazardHits(), 1) << "simulate counts the arrow as a hazard hit";
  auto [part, dmg] = hits.front();
  // The product is rounded to the nearest whole number: a multiplier of 1.25 would give 37.5 and
  // so 38.
  EXPECT_EQ(dmg, std::lround(30 * part->DmgMultiplier)) << "60 m/s x 0.5, scaled by the part";
  ASSERT_NE(arrow->StuckTo(), nullptr);
  EXPECT_EQ(arrow->StuckTo()->gameObject().GetComponent<StickManPart>(), part)
      << "it sticks in the part it hurt";
  // The arrow outlives the body it sticks in: it is switched off, not destroyed, so its pointer
  // can still be asked below.
  World().Destroy(&figure->gameObject());
  Frames(3);
  EXPECT_FALSE(arrow->gameObject().ActiveSelf()) << "an arrow whose body is gone does not hang in the air";
}

class TurretTest : public ArrowTest {
 protected:
  // Builds Turret > Bow > ArrowPos with the component on the bow. The bow turns to aim, and the
  // root above it becomes the parent of arrows that have been shot.
  BowTurret* MakeTurret(engine::Vec3 at, int arrows) {
    engine::GameObject* root = World().CreateObject("Turret");
    root->transform().SetPosition(at);
    engine::GameObject* bow = World().CreateObject("Bow", root);
    bow->SetLayer(kArrowLayer);
    engine::GameObject* slot = World().CreateObject("ArrowPos", bow);
    // An arrow flies along its own -x axis, and turning (-1, 0) by -90 degrees gives (0, 1).
    slot->transform().SetLocalEulerAngles({0, 0, -90});  // shoots along the bow's +y
    auto* turret = bow->AddComponent<BowTurret>();
    turret->Arrow_ = arrowTemplate;
    turret->ArrowPos_ = &slot->transform();
    turret->NumArrowCanShot_ = arrows;
    turret->_radius = 15;
    turret->TimeReload = 0.25f;
    turret->Awake();  // components added in code wake before their fields are set
    return turret;
  }
};

TEST_F(TurretTest, ATurretAimsAtTheFigureAndShootsNoMoreThanItHolds) {
  for (auto [turret, target] : {std::pair{engine::Vec3{0, 0, 0}, engine::Vec3{4, 3, 0}},
                                std::pair{engine::Vec3{0, 0, 0}, engine::Vec3{-5, -5, 0}}}) {
    // The z angle turns the bow's +y axis from the turret toward the target.
    const float a = BowTurret::AimAngle(turret, target) * engine::kDeg2Rad;
    // Turning +y by the angle a gives (-sin a, cos a). For the target (4, 3) that must be (0.8,
    // 0.6), so a is about -53 degrees; the second target lies in the opposite quadrant and catches
    // a wrong sign.
    const engine::Vec3 up{-std::sin(a), std::cos(a), 0};
    const engine::Vec3 toward = (target - turret).Normalized();
    EXPECT_NEAR(up.x, toward.x, 1e-5);
    EXPECT_NEAR(up.y, toward.y, 1e-5);
  }

  // 30 m away is twice the turret's radius of 15; the later position (8, 4) is about 9 m away.
  StickMan* figure = MakeFigure({30, 0, 0});
  ASSERT_NE(figure, nullptr);
  ctl->StickManCurrent_ = figure;
  BowTurret* turret = MakeTurret({0, 0, 0}, 2);
  Frames(30);
  EXPECT_EQ(turret->Fired(), 0) << "out of range";

  figure->transform().SetPosition({8, 4, 0});
  Frames(2);
  EXPECT_EQ(turret->Fired(), 1) << "in range it shoots at once, before any launch";
  Arrow* first = nullptr;
  // Other arrows may be in the world, such as the template or one waiting on the bow; the shot one
  // is told apart by its flying flag.
  for (Arrow* a : World().FindObjectsOfType<Arrow>())
    if (a->_isFlying) first = a;
  ASSERT_NE(first, nullptr);
  const engine::Vec3 flight = first->transform().Right() * -1.f;
  const engine::Vec3 toward = (figure->TargetFollowCam_->Position() - engine::Vec3{0, 0, 0}).Normalized();
  // The dot product of two unit vectors is the cosine of the angle between them, so 0.99 allows
  // about 8 degrees.
  EXPECT_GT(flight.x * toward.x + flight.y * toward.y, 0.99f) << "the arrow flies at the figure";
  EXPECT_EQ(first->gameObject().Parent(), turret->gameObject().Parent()) << "shot arrows leave the bow";

  // About two seconds against a reload of 0.25, so the supply of two arrows is what stops the
  // shooting, not the time.
  Frames(120);
  EXPECT_EQ(turret->Fired(), 2) << "never more than it holds";
  EXPECT_EQ(turret->NumArrowCanShot_, 0);
  figure->transform().SetPosition({-8, -4, 0});
  Frames(2);
  const engine::Vec3 target = figure->TargetFollowCam_->Position();
  // The transform is expected to report angles from 0 to 360 while AimAngle may be negative, so
  // -53 is compared as 307.
  EXPECT_NEAR(turret->transform().EulerAngles().z,
              std::fmod(BowTurret::AimAngle(turret->transform().Position(), target) + 360, 360), 0.5f)
      << "it still turns toward the figure";
  EXPECT_EQ(turret->Fired(), 2);
}

TEST_F(TurretTest, ATurretWithoutArrowsWarnsAndStaysQuiet) {
  engine::LogCapture log;
  // The figure stands well within the radius, so distance can't be the reason for the silence.
  StickMan* figure = MakeFigure({3, 0, 0});
  ctl->StickManCurrent_ = figure;
  BowTurret* turret = MakeTurret({0, 0, 0}, 3);
  // MakeTurret has already woken the turret with a template, so both arrow fields are cleared and
  // Awake is run again to take the path without one.
  turret->Arrow_ = nullptr;
  turret->ArrowCurrent_ = nullptr;
  turret->Awake();
  Frames(30);
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "no arrow template"));
  EXPECT_EQ(turret->Fired(), 0);
}

TEST_F(ArrowTest, AZoneFiresOncePerAttemptAndAResetLaysAFreshVolley) {
  engine::GameObject* zoneObject = World().CreateObject("Zone");
  zoneObject->transform().SetPosition({10, 0, 0});
  // Centred on (10, 0), the zone covers x from 9 to 11 and y from -3 to 3.
  zoneObject->AddComponent<engine::BoxCollider>()->SetSize({2, 6, 1});
  zoneObject->GetComponent<engine::BoxCollider>()->SetTrigger(true);
  engine::GameObject* aim = World().CreateObject("Target", zoneObject);
  aim->transform().SetPosition({7, 0, 0});
  auto* zone = zoneObject->AddComponent<ArrowShotZone>();
  zone->Arrow_ = arrowTemplate;
  zone->TargetZone_ = &aim->transform();
  zone->ArrowAngle_ = 0;  // flying along -x, away from the figure
  // The area is centred on the target at (7, 0), so arrows may lie 0.05 to either side and 2 up or
  // down, which gives the limits checked below.
  zone->Zone = {0.1f, 4};
  zone->ArrowCount_ = 4;
  zone->TimeDelayShot_ = 0.1f;
  // Called by hand once all the fields are set, since the volley is laid from them.
  zone->CreateArrow();
  ASSERT_EQ(zone->AllArrow_.size(), 4u);
  for (auto& a : zone->AllArrow_) {
    EXPECT_LE(std::abs(a->transform().Position().y), 2.f) << "spread over the target area";
    EXPECT_NEAR(a->transform().Position().x, 7, 0.06f);
  }

  // The figure is launched 40 m above the zone, so the launch itself can't set it off.
  StickMan* figure = MakeFigure({10, 40, 0});
  ASSERT_NE(figure, nullptr);
  Frames(2);
  LaunchInPlace(figure);
  Frames(5);
  EXPECT_FALSE(zone->Firing());
  figure->transform().Translate({0, -40, 0});  // into the zone
  ASSERT_TRUE(FramesUntil(10, [&] { return zone->Firing(); }));
  Frames(3);
  int gone = 0;
  // Arrows start near x = 7 and fly toward smaller x, so one below 5 has certainly left.
  for (auto& a : zone->AllArrow_) gone += a->transform().Position().x < 5;
  EXPECT_LT(gone, 4) << "one after another, not all at once";
  // Four shots 0.1 s apart need under half a second; 40 frames leave time for the last one to fly
  // clear.
  Frames(40);
  gone = 0;
  for (auto& a : zone->AllArrow_) gone += a->transform().Position().x < 5;
  EXPECT_EQ(gone, 4) << "all four flew";
  EXPECT_FALSE(zone->Firing());

  // Leaving and coming back gives the zone a new entry to react to, so its silence means it is
  // switched off, not that nothing entered.
  figure->transform().Translate({0, 40, 0});
  Frames(5);
  figure->transform().Translate({0, -40, 0});
  Frames(5);
  EXPECT_FALSE(zone->Firing()) << "the trigger is off until a reset";

  engine::ObjectPool& pool = PropPool::Get(World());
  zone->ResetArrowZone();
  // Had the old arrows not been returned, eight would be out now instead of four.
  EXPECT_EQ(pool.CountSpawned(arrowTemplate->gameObject()), 4u);
  EXPECT_EQ(pool.CountPooled(arrowTemplate->gameObject()), 0u)
      << "the old volley went back to the pool and out again";
  EXPECT_EQ(zone->AllArrow_.size(), 4u);
  for (auto& a : zone->AllArrow_) EXPECT_FALSE(a->_isFlying);
  Frames(3);
  EXPECT_TRUE(zone->Firing()) << "re-armed: the figure inside sets it off again";
}

}  // namespace
}  // namespace props_test
