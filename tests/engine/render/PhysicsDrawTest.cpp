// Drawing with physics: objects moved by physics are drawn between the last
// two physics states (children of a body included), and the debug overlay.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {
namespace {

using namespace engine::testing;

TEST(SpriteInterpolation, BodiesAndTheirChildrenDrawAtTheInterpolatedPose) {
  for (auto mode : {RigidbodyInterpolation::Interpolate, RigidbodyInterpolation::None}) {
    SCOPED_TRACE(mode == RigidbodyInterpolation::None ? "no interpolation" : "interpolated");
    RenderScene s;
    ASSERT_TRUE(s.Ok());
    s.world->AddSystem(std::make_unique<PhysicsWorld>(*s.world));
    s.AddCamera();
    SpriteRenderer* body = s.AddShape("Body", {0, 0, 0}, RectShape(0.5f, 0.5f, "#ff0000"));
    body->gameObject().AddComponent<BoxCollider>();
    auto* rb = body->gameObject().AddComponent<RigidBody>();
    rb->SetUseGravity(false);
    rb->SetInterpolation(mode);
    GameObject* child = s.world->CreateObject("Marker", &body->gameObject());
    child->transform().SetLocalPosition({0, 2, 0});
    child->AddComponent<SpriteRenderer>()->SetShape(RectShape(0.5f, 0.5f, "#00ff00"));

    s.Frame();  // the body is made in this frame's step
    rb->SetVelocity({60, 0, 0});
    s.world->Frame(1.f / 60.f);   // one step: x = 1
    s.world->Frame(1.5f / 60.f);  // one more step (x = 2) and half a step left over
    ASSERT_NEAR(body->transform().Position().x, 2.f, 0.05f);
    // Interpolated: drawn at x = 1.5 (pixel 177), not at the transform (pixel 182.5).
    const float drawnX = mode == RigidbodyInterpolation::None ? 2.f : 1.5f;
    const int px = static_cast<int>(160 + drawnX * 11.25f);
    const int other = static_cast<int>(160 + (3.5f - drawnX) * 11.25f);
    EXPECT_PIXEL(s, px, 90, kRed);
    EXPECT_PIXEL(s, other, 90, kBlack);
    EXPECT_PIXEL(s, px, static_cast<int>(90 - 2 * 11.25f), kGreen);
    EXPECT_PIXEL(s, other, static_cast<int>(90 - 2 * 11.25f), kBlack);
  }
}

TEST(PhysicsDebugOverlay, ColliderOutlinesAreDrawnOnlyWhenAskedFor) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "debug drawing on" : "off");
    RenderScene s;
    ASSERT_TRUE(s.Ok());
    auto* physics = s.world->AddSystem(std::make_unique<PhysicsWorld>(*s.world));
    physics->SetDebugDraw(on);
    s.AddCamera();
    GameObject* box = s.world->CreateObject("Box");
    box->AddComponent<BoxCollider>();  // 1 x 1 at the origin: edges 5.6 px either side of the centre
    s.Frame();
    int lit = 0;
    for (int x = 160 - 9; x <= 160 + 9; ++x) lit += !Near(s.Pixel(x, 90), kBlack, 10);
    if (on)
      EXPECT_GE(lit, 2) << "both vertical edges cross the middle row";
    else
      EXPECT_EQ(lit, 0);
  }
}

}  // namespace
}  // namespace engine
