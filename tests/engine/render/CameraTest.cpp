// Camera conversions between world, screen and rays, and which camera is main.
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"

namespace engine {
namespace {

void ExpectNear(Vec3 got, Vec3 want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

class CameraTest : public ::testing::Test {
 protected:
  Camera* Make(Vec3 position, bool orthographic) {
    GameObject* o = world_.CreateObject("Cam");
    o->transform().SetPosition(position);
    Camera* c = o->AddComponent<Camera>();
    c->orthographic = orthographic;
    c->orthographicSize = 8;
    c->fieldOfView = 60;
    return c;
  }
  World world_;
};

TEST_F(CameraTest, OrthographicConversionsMatchTheViewSize) {
  // No renderer: the conversions use 1280 x 720; size 8 gives 45 px per unit.
  Camera* c = Make({1, 1, -10}, true);
  ExpectNear(c->WorldToScreenPoint({3, 2, 0}), {640 + 90, 360 - 45, 10});
  ExpectNear(c->ScreenToWorldPoint({640 + 90, 360 - 45, 10}), {3, 2, 0});
  ExpectNear(c->ScreenToWorldPoint({0, 0, 10}), {1 - 8 * 16.f / 9.f, 9, 0});

  Ray ray = c->ScreenPointToRay({640 + 90, 360 - 45});
  ExpectNear(ray.origin, {3, 2, -10 + c->nearClipPlane});
  ExpectNear(ray.direction, {0, 0, 1});
}

TEST_F(CameraTest, PerspectiveRoundTripsAndRaysPassThroughThePoint) {
  Camera* c = Make({0, 0, -10}, false);
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{3, -2, 15}, Vec3{-7, 4, 40}}) {
    Vec3 s = c->WorldToScreenPoint(p);
    ExpectNear(c->ScreenToWorldPoint(s), p, 1e-3f);
    Ray ray = c->ScreenPointToRay({s.x, s.y});
    EXPECT_NEAR(ray.direction.Length(), 1.f, 1e-5f);
    // Distance from p to the ray's line.
    Vec3 d = p - ray.origin;
    Vec3 off = d - ray.direction * Vec3::Dot(d, ray.direction);
    EXPECT_LT(off.Length(), 1e-3f);
  }
  // Parallax: deeper points move less on screen when the camera moves.
  float nearBefore = c->WorldToScreenPoint({0, 0, 0}).x, farBefore = c->WorldToScreenPoint({0, 0, 30}).x;
  c->transform().SetPosition({1, 0, -10});
  float nearShift = nearBefore - c->WorldToScreenPoint({0, 0, 0}).x;
  float farShift = farBefore - c->WorldToScreenPoint({0, 0, 30}).x;
  EXPECT_NEAR(nearShift / farShift, 4.f, 1e-3f);  // depths 10 and 40
}

TEST_F(CameraTest, TurnedCameraTurnsTheConversions) {
  Camera* c = Make({0, 0, -10}, true);
  c->transform().SetEulerAngles({0, 0, 90});
  // The camera's right is world up: a point above it shows right of centre.
  ExpectNear(c->WorldToScreenPoint({0, 2, 0}), {640 + 90, 360, 10});
}

TEST_F(CameraTest, MainPrefersTheTaggedCameraThenOrthographic) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* persp = Make({0, 0, -10}, false);
  EXPECT_EQ(Camera::Main(), persp);
  Camera* ortho = Make({0, 0, -10}, true);
  EXPECT_EQ(Camera::Main(), ortho);
  Camera* tagged = Make({0, 0, -10}, false);
  tagged->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), tagged);
  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), ortho);
  world_.Destroy(&ortho->gameObject());
  world_.FlushDestroyed();
  EXPECT_EQ(Camera::Main(), persp);
}

}  // namespace
}  // namespace engine
