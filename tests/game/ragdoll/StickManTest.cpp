// The first character through the real physics: pose, hits, breaks, tears,
// air time and flips.
#include <cmath>
#include <fstream>

#include "RagdollFixture.h"
#include "engine/core/Resources.h"
#include "engine/physics/FixedJoint.h"
#include "game/ragdoll/PosePlayer.h"
#include "game/ragdoll/SpriteTweens.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehiclePart.h"

using namespace ragdoll_test;

namespace {

// Takes the character through real physics frames and reads the outcome from its public state and
// the run controller's scores. A typical case makes a figure, runs a frame or two, turns it into a
// ragdoll with LaunchInPlace, and then throws a ball, loads the hinges or spins the bodies.
// FloatingFigure bundles the first steps with gravity off, so that little besides the test's own
// action moves the body. Vehicle bodies must stand in place before the launch, because the grips
// are expected right after it. Scores add up within a test, so later checks compare with a value
// saved before.
class StickManTest : public RagdollWorld {
 protected:
  // Launched in place, in zero gravity, far from anything.
  StickMan* FloatingFigure() {
    physics->SetGravity({0, 0, 0});
    StickMan* s = MakeFigure({0, 20, 0});
    // A failed load is passed on as null, which callers must check before using the figure.
    if (!s) return nullptr;
    Frames(2);
    LaunchInPlace(s);
    Frames(1);
    return s;
  }
  // Measured from the head's present position, so it still fits after the figure has drifted.
  // Balls start another 0.5 m higher, clear of the head.
  engine::Vec3 HeadTop(StickMan* s) {
    return s->Part("head")->transform().Position() + engine::Vec3{0, 0.5f, 0};
  }
};

TEST_F(StickManTest, TemplateLoadsCleanlyWithEveryPartAndPose) {
  // Capturing starts before the figure is made, so errors logged while the template loads are
  // counted too.
  engine::LogCapture log;
  StickMan* s = MakeFigure({0, 0, 0});
  ASSERT_NE(s, nullptr);
  Frames(1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
  // 14 parts with one root leave 13 hinges, the number the tearing case expects to lose.
  EXPECT_EQ(s->AllStickPart_.size(), 14u);
  EXPECT_EQ(s->Part("spine1")->_hingleJoint.Get(), nullptr) << "the root has no hinge";
  EXPECT_NE(s->TargetFollowCam_, nullptr);
  EXPECT_EQ(s->Holder_.size(), 3u);
  EXPECT_EQ(s->HolderFoot_.size(), 2u);

  // Every pose the catalog names exists.
  std::optional<engine::Json> cat = engine::resources::LoadJson("Data/Pose");
  ASSERT_TRUE(cat);
  for (const auto& rec : *cat) {
    std::string list = rec["NameAnim"].get<std::string>();
    size_t start = 0;
    // Names are joined by dashes: "a-b" checks "a", then "b". Because the loop also runs at start
    // == size, an empty list or a trailing dash is checked as an empty name instead of slipping
    // through.
    while (start <= list.size()) {
      size_t dash = list.find('-', start);
      std::string name = list.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
      EXPECT_TRUE(s->PosePlayer_->Has(name)) << name;
      if (dash == std::string::npos) break;
      start = dash + 1;
    }
  }
}

TEST_F(StickManTest, PoseSetsHingeAnglesFromTheTemplateRest) {
  StickMan* s = MakeFigure({0, 5, 0}, "4_Crouch_NoVehicle");
  ASSERT_NE(s, nullptr);
  Frames(2);
  EXPECT_NEAR(s->Part("legLL")->_hingleJoint->Angle(), -120, 1);
  EXPECT_NEAR(s->Part("legLU")->_hingleJoint->Angle(), 80, 1);
  engine::LogCapture log;
  // An unknown name logs an error and leaves the current pose in force.
  s->SetPose("No_Such_Pose");
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "No_Such_Pose"));
  EXPECT_EQ(s->PosePlayer_->Current(), "4_Crouch_NoVehicle");
  s->SetPose("1_Stand_NoVehicleNeck");
  Frames(1);
  // Angles count from the template's rest, not from the previous pose: coming back from -120 gives
  // 0, not 120.
  EXPECT_NEAR(s->Part("legLL")->_hingleJoint->Angle(), 0, 1);
}

TEST_F(StickManTest, MissingPartLeavesNoFigure) {
  // Only the root part is present, so the search for the others must fail.
  engine::Json node = {
      {"name", "Broken"},
      {"components", {{{"type", "StickMan"}}}},
      {"children",
       {{{"name", "spine1"}, {"components", {{{"type", "RigidBody"}}, {{"type", "StickManPart"}}}}}}}};
  // The template itself loads; the missing parts show up when it is instantiated.
  engine::GameObject* tpl = engine::templates::LoadFromJson(World(), node, "test");
  ASSERT_NE(tpl, nullptr);
  engine::LogCapture log;
  engine::GameObject* o = World().Instantiate(*tpl);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "missing body part"));
  // Instantiate still hands back the object, already marked destroyed. The mark is read before
  // another frame runs.
  EXPECT_TRUE(o->IsDestroyed());
}

TEST_F(StickManTest, ScoringHeadHitReleasesGripAndGoesLimp) {
  physics->SetGravity({0, 0, 0});
  StickMan* s = MakeFigure({0, 20, 0});
  ASSERT_NE(s, nullptr);
  // A vehicle body under the seat for the grip; its collider sits on a child.
  auto* v = World().CreateObject("Vehicle");
  v->AddComponent<Vehicle>()->ID = 3;
  auto* body = World().CreateObject("Body", v);
  body->transform().SetPosition(s->Part("spine1")->transform().Position() + engine::Vec3{0, -0.25f, 0});
  body->AddComponent<engine::RigidBody>()->SetMass(20);
  body->AddComponent<VehiclePart>();
  // As a trigger the box can be gripped without pushing the figure off its seat.
  World().CreateObject("Shape", body)->AddComponent<engine::BoxCollider>()->SetTrigger(true);
  Frames(2);
  LaunchInPlace(s);
  ASSERT_TRUE(s->CheckHolder_());
  EXPECT_EQ(s->HolderJoint_[0]->BreakForce(), 3000);
  Frames(2);
  EXPECT_EQ(s->AnimType_, StickMan::Type::OnVehicle);

  // 8 m/s: above MinDmg, below BreakDmg.
  Throw(HeadTop(s) + engine::Vec3{0, 0.5f, 0}, {0, -8, 0});
  // An entry in BrokenBones_ does not mean a break: this hit stays below BreakDmg, so the head is
  // listed while TotalBoneBreak_ remains 0.
  ASSERT_TRUE(FramesUntil(30, [&] { return s->BrokenBones_.count("head") > 0; }));
  Frames(2);
  EXPECT_FALSE(s->CheckHolder_()) << "a head hit lets go of the vehicle";
  EXPECT_EQ(s->TotalBoneBreak_, 0);
  EXPECT_GT(Score(ScoreEnum::Regular), 0);
  EXPECT_EQ(Score(ScoreEnum::BoneBreak), 0);
  EXPECT_EQ(s->AnimType_, StickMan::Type::Relax);
  Frames(30);
  EXPECT_EQ(s->AnimType_, StickMan::Type::Relax) << "stays limp";
}

TEST_F(StickManTest, GripsToTheSturdyVehicleHoldMoreButFeetNever) {
  physics->SetGravity({0, 0, 0});
  for (int id : {3, 18}) {
    // The figures stand at x = 30 and x = 180, too far apart to touch, since the first stays in
    // the world.
    StickMan* s = MakeFigure({id * 10.f, 20, 0});
    ASSERT_NE(s, nullptr);
    // Set before the launch, as the foot grips are checked straight after it.
    s->IsUseHolderFoot_ = true;
    auto* v = World().CreateObject("Vehicle");
    v->AddComponent<Vehicle>()->ID = id;
    // One body under the whole figure: the seat, the hands and the feet reach it.
    auto* body = World().CreateObject("Body", v);
    body->transform().SetPosition(s->Part("spine1")->transform().Position() + engine::Vec3{0, -0.5f, 0});
    body->AddComponent<engine::RigidBody>()->SetMass(20);
    body->AddComponent<VehiclePart>();
    World().CreateObject("Shape", body)->AddComponent<engine::BoxCollider>()->SetSize({1.2f, 2, 1});
    Frames(2);
    LaunchInPlace(s);
    // Vehicle 18 holds one and a half times as much as vehicle 3, but the foot grips below keep
    // 3000 on both.
    const float hold = id == 18 ? 4500.f : 3000.f;
    ASSERT_FALSE(s->HolderJoint_.empty()) << id;
    for (auto& j : s->HolderJoint_) EXPECT_EQ(j->BreakForce(), hold) << id;
    for (auto& j : s->HolderJoint_) EXPECT_EQ(j->BreakTorque(), hold) << id;
    ASSERT_FALSE(s->HolderJoinFoot_.empty()) << id;
    for (auto& j : s->HolderJoinFoot_) EXPECT_EQ(j->BreakForce(), 3000.f) << id;
  }
}

TEST_F(StickManTest, APoseTakenJustBeforeTheLaunchStartsStill) {
  physics->SetGravity({0, 0, 0});
  StickMan* s = MakeFigure({0, 20, 0});
  ASSERT_NE(s, nullptr);
  Frames(2);
  s->SetPose("4_Crouch_NoVehicle");  // moves the whole body 0.6 m down in one frame
  // If this one frame counted as motion, 0.6 m in 1/60 s would come to 36 m/s.
  Frames(1);
  LaunchInPlace(s);
  Frames(1);
  // Only the springs move it now (a part carrying the pose's jump would move
  // at tens of metres a second).
  for (const auto& [name, part] : s->AllStickPart_) EXPECT_LT(part->_rigi->Velocity().Length(), 3.f) << name;
  Frames(30);
  // Half a second later no hinge has given way, so the pose left no hidden load either.
  EXPECT_TRUE(s->TearedParts.empty());
}

TEST_F(StickManTest, APoseJumpAcrossAVehicleJustBeforeTheLaunchIsNotTakenForAMove) {
  physics->SetGravity({0, 0, 0});
  StickMan* s = MakeFigure({0, 20, 0});
  ASSERT_NE(s, nullptr);
  // A vehicle body between the figure and where the pose puts it.
  auto* v = World().CreateObject("Vehicle");
  v->AddComponent<Vehicle>();
  auto* body = World().CreateObject("Roof", v);
  body->SetLayer(9);
  // The roof spans about y 21.85 to 22.15, between the figure at 20 and its new place near 24.
  body->transform().SetPosition({0, 22, 0});
  body->AddComponent<engine::RigidBody>()->SetKinematic(true);
  body->AddComponent<VehiclePart>();
  World().CreateObject("Shape", body)->AddComponent<engine::BoxCollider>()->SetSize({3, 0.3f, 1});
  Frames(2);
  s->Part("spine1")->transform().SetLocalPosition({0, 4, 0});  // as a pose moves it
  Frames(1);
  LaunchInPlace(s);
  Frames(3);
  // A jump treated as a move would have been stopped by the roof, well below 23.5.
  EXPECT_GT(s->Part("spine1")->transform().Position().y, 23.5f) << "kept where the pose put it";
  EXPECT_TRUE(s->TearedParts.empty());
}

TEST_F(StickManTest, BreakingHitScoresBoneBreakEveryTime) {
  StickMan* s = FloatingFigure();
  ASSERT_NE(s, nullptr);
  StickManPart* head = s->Part("head");
  engine::RigidBody* ball = Throw(HeadTop(s) + engine::Vec3{0, 0.5f, 0}, {0, -25, 0}, 0.5f);
  ASSERT_TRUE(FramesUntil(30, [&] { return s->TotalBoneBreak_ > 0; }));
  // The ball is removed so that it cannot strike again and raise the count before it is checked.
  World().Destroy(&ball->gameObject());
  EXPECT_EQ(s->TotalBoneBreak_, 1);
  EXPECT_EQ(Score(ScoreEnum::BoneBreak), Score(ScoreEnum::Regular)) << "count 0: bone score = damage";
  EXPECT_GT(Score(ScoreEnum::BoneBreak), 2 * s->BreakDmg);
  EXPECT_TRUE(head->_bone->ActiveSelf());
  EXPECT_FLOAT_EQ(World().time().TimeScale(), 0.2f) << "a head break starts slow motion";
  // Half a second of frames is enough for the slow motion to end.
  Frames(30);
  EXPECT_FLOAT_EQ(World().time().TimeScale(), 1.f);

  const int before = Score(ScoreEnum::BoneBreak);
  // The first hit left the parts moving; stopping them keeps the head under the second ball.
  for (auto& [name, part] : s->AllStickPart_) part->_rigi->SetVelocity({0, 0, 0});
  Throw(HeadTop(s) + engine::Vec3{0, 0.5f, 0}, {0, -25, 0}, 0.5f);
  ASSERT_TRUE(FramesUntil(60, [&] { return s->TotalBoneBreak_ > 1; }));
  EXPECT_GT(Score(ScoreEnum::BoneBreak), before) << "a second break scores again";
}

TEST_F(StickManTest, TakeDamageThresholds) {
  StickMan* s = FloatingFigure();
  ASSERT_NE(s, nullptr);
  StickManPart* arm = s->Part("armLU");
  struct Case {
    int dmg;
    // The lower value must come first, because the arm's entry in BrokenBones_ stays once it is
    // made.
    bool reported;
  } cases[] = {{s->MinDmg - 1, false}, {s->MinDmg, true}};
  for (const Case& c : cases) {
    const int regular = Score(ScoreEnum::Regular);
    // Switched off by hand, so that finding it on afterwards proves this very hit started the
    // flash.
    arm->_tweenColor->SetEnabled(false);
    arm->TakeDamage_(c.dmg, {}, 1);
    EXPECT_EQ(Score(ScoreEnum::Regular) > regular, c.reported) << c.dmg;
    EXPECT_EQ(arm->_tweenColor->Enabled(), c.reported) << "flash at " << c.dmg;
    EXPECT_EQ(s->BrokenBones_.count("armLU") > 0, c.reported);
  }
  EXPECT_EQ(s->TotalBoneBreak_, 0);
}

TEST_F(StickManTest, TornPartsScoreDismemberedAndTheRootNeverTears) {
  StickMan* s = FloatingFigure();
  ASSERT_NE(s, nullptr);
  // Every hinge gives way at the first load.
  for (auto& [name, part] : s->AllStickPart_)
    if (auto* h = part->_hingleJoint.Get()) {
      // The root has no hinge and is passed over by the null check.
      h->SetBreakForce(0);
      h->SetBreakTorque(0);
    }
  for (auto& [name, part] : s->AllStickPart_)
    if (part->_rigi) part->_rigi->AddForce({0, 50, 0}, engine::ForceMode::Impulse);
  Frames(10);
  ASSERT_EQ(s->TearedParts.size(), 13u);
  EXPECT_EQ(std::count(s->TearedParts.begin(), s->TearedParts.end(), "spine1"), 0);
  EXPECT_FALSE(s->Part("spine1")->IsTeared_);
  int expected = 0;
  // The score depends on the order of tearing: with a multiplier of 1 the first part gives 75 * 5
  // = 375 and the second 75 * 6 = 450. Each product is cut to a whole number before it is added,
  // so summing first could differ.
  for (size_t i = 0; i < s->TearedParts.size(); ++i)
    expected +=
        static_cast<int>(s->Part(s->TearedParts[i])->DmgMultiplier * 75.f * static_cast<float>(i + 1 + 4));
  EXPECT_EQ(Score(ScoreEnum::Dismembered), expected);

  // A torn part takes no more damage.
  const int regular = Score(ScoreEnum::Regular);
  const int breaks = s->TotalBoneBreak_;
  // 500 would be a heavy hit on an attached arm; here neither the score nor the break count may
  // move.
  s->Part("armRL")->TakeDamage_(500, {}, 1);
  EXPECT_EQ(Score(ScoreEnum::Regular), regular);
  EXPECT_EQ(s->TotalBoneBreak_, breaks);
}

TEST_F(StickManTest, AirScoreGrowsWithTheIntervalCount) {
  StickMan* s = FloatingFigure();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->AirScore_, 10);
  std::vector<int> seen;
  // Stepping one frame at a time catches each payment separately. The loop stops at the third, or
  // after 100 frames, in which case the list is too short and the comparison fails.
  for (int i = 0; i < 100 && seen.size() < 3; ++i) {
    const int before = Score(ScoreEnum::Air);
    Frames(1);
    if (Score(ScoreEnum::Air) != before) seen.push_back(Score(ScoreEnum::Air) - before);
  }
  EXPECT_EQ(seen, (std::vector<int>{10, 20, 30}));
  // Three payments in about 1.5 s put the intervals half a second apart.
  EXPECT_NEAR(s->AirTime_, 1.5f, 0.1f);
}

// Spins the figure as one rigid body about "spine1" at `omega` rad/s.
void Spin(StickMan* s, float omega) {
  const engine::Vec3 c = s->Part("spine1")->_rigi->Position();
  for (auto& [name, part] : s->AllStickPart_) {
    // Parts without a rigid body cannot be given a velocity.
    if (!part->_rigi) continue;
    const engine::Vec3 r = part->_rigi->Position() - c;
    // All parts share one angular velocity, and each gets the linear velocity that fits its offset
    // from the centre, so the hinges see no relative motion at the start. A part 0.5 m above the
    // centre at 2 rad/s moves at -1 m/s along x.
    part->_rigi->SetAngularVelocity({0, 0, omega});
    part->_rigi->SetVelocity({-omega * r.y, omega * r.x, 0});
  }
}

TEST_F(StickManTest, FlipsCountAfterAboutOneTurnButNotWithATornSpine) {
  StickMan* s = FloatingFigure();
  ASSERT_NE(s, nullptr);
  // One full turn a second, so a flip should take roughly 60 frames.
  Spin(s, 2 * engine::kPi);
  int steps = 0;
  ASSERT_TRUE(FramesUntil(120, [&] {
    ++steps;
    return s->FlipCount_ >= 1;
  }));
  // Guards against a flip being counted long before the turn is complete.
  EXPECT_GT(steps, 50);
  EXPECT_EQ(Score(ScoreEnum::Flip), static_cast<int>(s->FlipScore_));

  // Tear "spine2" off, then spin again: the accumulator grows, no flip counts.
  s->Part("spine2")->_hingleJoint->SetBreakForce(0);
  s->Part("spine2")->_hingleJoint->SetBreakTorque(0);
  s->Part("spine2")->_rigi->AddForce({0, 50, 0}, engine::ForceMode::Impulse);
  ASSERT_TRUE(FramesUntil(10, [&] { return s->IsTorn("spine2"); }));
  // The impulse that tore the spine disturbed the motion, so the spin is set afresh.
  Spin(s, 2 * engine::kPi);
  // 1.5 s at one turn a second is about 540 degrees, enough for a second flip if the torn spine
  // did not forbid it.
  Frames(90);
  EXPECT_EQ(s->FlipCount_, 1);
  EXPECT_GT(std::fabs(s->_rotation), 360.f);
}

}  // namespace
