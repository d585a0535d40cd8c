#pragma once
// The ragdoll test world (interface, physics, the run controller) plus
// helpers for props: templates from inline JSON, plain bodies and boxes.
#include <string>

#include "engine/core/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "tests/game/ragdoll/RagdollFixture.h"

namespace props_test {

using ragdoll_test::kFrame;

class PropsWorld : public ragdoll_test::RagdollWorld {
 protected:
  // A hidden template built from JSON text; fails the test on a load error.
  engine::GameObject* Template(const std::string& json) {
    engine::LogCapture log;
    engine::GameObject* t = engine::templates::LoadFromJson(World(), engine::Json::parse(json), "fixture");
    EXPECT_NE(t, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << json;
    return t;
  }
  template <typename T>
  T* Make(engine::GameObject* tmpl, engine::Vec3 at = {}) {
    engine::GameObject* o = World().Instantiate(*tmpl, nullptr, at, engine::Quat{});
    return o ? o->GetComponent<T>() : nullptr;
  }

  // A dynamic box of `mass` at `pos`, without gravity unless asked.
  engine::RigidBody* Box(engine::Vec3 pos, engine::Vec3 size = {0.5f, 0.5f, 1}, float mass = 1, int layer = 0,
                         bool gravity = false) {
    auto* o = World().CreateObject("Box");
    o->SetLayer(layer);
    o->transform().SetPosition(pos);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
    auto* rb = o->AddComponent<engine::RigidBody>();
    rb->SetMass(mass);
    rb->SetUseGravity(gravity);
    return rb;
  }
  // A static box (no body) at `pos`.
  engine::GameObject* Wall(engine::Vec3 pos, engine::Vec3 size) {
    auto* o = World().CreateObject("Wall");
    o->transform().SetPosition(pos);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
    return o;
  }
  int Count(const std::string& name, engine::GameObject* under) {
    int n = 0;
    for (auto& c : under->Children()) n += !c->IsDestroyed() && c->Name() == name;
    return n;
  }
};

}  // namespace props_test
