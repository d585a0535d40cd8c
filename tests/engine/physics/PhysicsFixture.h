/*
 * Gives each test its own world with one physics system in it, and short ways to fill that world,
 * move time on and see what came of it. Box and Ball put objects into the world, Steps runs it
 * frame by frame, and a Recorder added to an object keeps what the engine called on it for checks
 * afterwards. Tests change gravity and layer rules through the physics pointer, which the
 * constructor fills before a test body runs.
 */
#pragma once
// A small world with a physics system and helpers to make bodies quickly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine::test {

// One frame of game time: Steps(60) moves the world on by a second.
constexpr float kStep = 1.f / 60.f;

// Records every physics callback its object receives, in order.
class Recorder : public Component {
 public:
  std::vector<std::string> log;
  std::vector<Collision> enters;
  std::vector<float> breaks;
  // Matches at position 0 only, so "enter" counts "enter:Ground" but not the trigger entry
  // "tenter:Zone".
  int Count(const std::string& prefix) const {
    int n = 0;
    for (auto& l : log) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  void OnCollisionEnter(const Collision& c) override {
    log.push_back("enter:" + c.gameObject->Name());
    enters.push_back(c);
  }
  void OnCollisionStay(const Collision& c) override { log.push_back("stay:" + c.gameObject->Name()); }
  void OnCollisionExit(const Collision& c) override { log.push_back("exit:" + c.gameObject->Name()); }
  void OnTriggerEnter(Collider& c) override { log.push_back("tenter:" + c.gameObject().Name()); }
  void OnTriggerStay(Collider& c) override { log.push_back("tstay:" + c.gameObject().Name()); }
  void OnTriggerExit(Collider& c) override { log.push_back("texit:" + c.gameObject().Name()); }
  void OnJointBreak(float force) override {
    log.push_back("break");
    breaks.push_back(force);
  }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() {
    PhysicsSettings settings;
    settings.layersPath = "";  // every layer collides unless a test says otherwise
    // The world takes over the system, so `physics` is a borrowed pointer to use only while
    // `world` lives.
    physics = world.AddSystem(std::make_unique<PhysicsWorld>(world, settings));
  }

  // A box; mass 0 makes it static (no RigidBody).
  GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, float mass, int layer = 0) {
    GameObject* o = world.CreateObject(name);
    o->SetLayer(layer);
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->SetSize(size);
    if (mass > 0) o->AddComponent<RigidBody>()->SetMass(mass);
    return o;
  }
  GameObject* Ball(const std::string& name, Vec3 pos, float radius, float mass, int layer = 0) {
    GameObject* o = world.CreateObject(name);
    o->SetLayer(layer);
    o->transform().SetPosition(pos);
    o->AddComponent<SphereCollider>()->SetRadius(radius);
    if (mass > 0) o->AddComponent<RigidBody>()->SetMass(mass);
    return o;
  }
  // The top face lies at y = 0 (centre -0.5, height 1) and runs from x = -20 to 20.
  GameObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {40, 1, 1}, 0); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kStep);
  }
  static RigidBody* Body(GameObject* o) { return o->GetComponent<RigidBody>(); }

  World world;
  PhysicsWorld* physics = nullptr;
};

}  // namespace engine::test
