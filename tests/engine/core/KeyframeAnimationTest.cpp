// The keyframe animation component: interpolation between keys, looping and
// one-shot runs in game time (slow motion, pause), tracks on child objects
// loaded from content, and bad keys survived with a warning.
#include <gtest/gtest.h>

#include "engine/core/KeyframeAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

using namespace engine;

namespace {

// Sixty frames make one second of unscaled time, so the frame counts below read as durations.
constexpr float kAnimFrame = 1.f / 60.f;

AnimationTrack Track(const char* interpolation, std::vector<AnimationKey> keys) {
  AnimationTrack t;
  t.interpolation = interpolation;
  t.keys = std::move(keys);
  return t;
}

TEST(KeyframeAnimationTest, TracksInterpolateBetweenKeysAndHoldTheEnds) {
  // Each key is a time, a value and the number of components it sets. With 2, z is not animated,
  // so only x and y are compared below.
  const std::vector<AnimationKey> keys{{0, {0, 0, 0}, 2}, {1, {2, 4, 0}, 2}, {3, {2, 0, 0}, 2}};
  struct Case {
    const char* interpolation;
    float time;
    Vec3 expected;
  };
  // Times before the first key or after the last hold that key's value. Smooth eases by u*u*(3 -
  // 2u): at 0.25 that is 0.15625, so x = 2 * 0.15625 = 0.3125. At 0.5 it equals linear, so the
  // quarter point is what tells the two apart.
  const Case cases[] = {
      {"linear", -1, {0, 0, 0}},
      {"linear", 0.5f, {1, 2, 0}},
      {"linear", 2, {2, 2, 0}},
      {"linear", 9, {2, 0, 0}},
      {"smooth", 0.25f, {0.3125f, 0.625f, 0}},
      {"smooth", 0.5f, {1, 2, 0}},
      {"smooth", 1, {2, 4, 0}},
      {"step", 0.99f, {0, 0, 0}},
      {"step", 1.5f, {2, 4, 0}},
      {"bogus", 0.5f, {1, 2, 0}},  // unknown reads as linear
  };
  for (const Case& c : cases) {
    const Vec3 v = Track(c.interpolation, keys).Evaluate(c.time);
    EXPECT_NEAR(v.x, c.expected.x, 1e-4) << c.interpolation << " at " << c.time;
    EXPECT_NEAR(v.y, c.expected.y, 1e-4) << c.interpolation << " at " << c.time;
  }
  EXPECT_EQ(Track("linear", {}).Evaluate(1), (Vec3{})) << "no keys: zero, no crash";
}

// An object with a child "Arm" whose position track goes 0 -> 2 in x over 1 s.
struct Rig {
  // Declared before the objects, since their initialisers call it and members are built in
  // declaration order.
  World world;
  GameObject* root = world.CreateObject("Root");
  GameObject* arm = world.CreateObject("Arm", root);
  KeyframeAnimation* anim = nullptr;
  explicit Rig(bool loop, bool physics = true) {
    // The keys below set two components, so this 5 must survive the run.
    arm->transform().SetLocalPosition({0, 0, 5});
    anim = root->AddComponent<KeyframeAnimation>();
    AnimationTrack t;
    t.target = &arm->transform();
    t.keys = {{0, {0, 1, 0}, 2}, {1, {2, 1, 0}, 2}};
    anim->tracks = {t};
    anim->loop = loop;
    anim->animatePhysics = physics;
    anim->Play();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kAnimFrame);
  }
  float X() const { return arm->transform().LocalPosition().x; }
};

TEST(KeyframeAnimationTest, RunsInGameTimeOnceOrLooping) {
  // Both update modes have to give the same motion, end and callback count.
  for (bool physics : {true, false}) {
    Rig once(false, physics);
    int finished = 0;
    once.anim->onFinished = [&] { ++finished; };
    once.Frames(30);
    // The arm moves 2/60, about 0.033, per frame, so the tolerance forgives one frame of lag but
    // not two.
    EXPECT_NEAR(once.X(), 1, 0.05f) << "half way after half a second";
    EXPECT_FLOAT_EQ(once.arm->transform().LocalPosition().z, 5) << "two-value keys leave z alone";
    once.world.time().SetTimeScale(0.5f);
    // Half a second at half speed is 0.25 s of game time, which adds 0.5 to x.
    once.Frames(30);
    EXPECT_NEAR(once.X(), 1.5f, 0.05f) << "slow motion slows it";
    once.world.time().SetTimeScale(0);
    once.Frames(30);
    EXPECT_NEAR(once.X(), 1.5f, 0.05f) << "time scale 0 stops it";
    once.world.time().SetTimeScale(1);
    // Only 0.25 s of the run is left. The spare frames show that it holds its end and calls
    // onFinished just once.
    once.Frames(60);
    EXPECT_FLOAT_EQ(once.X(), 2) << "a one-shot run stops at its end";
    EXPECT_FALSE(once.anim->IsPlaying());
    EXPECT_EQ(finished, 1);

    Rig looping(true, physics);
    looping.Frames(90);
    // A run that stopped at its end would read 2 here; wrapping to 0.5 s gives 1.
    EXPECT_NEAR(looping.X(), 1, 0.05f) << "1.5 s into a 1 s loop";
    EXPECT_TRUE(looping.anim->IsPlaying());
  }
}

TEST(KeyframeAnimationTest, ContentTracksTurnScaleAndMoveChildrenAndBadKeysAreSkipped) {
  World world;
  // Must exist before the content is loaded, or the warning about the bad key would be missed.
  LogCapture log;
  // A key lists its time first, then its values. Position keys here give x and y, rotation keys
  // one angle about z. The last track names no target and so drives the object itself.
  const Json node = Json::parse(R"({
    "name": "Piston",
    "components": [{"type": "KeyframeAnimation", "loop": true, "length": 4, "timeOffset": 1,
      "tracks": [
        {"target": "Head", "property": "position", "interpolation": "smooth",
         "keys": [[0, 0, 0], [2, 0, 3], [4, 0, 0]]},
        {"target": "Head/Wheel", "property": "rotation", "keys": [[0, 0], [4, 360], [1, 2, 3, 4]]},
        {"property": "scale", "keys": [[0, 1], [4, 3]]}
      ]}],
    "children": [{"name": "Head", "children": [{"name": "Wheel"}]}]
  })");
  GameObject* tmpl = templates::LoadFromJson(world, node, "test");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // The checks run on the copy and look its children up by path, so the tracks must drive the
  // copy's own children, not the template's.
  GameObject* o = world.Instantiate(*tmpl);
  auto* anim = o->GetComponent<KeyframeAnimation>();
  ASSERT_NE(anim, nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "skips 1 key")) << "a key with three values on a one-value track";
  EXPECT_FLOAT_EQ(anim->Time(), 1) << "the offset starts it one second in";
  // At 2 s of 4 the head is on its middle key, the wheel at 360 / 2 = 180 and the scale at 1 + 2 /
  // 2 = 2. The wheel turns 1.5 degrees per frame, so its 0.5 tolerance would expose a single frame
  // of lag.
  for (int i = 0; i < 60; ++i) world.Frame(kAnimFrame);  // now at 2 s
  EXPECT_NEAR(o->Find("Head")->transform().LocalPosition().y, 3, 0.01f);
  EXPECT_NEAR(o->Find("Head/Wheel")->transform().LocalEulerAngles().z, 180, 0.5f);
  EXPECT_NEAR(o->transform().LocalScale().x, 2, 0.01f);
  EXPECT_NEAR(o->transform().LocalScale().z, 2, 0.01f) << "one value scales every axis";
}

TEST(KeyframeAnimationTest, AnAnimatedKinematicBodyShovesWhatItMeets) {
  World world;
  world.AddSystem(std::make_unique<PhysicsWorld>(world));
  // Without gravity, only the ram can set the ball moving.
  world.GetSystem<PhysicsWorld>()->SetGravity({0, 0, 0});
  GameObject* root = world.CreateObject("Ram");
  GameObject* head = world.CreateObject("Head", root);
  head->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  head->AddComponent<RigidBody>()->SetKinematic(true);
  auto* anim = root->AddComponent<KeyframeAnimation>();
  AnimationTrack t;
  t.target = &head->transform();
  // 3 units in 0.5 s is the 6 m/s expected below.
  t.keys = {{0, {0, 0, 0}, 2}, {0.5f, {3, 0, 0}, 2}};
  anim->tracks = {t};
  anim->loop = false;
  anim->Play();
  GameObject* ball = world.CreateObject("Ball");
  // The ball's near side starts at 1.2 - 0.5 = 0.7, in the ram's path but clear of its starting
  // place.
  ball->transform().SetPosition({1.2f, 0, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
  auto* body = ball->AddComponent<RigidBody>();
  // Forty frames are about 0.67 s, so the ram has already stopped at 3 and the ball must be moving
  // on its own.
  for (int i = 0; i < 40; ++i) world.Frame(kAnimFrame);
  EXPECT_GT(body->Velocity().x, 3) << "the ram moves 6 m/s and hands its speed on";
  EXPECT_GT(ball->transform().Position().x, 3.5f);
}

}  // namespace
