// The follow camera: the jump to a new target, the lag-dependent widening of
// the view, the settling back to size 8, and the spring step itself.
#include "game/run/CameraFl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Camera.h"

using engine::Vec3;

namespace {

constexpr float kFrame = 1.f / 60.f;

class CameraFlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::GameObject* cam = world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
    camera->orthographicSize = 8;
    follow = cam->AddComponent<CameraFl>();
    target = world.CreateObject("Target");
    target->transform().SetPosition({3, 2, 0});
  }
  // Moves the target by `velocity` per second for `seconds`, one frame at a time.
  void Run(Vec3 velocity, float seconds) {
    const int n = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < n; ++i) {
      target->transform().Translate(velocity * kFrame);
      world.Frame(kFrame);
    }
  }
  Vec3 CamPos() const { return follow->transform().Position(); }

  engine::World world;
  engine::Camera* camera = nullptr;
  CameraFl* follow = nullptr;
  engine::GameObject* target = nullptr;
};

TEST_F(CameraFlTest, SettingATargetJumpsToItAndSetsTheBaseSize) {
  follow->SetTarGet(&target->transform());
  EXPECT_EQ(CamPos(), (Vec3{3, 2, -10}));
  EXPECT_EQ(follow->_originOrtho, 8.f);
  EXPECT_EQ(follow->Target(), &target->transform());

  follow->SetTarGet(nullptr);
  EXPECT_EQ(follow->Target(), nullptr);
  Run({5, 0, 0}, 1);
  EXPECT_EQ(CamPos(), (Vec3{3, 2, -10})) << "no target: the camera stays";
}

TEST_F(CameraFlTest, TheViewWidensWithTheLagAndSettlesBackToEight) {
  // A critically damped follower trails a steady target by speed x smoothing
  // time, so the view tends to 8 x (1 + 0.1 x speed) (without the size cap).
  follow->_maxOrtho = 0;
  float previous = 8;
  for (float speed : {2.f, 5.f, 10.f, 20.f}) {
    SCOPED_TRACE(speed);
    target->transform().SetPosition({0, 0, 0});
    follow->SetTarGet(&target->transform());
    follow->Velocity_ = {};
    follow->_orthoVelocity = 0;
    camera->orthographicSize = 8;
    Run({speed * 0.6f, speed * 0.8f, 0}, 12);
    const float lag = engine::Vec2::Distance(target->transform().Position().xy(), CamPos().xy());
    EXPECT_NEAR(lag, speed, 0.02f * speed);
    EXPECT_NEAR(follow->OrthoSize(), 8 * (1 + 0.1f * speed), 0.02f * speed);
    EXPECT_GT(follow->OrthoSize(), previous) << "faster runs widen the view more";
    EXPECT_EQ(CamPos().z, -10.f);
    previous = follow->OrthoSize();

    Run({}, 15);  // the figure lies still
    EXPECT_NEAR(follow->OrthoSize(), 8, 1e-3f);
    EXPECT_NEAR(CamPos().x, target->transform().Position().x, 1e-3f);
    EXPECT_NEAR(CamPos().y, target->transform().Position().y, 1e-3f);
  }
}

TEST_F(CameraFlTest, NothingMovesWhenFollowingIsOffPausedOrTheTargetIsGone) {
  follow->SetTarGet(&target->transform());
  follow->IsTargetFollow_ = false;
  Run({5, 0, 0}, 1);
  EXPECT_EQ(CamPos(), (Vec3{3, 2, -10}));
  EXPECT_EQ(follow->OrthoSize(), 8.f);

  // Time scale 0 (a pause) must leave the camera where it is, with no NaN.
  follow->IsTargetFollow_ = true;
  Run({5, 0, 0}, 0.5f);
  const Vec3 at = CamPos();
  const float size = follow->OrthoSize();
  world.time().SetTimeScale(0);
  Run({0, 0, 0}, 0.5f);
  EXPECT_EQ(CamPos(), at);
  EXPECT_EQ(follow->OrthoSize(), size);
  EXPECT_TRUE(std::isfinite(follow->Velocity_.x) && std::isfinite(follow->_orthoVelocity));
  world.time().SetTimeScale(1);

  // The figure is destroyed at every reset; a camera still pointing at it stops.
  world.Destroy(target);
  world.Frame(kFrame);
  EXPECT_EQ(follow->Target(), nullptr);
  const Vec3 still = CamPos();
  world.Frame(kFrame);
  EXPECT_EQ(CamPos(), still);
}

TEST(CameraFlSmoothDampTest, ApproachesAStillTargetWithoutOvershoot) {
  struct Case {
    float from, to, smoothTime, dt, velocity;
  };
  // The last two arrive fast enough to cross the target within a frame: they stop on it.
  for (Case c : {Case{0, 10, 1, 1.f / 60, 0}, Case{10, -4, 0.3f, 1.f / 30, 0}, Case{0, 1, 0.05f, 0.25f, 0},
                 Case{5, 5, 1, 0.1f, 0}, Case{0, 3, 0, 1.f / 60, 0}, Case{0, 1, 1, 1.f / 60, 100},
                 Case{4, 0, 0.5f, 1.f / 60, -400}}) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " time " << c.smoothTime << " dt " << c.dt
                                    << " v " << c.velocity);
    float x = c.from, v = c.velocity;
    const float sign = c.to >= c.from ? 1.f : -1.f;
    for (int i = 0; i < 2000; ++i) {
      const float next = CameraFl::SmoothDamp(x, c.to, v, c.smoothTime, c.dt);
      ASSERT_GE((next - x) * sign, -1e-6f) << "moves away from the target";
      ASSERT_LE((next - c.to) * sign, 1e-6f) << "overshoots";
      x = next;
    }
    EXPECT_NEAR(x, c.to, 1e-4f);
  }
  // Half-way after about 0.84 smoothing times, as the exact spring (1 + wt) e^-wt with w = 2/T.
  float x = 0, v = 0;
  for (int i = 0; i < 50; ++i) x = CameraFl::SmoothDamp(x, 1, v, 1, 1.f / 60);
  EXPECT_NEAR(x, 1 - (1 + 2 * 50.f / 60) * std::exp(-2 * 50.f / 60), 2e-3f);
  // A zero frame time changes nothing.
  float vel = 3;
  EXPECT_EQ(CameraFl::SmoothDamp(2, 7, vel, 1, 0), 2.f);
  EXPECT_EQ(vel, 3.f);
}

}  // namespace
