#pragma once
// A bare world with the interface and physics systems, the real run
// controller (no scene around it), and helpers to make the first character,
// ground and thrown bodies. Frames run at 1/60 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/UISystem.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/StickMan.h"
#include "game/ragdoll/StickManPart.h"
#include "game/run/GamePlayCTL.h"

namespace ragdoll_test {

constexpr float kFrame = 1.f / 60.f;

class RagdollWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Random::Seed(11);
    world_ = std::make_unique<engine::World>();
    world_->AddSystem(std::make_unique<engine::ui::UISystem>());
    physics = world_->AddSystem(std::make_unique<engine::PhysicsWorld>(*world_));
    auto* ctlObject = world_->CreateObject("GamePlayCTL");
    ctl = ctlObject->AddComponent<GamePlayCTL>();
  }
  void TearDown() override { world_.reset(); }

  engine::World& World() { return *world_; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_->Frame(kFrame);
  }
  // Frames until pred holds (at most n); true when it did.
  template <typename Pred>
  bool FramesUntil(int n, Pred pred) {
    for (int i = 0; i < n; ++i) {
      if (pred()) return true;
      world_->Frame(kFrame);
    }
    return pred();
  }

  // The first character at `position`, posed standing; null when it failed.
  StickMan* MakeFigure(engine::Vec3 position, const std::string& pose = "1_Stand_NoVehicleNeck") {
    engine::GameObject* tpl = engine::templates::Load(*world_, "Characters/Stickman");
    if (!tpl) return nullptr;
    engine::GameObject* o = world_->Instantiate(*tpl, nullptr, position, engine::Quat{});
    StickMan* s = o ? o->GetComponent<StickMan>() : nullptr;
    if (s && !pose.empty()) s->SetPose(pose);
    return s;
  }

  // A static ground box whose top is at y = top.
  engine::GameObject* MakeGround(float top, float width = 200) {
    auto* g = world_->CreateObject("Ground");
    g->transform().SetPosition({0, top - 0.5f, 0});
    g->AddComponent<engine::BoxCollider>()->SetSize({width, 1, 1});
    g->AddComponent<Ground>();
    return g;
  }

  // A dynamic ball of `mass` at `pos` moving with `velocity`.
  engine::RigidBody* Throw(engine::Vec3 pos, engine::Vec3 velocity, float mass = 5, float radius = 0.12f) {
    auto* b = world_->CreateObject("Ball");
    b->transform().SetPosition(pos);
    b->AddComponent<engine::SphereCollider>()->SetRadius(radius);
    auto* rb = b->AddComponent<engine::RigidBody>();
    rb->SetMass(mass);
    rb->SetUseGravity(false);
    rb->SetVelocity(velocity);
    return rb;
  }

  // Launches without the arrow push (the figure just turns into a ragdoll).
  static void LaunchInPlace(StickMan* s) {
    if (s->ArrowEnd_) s->ArrowEnd_->SetActive(false);
    s->AddArowForce_(0);
  }

  int Score(ScoreEnum kind) { return ctl->AllScores[kind]; }

  engine::PhysicsWorld* physics = nullptr;
  GamePlayCTL* ctl = nullptr;

 private:
  std::unique_ptr<engine::World> world_;
};

}  // namespace ragdoll_test
