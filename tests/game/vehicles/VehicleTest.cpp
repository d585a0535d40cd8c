// The vehicle's drive ramp and wheel motors, pushes, break scoring and the
// engine sound, on small vehicles built in code.
#include <cmath>
#include <functional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/PrefStore.h"
#include "engine/physics/FixedJoint.h"
#include "game/progress/Func.h"
#include "game/ragdoll/RandomAudio.h"
#include "game/vehicles/EngineAudio.h"
#include "game/vehicles/VehicalWheel.h"
#include "game/vehicles/Vehicle.h"
#include "game/vehicles/VehiclePart.h"
#include "tests/game/ragdoll/RagdollFixture.h"

namespace ragdoll_test {
namespace {

// Builds a vehicle of one heavy body and steps it frame by frame. A test calls Build, adds wheels,
// parts or sound, runs a frame, launches with AddForce and then compares forces, speeds or scores
// with numbers worked out by hand.
class VehicleTest : public RagdollWorld {
 protected:
  // A root with one 10 kg body far from everything, without gravity.
  void Build() {
    // Without gravity a change of speed comes only from the forces under test.
    physics->SetGravity({0, 0, 0});
    root = World().CreateObject("Vehicle");
    vehicle = root->AddComponent<Vehicle>();
    bodyObject = World().CreateObject("Body", root);
    bodyObject->transform().SetPosition({0, 50, 0});
    body = bodyObject->AddComponent<engine::RigidBody>();
    body->SetMass(10);
    // The body stays frozen until the launch releases it.
    body->SetKinematic(true);
    bodyObject->AddComponent<VehiclePart>();
    World().CreateObject("Shape", bodyObject)->AddComponent<engine::BoxCollider>()->SetSize({1, 0.3f, 1});
    vehicle->MoveBody_ = body;
    // With a full force of 100 N, the forces in the tests read directly as percentages.
    vehicle->MoveForce_ = {100, 0};
  }

  // Needs Build first, since the wheel hangs on its body. The hinge is added before the wheel
  // component, and a torque factor of 0 makes a wheel that gets no motor.
  VehicalWheel* AddWheel(float x, float torqueFactor = 1) {
    auto* w = World().CreateObject("Wheel", bodyObject);
    w->transform().SetPosition({x, 49.7f, 0});
    auto* rb = w->AddComponent<engine::RigidBody>();
    rb->SetKinematic(true);
    w->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    w->AddComponent<engine::HingeJoint>()->connectedBody = body;
    auto* wheel = w->AddComponent<VehicalWheel>();
    wheel->Torque_ = torqueFactor;
    return wheel;
  }

  // A new world for the next case of a table (the first case has one).
  void Fresh(bool first) {
    // The old world goes away with its objects, so root, body, vehicle and bodyObject are stale
    // after this until Build sets them again.
    if (first) return;
    TearDown();
    SetUp();
  }

  // Drive forces of the next n physics steps.
  std::vector<float> DriveSteps(int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
      // One frame is taken as one physics step, so entry 0 is the force of the first step after
      // the launch.
      Frames(1);
      out.push_back(vehicle->LastDriveForce().x);
    }
    return out;
  }

  // Borrowed pointers to objects of the current world, which Build fills in.
  engine::GameObject* root = nullptr;
  engine::GameObject* bodyObject = nullptr;
  engine::RigidBody* body = nullptr;
  Vehicle* vehicle = nullptr;
};

TEST_F(VehicleTest, DriveRampByBarValue) {
  struct Case {
    float bar;
    std::vector<float> forces;  // x force of the first steps, N
  };
  // The force climbs in even steps and then jumps. A bar of 0.5 gives 10 to 35 N in steps of 5 and
  // then 80; a bar of 1 gives 30 to 70 N in steps of 10 and then the full 100.
  const Case cases[] = {
      // A bar of 0 still drives: nothing for 7 steps, then 0.8 of the force.
      {0, {0, 0, 0, 0, 0, 0, 0, 80, 80, 80}},
      {0.5f, {10, 15, 20, 25, 30, 35, 80, 80}},
      {1, {30, 40, 50, 60, 70, 100, 100}},
  };
  for (const Case& c : cases) {
    // The loop variable is a reference into the table, so its address tells whether this is the
    // first case.
    Fresh(&c == &cases[0]);
    Build();
    Frames(1);
    vehicle->AddForce(c.bar);
    // Runs as many steps as the case lists, so the table's length sets how far the ramp is
    // followed.
    const std::vector<float> got = DriveSteps(static_cast<int>(c.forces.size()));
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.forces[i], 1e-3) << "bar " << c.bar << " step " << i;
    EXPECT_FALSE(body->IsKinematic()) << "the launch releases the parts";
  }
}

TEST_F(VehicleTest, WheelMotorsGetAQuarterTorqueAtZeroAndDriveStopsWhenAWheelBreaks) {
  Build();
  vehicle->MaxTorque_ = 40;
  vehicle->Speed_ = 20;
  VehicalWheel* driven = AddWheel(-0.4f);
  VehicalWheel* free = AddWheel(0.4f, 0);
  Frames(1);
  vehicle->AddForce(0);
  // The wheel with a factor of 0 is in the list as well, although it gets no motor.
  ASSERT_EQ(vehicle->_torquedWheels.size(), 2u);
  engine::HingeJoint* hinge = driven->_hingeJoint.Get();
  ASSERT_NE(hinge, nullptr);
  EXPECT_TRUE(hinge->UseMotor());
  // A quarter of the 40 set above is 10, and the motor may be up to a tenth off it, so 9 to 11
  // passes.
  EXPECT_GE(hinge->Motor().force, 0.9f * 10);
  EXPECT_LE(hinge->Motor().force, 1.1f * 10);
  // The motor turns backwards at Speed_ times 60, here -1200.
  EXPECT_FLOAT_EQ(hinge->Motor().targetVelocity, -20 * 60);
  EXPECT_TRUE(hinge->Motor().freeSpin);
  EXPECT_FALSE(free->_hingeJoint->UseMotor()) << "a wheel without torque stays free";
  EXPECT_TRUE(vehicle->CheckHaveWheel());

  // Even the loss of a wheel that never drove ends the drive, because CheckHaveWheel asks for all
  // wheels.
  free->OnJointBreak(0);
  EXPECT_FALSE(vehicle->CheckHaveWheel());
  // At a bar of 0 the ramp gives nothing for seven steps and 80 N after that. Ten frames go past
  // this, so a zero force now comes from the lost wheel and not from the ramp.
  Frames(10);
  EXPECT_EQ(vehicle->LastDriveForce().x, 0) << "no drive without every wheel";
  vehicle->_isUseMoveForce = true;
  // Eight frames reach the 80 N whether the ramp ran on in the meantime or starts its seven empty
  // steps only now.
  Frames(8);
  EXPECT_NEAR(vehicle->LastDriveForce().x, 80, 1e-3) << "unless the vehicle drives on without wheels";
}

TEST_F(VehicleTest, PushFadesOverItsStepsAndAnExtraPushWhileOneRunsIsIgnored) {
  Build();
  vehicle->_pushBody = body;
  vehicle->MoveBody_ = nullptr;  // only the push moves the body
  Frames(1);
  // No launch has happened yet to release the body, and a kinematic one wouldn't react to the
  // push.
  body->SetKinematic(false);
  // The 5 is the number of steps. The expected speed below comes from the drive force alone, so
  // the 999 plays no part in it.
  vehicle->PushForce(999, 5, 0);
  vehicle->PushForce(999, 5, 0);
  EXPECT_EQ(vehicle->PushCount(), 1);
  ASSERT_TRUE(FramesUntil(30, [&] { return !vehicle->Pushing(); }));
  // A third of the drive force, fading 1, 0.8, ... 0.2 over five steps.
  const float impulse = 100.f / 3 * (1 + 0.8f + 0.6f + 0.4f + 0.2f) / 60;
  EXPECT_NEAR(body->Velocity().x, impulse / 10, 1e-3);

  // The launch push: the launch force times the bar over ten steps.
  vehicle->PushBodyForce_ = {600, 0};
  // The first push left some speed, so the body is stopped to measure the second one from zero.
  body->SetVelocity({});
  // The launch starts a push of its own, which raises the count to 2 and blocks the PushForce call
  // that follows.
  vehicle->AddForce(0.5f);
  vehicle->PushForce(999, 5, 0);
  EXPECT_EQ(vehicle->PushCount(), 2) << "ignored during the launch push";
  ASSERT_TRUE(FramesUntil(30, [&] { return !vehicle->Pushing(); }));
  // 600 N times the bar of 0.5 is 300 N. Fading over ten steps from 1 to 0.1 adds up to 5.5, so
  // the speed is 300 * 5.5 / 60 / 10 = 2.75 m/s.
  EXPECT_NEAR(body->Velocity().x, 300.f * 5.5f / 60 / 10, 1e-3);
}

// Calls OnJointBreak directly, so the force can be chosen exactly, on a part with a child and a
// grandchild to show how far the layer change reaches.
TEST_F(VehicleTest, JointBreakScoresFromForceAndMassAndMovesThePartAside) {
  Build();
  auto* partObject = World().CreateObject("Bumper", bodyObject);
  partObject->transform().SetPosition({0.6f, 50, 0});
  auto* rb = partObject->AddComponent<engine::RigidBody>();
  // At 25 points a kilogram, 4 kg give the 100 points that appear in each case.
  rb->SetMass(4);
  rb->SetKinematic(true);
  partObject->AddComponent<engine::FixedJoint>()->connectedBody = body;
  auto* shape = World().CreateObject("Shape", partObject);
  shape->AddComponent<engine::BoxCollider>();
  auto* grandchild = World().CreateObject("Bolt", shape);
  auto* part = partObject->AddComponent<VehiclePart>();
  // After this frame the part knows its vehicle, whose count of breaks is checked below.
  Frames(1);
  ASSERT_EQ(part->_vehicle.Get(), vehicle);

  struct Case {
    float force;  // N, as the physics reports it
    int points;
  };
  // Up to 110 × 10^7 N only the mass counts (25 a kilogram); above it, 200 per 10^7 N more.
  const Case cases[] = {{0, 100}, {3000, 100}, {1.1e9f, 100}, {1.2e9f, 2100}};
  for (const Case& c : cases) {
    // The score adds up over the cases, so each one is measured as a difference.
    const int before = ctl->AllScores[ScoreEnum::VehicleBreak];
    part->OnJointBreak(c.force);
    EXPECT_EQ(ctl->AllScores[ScoreEnum::VehicleBreak] - before, c.points) << c.force;
  }
  // Each call counts, even though it is the same part four times.
  EXPECT_EQ(vehicle->TotalBreak_, 4);
  EXPECT_TRUE(part->IsBroken_);
  EXPECT_EQ(partObject->Layer(), VehiclePart::kBrokenLayer);
  EXPECT_EQ(shape->Layer(), VehiclePart::kBrokenLayer);
  EXPECT_NE(grandchild->Layer(), VehiclePart::kBrokenLayer) << "only direct children move";

  // The showcase's vehicle breaks without scoring.
  ctl->IsAnimMainMenuIsPlay_ = true;
  const int score = ctl->Score;
  part->OnJointBreak(0);
  EXPECT_EQ(ctl->Score, score);
}

// Here the physics breaks the joint itself, which shows that the break reaches OnJointBreak
// without a test calling it.
TEST_F(VehicleTest, RealJointBreakUnderLoadReachesThePart) {
  Build();
  auto* partObject = World().CreateObject("Seat", bodyObject);
  partObject->transform().SetPosition({0, 50.5f, 0});
  auto* rb = partObject->AddComponent<engine::RigidBody>();
  rb->SetMass(2);
  rb->SetKinematic(true);
  auto* joint = partObject->AddComponent<engine::FixedJoint>();
  joint->connectedBody = body;
  // The 5000 N applied per frame below are far above this limit, while the frozen part puts no
  // load on the joint.
  joint->SetBreakForce(200);
  auto* part = partObject->AddComponent<VehiclePart>();
  Frames(2);
  EXPECT_FALSE(part->IsBroken_) << "frozen parts carry no load";
  vehicle->AddForce(1);
  // The pull is applied again in each frame until the part breaks, and the limit of five frames
  // ends the loop if it doesn't.
  for (int i = 0; i < 5 && !part->IsBroken_; ++i) {
    rb->AddForce({0, 5000, 0});
    Frames(1);
  }
  ASSERT_TRUE(part->IsBroken_);
  EXPECT_EQ(vehicle->TotalBreak_, 1);
  EXPECT_EQ(ctl->AllScores[ScoreEnum::VehicleBreak], 50);  // a quarter of 2 kg
}

TEST_F(VehicleTest, EngineSoundFollowsTheWheelsAndRestsOnceTheyAreBroken) {
  for (bool driveBodyFeeds : {false, true}) {
    // The loop begins with false, which is the first case and uses the world that SetUp made.
    Fresh(!driveBodyFeeds);
    Build();
    vehicle->MaxTorque_ = 10;
    vehicle->Speed_ = 10;
    vehicle->_isUseMoveBodyEngine = driveBodyFeeds;
    auto* engineObject = World().CreateObject("Engine", root);
    engineObject->AddComponent<engine::AudioSource>();
    auto* audio = engineObject->AddComponent<EngineAudio>();
    audio->Pitch_ = 0.8f;
    audio->MaxPitch_ = 1.8f;
    vehicle->_engineAudio = audio;
    VehicalWheel* a = AddWheel(-0.4f);
    VehicalWheel* b = AddWheel(0.4f);
    Frames(1);
    vehicle->AddForce(1);
    // The rest pitch is 0.8, so a value above 0.85 shows that the turning wheels have raised it.
    ASSERT_TRUE(FramesUntil(60, [&] { return audio->Value() > 0.85f; })) << "the sound rises with speed";

    // Both wheels have to break before the engine counts as broken.
    a->OnJointBreak(0);
    b->OnJointBreak(0);
    Frames(3);
    EXPECT_TRUE(vehicle->_engineBroken);
    body->SetVelocity({15, 0, 0});
    Frames(3);
    // At 15 m/s the pitch would be about 0.8 + 15 / 20 = 1.55, below the maximum of 1.8. The check
    // uses the body's actual speed, since the steps in between may have changed it.
    if (driveBodyFeeds)
      EXPECT_NEAR(audio->Value(), 0.8f + body->Velocity().x / 20, 0.01f) << "the drive body feeds the sound";
    else
      EXPECT_FLOAT_EQ(audio->Value(), 0.8f) << "rest pitch once every wheel broke";
  }
}

TEST_F(VehicleTest, EnginePitchScalesWithSpeedAndTimeScale) {
  auto* o = World().CreateObject("Engine");
  auto* source = o->AddComponent<engine::AudioSource>();
  auto* audio = o->AddComponent<EngineAudio>();
  audio->Pitch_ = 1;
  audio->MaxPitch_ = 2;
  // The pitch is the rest value plus a twentieth of the speed, held between rest and maximum: 10
  // gives 1.5, 40 would give 3 and is cut to 2, and a negative speed stays at 1.
  for (auto [speed, pitch] : {std::pair{-5.f, 1.f}, {0.f, 1.f}, {10.f, 1.5f}, {40.f, 2.f}}) {
    audio->SetValue(speed);
    EXPECT_FLOAT_EQ(audio->Value(), pitch) << speed;
  }
  // The last value set was 2, and half the time scale halves what the source plays to 1.
  World().time().SetTimeScale(0.5f);
  Frames(1);
  EXPECT_FLOAT_EQ(source->Pitch(), 1.f) << "slow motion lowers the engine";
}

// Vehicle sounds play only while the sound setting is 1: -1 is off, and so
// is any other value a damaged store may hold.
TEST_F(VehicleTest, VehicleSoundsPlayOnlyWhileSoundIsOne) {
  struct Case {
    float setting;
    bool on;
  };
  bool first = true;
  // The values 2 and 0.5 show that the setting must be exactly 1; being positive is not enough.
  for (Case c : {Case{1, true}, Case{-1, false}, Case{0, false}, Case{2, false}, Case{0.5f, false}}) {
    SCOPED_TRACE(c.setting);
    Fresh(first);
    first = false;
    // A new store in memory for each case, installed before the setting is written, so that no
    // case inherits the last one's setting.
    engine::InstallPrefs(engine::PrefStore::InMemory());
    Func* func = World().CreateObject("Func")->AddComponent<Func>();
    func->SetSound(c.setting);
    Build();
    auto* engineObject = World().CreateObject("Engine", root);
    engineObject->AddComponent<engine::AudioSource>();
    auto* audio = engineObject->AddComponent<EngineAudio>();
    audio->Pitch_ = 1;
    audio->MaxPitch_ = 2;
    vehicle->_engineAudio = audio;
    // The vehicle has no wheels here, so the body's speed has to drive the pitch.
    vehicle->_isUseMoveBodyEngine = true;
    auto* crash = bodyObject->AddComponent<RandomAudio>();
    crash->AudioClip_ = {engine::AudioClip::Load("Sounds/Hit1")};
    bodyObject->GetComponent<VehiclePart>()->AudioCrash_ = crash;
    Frames(1);
    vehicle->AddForce(1);
    body->SetVelocity({10, 0, 0});
    Frames(3);
    bodyObject->GetComponent<VehiclePart>()->OnJointBreak(0);
    EXPECT_EQ(crash->PlayCount(), c.on ? 1 : 0) << "crash";
    // With sound on, a speed near 10 m/s lifts the pitch to about 1.5; with sound off it stays at
    // the rest value of 1.
    EXPECT_EQ(audio->Value() > 1, c.on) << "engine pitch follows the speed only with sound on";
  }
  // The installed store isn't part of the fixture's world, so it has to be taken out by hand
  // before other tests run.
  engine::InstallPrefs(nullptr);
}

// The setting is kept between frames, so a change while the engine runs (the
// settings panel, or another store installed) must still reach it at once.
TEST_F(VehicleTest, SoundSwitchedWhileTheEngineRunsTakesEffectOnTheNextFrame) {
  engine::InstallPrefs(engine::PrefStore::InMemory());
  Func* func = World().CreateObject("Func")->AddComponent<Func>();
  func->SetSound(1);
  Build();
  auto* engineObject = World().CreateObject("Engine", root);
  auto* source = engineObject->AddComponent<engine::AudioSource>();
  auto* audio = engineObject->AddComponent<EngineAudio>();
  audio->Pitch_ = 1;
  audio->MaxPitch_ = 2;
  vehicle->_engineAudio = audio;
  vehicle->_isUseMoveBodyEngine = true;
  Frames(1);
  vehicle->AddForce(1);
  // Each step: the setting (or a store holding it), the speed, whether the
  // pitch then follows the speed.
  struct Step {
    const char* what;
    std::function<void()> change;
    float speed;
    bool follows;
  };
  // The steps build on each other and must keep their order. Each speed differs from the one
  // before it, and the highest, 16, gives 1.8, so a pitch that moved when it should hold would
  // show and none is cut off at the maximum of 2.
  const std::vector<Step> steps = {
      {"on", [] {}, 10, true},
      {"switched off", [&] { func->SetSound(-1); }, 16, false},
      {"switched on", [&] { func->SetSound(1); }, 6, true},
      {"a store with sound off installed",
       [&] {
         auto store = engine::PrefStore::InMemory();
         // Written straight into the store and not through Func, so the engine can learn of it
         // only because another store is installed.
         store->SetFloat("Sound", -1);
         engine::InstallPrefs(std::move(store));
       },
       12, false},
      {"a fresh store (sound on by default)", [&] { engine::InstallPrefs(engine::PrefStore::InMemory()); },
       14, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Read before the change, as this is the value that must hold if sound is off.
    const float before = audio->Value();
    // The setting changes before the speed and no frame runs in between, so the new speed is never
    // seen with the old setting.
    s.change();
    body->SetVelocity({s.speed, 0, 0});
    Frames(3);
    if (s.follows) {
      EXPECT_NEAR(audio->Value(), 1 + body->Velocity().x / 20, 0.01f);
      // At normal time scale the source plays exactly the computed value.
      EXPECT_NEAR(source->Pitch(), audio->Value(), 1e-5f);
    } else {
      // The pitch stays where it was and doesn't drop to rest: after the first step it holds at
      // about 1.5 although the speed goes up to 16.
      EXPECT_FLOAT_EQ(audio->Value(), before) << "the engine sound holds still while sound is off";
    }
  }
  engine::InstallPrefs(nullptr);
}

}  // namespace
}  // namespace ragdoll_test
