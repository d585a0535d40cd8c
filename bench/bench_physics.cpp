// Cost of one physics step of a game-like scene, through our physics layer
// (transform sync, step, pose write-back, break checks, contact and trigger
// dispatch) and through bare Bullet on the same bodies, joints and solver
// settings, stepped side by side in the same run.
//
// Scene: a 14-part figure joined by 13 spring hinges, gripping (3 breakable
// fixed joints) an 8-body vehicle with 4 fixed joints, a sprung fork and two
// motor wheels; 20 static and 20 dynamic props; 50 boxes falling from 8-33 m.
// 600 steps of 1/60 s. Goals: ratio (ours / bare) <= 1.25, our median < 0.3 ms.
// Counters: ours_median_us, raw_median_us, ratio, ours_p95_us, raw_p95_us. Run with
// --benchmark_repetitions=5 for a spread, --benchmark_format=json for JSON.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/SpringHinge.h"

namespace {

using namespace engine;

constexpr float kStep = 1.f / 60.f;
constexpr int kSteps = 600;
constexpr int kFigureLayer = 8, kVehicleLayer = 9, kPropLayer = 0;

struct BodySpec {
  bool sphere = false;
  Vec2 size;  // box full size, or sphere radius in x
  Vec2 pos;
  float angleDeg = 0;
  float mass = 0;  // 0: static
  int layer = kPropLayer;
  Vec2 velocity;
};

struct JointSpec {
  bool hinge = true;
  int own = -1, other = -1;  // body indices; other -1 is the world
  Vec2 pivot;
  bool useSpring = false;
  JointSpring spring;
  bool useMotor = false;
  JointMotor motor;
  bool useLimits = false;
  JointLimits limits;
  float breakForce = kPhysicsInfinity, breakTorque = kPhysicsInfinity;
};

struct Scene {
  std::vector<BodySpec> bodies;
  std::vector<JointSpec> joints;
  int Add(BodySpec b) {
    bodies.push_back(b);
    return static_cast<int>(bodies.size()) - 1;
  }
};

Scene MakeScene() {
  Scene s;
  auto box = [&](Vec2 pos, Vec2 size, float mass, int layer, float angle = 0) {
    BodySpec b;
    b.size = size;
    b.pos = pos;
    b.mass = mass;
    b.layer = layer;
    b.angleDeg = angle;
    return s.Add(b);
  };
  auto ball = [&](Vec2 pos, float r, float mass, int layer) {
    BodySpec b;
    b.sphere = true;
    b.size = {r, r};
    b.pos = pos;
    b.mass = mass;
    b.layer = layer;
    return s.Add(b);
  };
  auto hinge = [&](int own, int other, Vec2 pivot, float k, float c, float target) {
    JointSpec j;
    j.own = own;
    j.other = other;
    j.pivot = pivot;
    j.useSpring = true;
    j.spring = {k, c, target};
    j.breakForce = j.breakTorque = 30000;
    s.joints.push_back(j);
  };
  auto fixed = [&](int own, int other, Vec2 pivot, float limit) {
    JointSpec j;
    j.hinge = false;
    j.own = own;
    j.other = other;
    j.pivot = pivot;
    j.breakForce = j.breakTorque = limit;
    s.joints.push_back(j);
  };

  // Static props: ground, ramp, blocks, a wall and shelves for the boxes.
  box({30, -0.5f}, {200, 1}, 0, kPropLayer);
  box({12, 0.6f}, {6, 0.3f}, 0, kPropLayer, 12);
  for (int i = 0; i < 10; ++i) box({20.f + 3 * i, 0.4f}, {0.8f, 0.8f}, 0, kPropLayer);
  box({52, 3}, {1, 6}, 0, kPropLayer);
  for (int i = 0; i < 8; ++i) box({4.f + 4.5f * i, 6}, {3, 0.2f}, 0, kPropLayer);
  // Dynamic props between the blocks.
  for (int k = 0; k < 10; ++k) {
    box({21.2f + 3 * k, 0.25f}, {0.5f, 0.5f}, 2, kPropLayer);
    ball({21.8f + 3 * k, 0.25f}, 0.25f, 2, kPropLayer);
  }

  // Vehicle (8 bodies).
  const int chassis = box({0, 0.9f}, {2, 0.4f}, 20, kVehicleLayer);
  const int seat = box({-0.4f, 1.2f}, {0.4f, 0.2f}, 2, kVehicleLayer);
  const int handle = box({0.95f, 2.1f}, {0.1f, 2}, 2, kVehicleLayer);
  const int bumper = box({1.1f, 0.8f}, {0.2f, 0.3f}, 2, kVehicleLayer);
  const int rearArm = box({-0.8f, 0.6f}, {0.4f, 0.1f}, 2, kVehicleLayer);
  const int fork = box({0.8f, 0.6f}, {0.1f, 0.4f}, 2, kVehicleLayer);
  const int rearWheel = ball({-0.9f, 0.35f}, 0.35f, 3, kVehicleLayer);
  const int frontWheel = ball({0.8f, 0.35f}, 0.35f, 3, kVehicleLayer);
  fixed(seat, chassis, {-0.4f, 1.1f}, kPhysicsInfinity);
  fixed(handle, chassis, {0.95f, 1.1f}, kPhysicsInfinity);
  fixed(bumper, chassis, {1.05f, 0.8f}, kPhysicsInfinity);
  fixed(rearArm, chassis, {-0.7f, 0.7f}, kPhysicsInfinity);
  {
    JointSpec j;
    j.own = fork;
    j.other = chassis;
    j.pivot = {0.8f, 0.8f};
    j.useSpring = true;
    j.spring = {2000, 20, 0};
    j.useLimits = true;
    j.limits = {-15, 15, 0};
    s.joints.push_back(j);
  }
  for (auto [wheel, arm] : {std::pair{rearWheel, rearArm}, std::pair{frontWheel, fork}}) {
    JointSpec j;
    j.own = wheel;
    j.other = arm;
    j.pivot = s.bodies[wheel].pos;
    j.useMotor = true;
    j.motor = {-720, 40, true};
    s.joints.push_back(j);
  }

  // Figure (14 parts, 13 spring hinges), on the vehicle.
  const int spine1 = box({0, 2.2f}, {0.25f, 0.4f}, 1, kFigureLayer);
  const int spine2 = box({0, 2.6f}, {0.25f, 0.4f}, 1, kFigureLayer);
  const int spine3 = box({0, 3.0f}, {0.25f, 0.4f}, 1, kFigureLayer);
  const int head = box({0, 3.45f}, {0.3f, 0.3f}, 1, kFigureLayer);
  hinge(spine2, spine1, {0, 2.4f}, 100, 3, -10);
  hinge(spine3, spine2, {0, 2.8f}, 100, 3, -10);
  hinge(head, spine3, {0, 3.2f}, 120, 0, -25);
  int hands[2], feet[2];
  for (int side = 0; side < 2; ++side) {
    const int upper = box({0.25f, 3.1f}, {0.4f, 0.1f}, 1, kFigureLayer);
    const int lower = box({0.65f, 3.1f}, {0.4f, 0.1f}, 1, kFigureLayer);
    hinge(upper, spine3, {0.05f, 3.1f}, 35, 2, side ? -30.f : 90.f);
    hinge(lower, upper, {0.45f, 3.1f}, 35, 2, side ? 0.f : 60.f);
    hands[side] = lower;
    const int thigh = box({0, 1.8f}, {0.12f, 0.4f}, 1, kFigureLayer);
    const int shin = box({0, 1.4f}, {0.12f, 0.4f}, 1, kFigureLayer);
    const int foot = box({0.1f, 1.15f}, {0.25f, 0.1f}, 1, kFigureLayer);
    hinge(thigh, spine1, {0, 2.0f}, 45, 3, side ? 75.f : -25.f);
    hinge(shin, thigh, {0, 1.6f}, 45, 3, side ? -60.f : 0.f);
    hinge(foot, shin, {0, 1.2f}, 90, 0, side ? -5.f : 5.f);
    feet[side] = foot;
  }
  (void)head;
  // Grips: both hands on the handle bar, one foot on the chassis.
  fixed(hands[0], handle, {0.85f, 3.1f}, 3000);
  fixed(hands[1], handle, {0.85f, 3.1f}, 3000);
  fixed(feet[0], chassis, {0.1f, 1.1f}, 3000);
  for (int i = chassis; i < static_cast<int>(s.bodies.size()); ++i) s.bodies[i].velocity = {6, 0};

  // Falling boxes from 8 to 33 m.
  for (int i = 0; i < 50; ++i)
    box({5.f + (i % 10) * 3.5f, 8.f + (i / 10) * 5.f + (i % 3) * 0.5f}, {0.4f, 0.4f}, 1, kPropLayer);
  return s;
}

// Counts what a game part would react to, so dispatch has receivers.
class PartCounter : public Component {
 public:
  int contacts = 0, breaks = 0;
  void OnCollisionEnter(const Collision& c) override { contacts += c.ContactCount(); }
  void OnCollisionStay(const Collision&) override { ++contacts; }
  void OnJointBreak(float) override { ++breaks; }
};

// ------------------------------------------------------------- our layer

struct OurWorld {
  std::unique_ptr<World> world;
  PhysicsWorld* physics = nullptr;
  std::vector<GameObject*> objects;

  explicit OurWorld(const Scene& s) {
    world = std::make_unique<World>();
    PhysicsSettings settings;
    settings.layersPath = "";
    physics = world->AddSystem(std::make_unique<PhysicsWorld>(*world, settings));
    physics->SetLayerCollision(kFigureLayer, kFigureLayer, false);
    physics->SetLayerCollision(kVehicleLayer, kVehicleLayer, false);
    for (const BodySpec& b : s.bodies) {
      GameObject* o = world->CreateObject("Body");
      o->SetLayer(b.layer);
      o->transform().SetPositionAndRotation({b.pos.x, b.pos.y, 0}, Quat::Euler(0, 0, b.angleDeg));
      if (b.sphere)
        o->AddComponent<SphereCollider>()->SetRadius(b.size.x);
      else
        o->AddComponent<BoxCollider>()->SetSize({b.size.x, b.size.y, 1});
      if (b.mass > 0) {
        auto* rb = o->AddComponent<RigidBody>();
        rb->SetMass(b.mass);
        rb->SetVelocity({b.velocity.x, b.velocity.y, 0});
        o->AddComponent<PartCounter>();
      }
      objects.push_back(o);
    }
    for (const JointSpec& j : s.joints) {
      GameObject* o = objects[j.own];
      Joint* joint;
      if (j.hinge) {
        auto* h = o->AddComponent<HingeJoint>();
        h->SetSpring(j.spring);
        h->SetUseSpring(j.useSpring);
        h->SetMotor(j.motor);
        h->SetUseMotor(j.useMotor);
        h->SetLimits(j.limits);
        h->SetUseLimits(j.useLimits);
        joint = h;
      } else {
        joint = o->AddComponent<FixedJoint>();
      }
      joint->connectedBody = j.other >= 0 ? objects[j.other]->GetComponent<RigidBody>() : nullptr;
      joint->SetAnchor(o->transform().InverseTransformPoint({j.pivot.x, j.pivot.y, 0}));
      joint->SetBreakForce(j.breakForce);
      joint->SetBreakTorque(j.breakTorque);
    }
  }
  void Step() { physics->FixedStep(*world, kStep); }
  void AfterStep() { world->FlushDestroyed(); }  // broken joints go at the end of the phase
};

// ------------------------------------------------------------- bare Bullet

// The same static-static rejection and layer test as our layer's filter.
struct RawFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    auto* ca = static_cast<btCollisionObject*>(a->m_clientObject);
    auto* cb = static_cast<btCollisionObject*>(b->m_clientObject);
    return !(ca->isStaticObject() && cb->isStaticObject());
  }
};

struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  RawFilter filter;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;

  static float Damping(float drag) {  // as our layer converts a per-second drag
    if (drag <= 0) return 0;
    return 1.f - std::pow(1.f / (1.f + kStep * drag), 1.f / kStep);
  }

  explicit RawWorld(const Scene& s) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 10;
    world.getSolverInfo().m_erp = 0.8f;
    auto row = [](int layer) -> int {
      std::uint32_t mask = ~0u;
      if (layer == kFigureLayer) mask &= ~(1u << kFigureLayer);
      if (layer == kVehicleLayer) mask &= ~(1u << kVehicleLayer);
      return static_cast<int>(mask);
    };
    std::vector<btRigidBody*> bodies;
    for (const BodySpec& b : s.bodies) {
      std::unique_ptr<btCollisionShape> shape;
      if (b.sphere) {
        shape = std::make_unique<btSphereShape>(b.size.x);
      } else {
        const btVector3 h(b.size.x / 2, b.size.y / 2, 0.5f);
        auto box = std::make_unique<btBoxShape>(h);
        box->setMargin(std::min(0.04f, 0.25f * std::min({h.x(), h.y(), h.z()})));
        shape = std::move(box);
      }
      const btTransform pose(btQuaternion(btVector3(0, 0, 1), b.angleDeg * kDeg2Rad),
                             btVector3(b.pos.x, b.pos.y, 0));
      const int group = static_cast<int>(1u << b.layer);
      if (b.mass > 0) {
        btVector3 inertia;
        shape->calculateLocalInertia(b.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape.get(), inertia);
        info.m_friction = 0.6f;
        info.m_linearDamping = Damping(0);
        info.m_angularDamping = Damping(0.05f);
        auto rb = std::make_unique<btRigidBody>(info);
        rb->setCenterOfMassTransform(pose);
        rb->setLinearFactor(btVector3(1, 1, 0));
        rb->setAngularFactor(btVector3(0, 0, 1));
        rb->setFlags(0);
        rb->setLinearVelocity(btVector3(b.velocity.x, b.velocity.y, 0));
        world.addRigidBody(rb.get(), group, row(b.layer));
        bodies.push_back(rb.get());
        objects.push_back(std::move(rb));
      } else {
        auto co = std::make_unique<btCollisionObject>();
        co->setCollisionShape(shape.get());
        co->setWorldTransform(pose);
        co->setFriction(0.6f);
        co->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(co.get(), group, row(b.layer));
        bodies.push_back(nullptr);
        objects.push_back(std::move(co));
      }
      shapes.push_back(std::move(shape));
    }
    for (const JointSpec& j : s.joints) {
      btRigidBody& b = *bodies[j.own];
      btRigidBody& a = j.other >= 0 ? *bodies[j.other] : btTypedConstraint::getFixedBody();
      const btTransform pivot(btQuaternion::getIdentity(), btVector3(j.pivot.x, j.pivot.y, 0));
      const btTransform fa = a.getCenterOfMassTransform().inverse() * pivot;
      const btTransform fb = b.getCenterOfMassTransform().inverse() * pivot;
      std::unique_ptr<btTypedConstraint> c;
      if (j.hinge) {
        auto h = std::make_unique<detail::SpringHinge>(a, b, fa, fb);
        h->SetSpring(j.useSpring, j.spring.spring, j.spring.damper, j.spring.targetPosition * kDeg2Rad);
        if (j.useLimits)
          h->setLimit(-j.limits.max * kDeg2Rad, -j.limits.min * kDeg2Rad, 0.9f, 0.3f, 0);
        else
          h->setLimit(1, -1);
        h->enableAngularMotor(j.useMotor, -j.motor.targetVelocity * kDeg2Rad, j.motor.force * kStep);
        c = std::move(h);
      } else {
        auto f = std::make_unique<btFixedConstraint>(a, b, fa, fb);
        for (int axis = 0; axis < 6; ++axis) f->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
        c = std::move(f);
      }
      c->setOverrideNumSolverIterations(20);
      world.addConstraint(c.get(), true);
      constraints.push_back(std::move(c));
    }
  }
  ~RawWorld() {
    for (auto& c : constraints) world.removeConstraint(c.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  void Step() { world.stepSimulation(kStep, 1, kStep); }
};

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * (v.size() - 1))];
}

void BM_PhysicsStep(benchmark::State& state) {
  Log::SetQuiet(true);
  const Scene scene = MakeScene();
  double oursMedian = 0, rawMedian = 0, oursP95 = 0, rawP95 = 0;
  int pairs = 0, joints = 0;
  for (auto _ : state) {
    OurWorld ours(scene);
    RawWorld raw(scene);
    std::vector<double> tOurs, tRaw;
    tOurs.reserve(kSteps);
    tRaw.reserve(kSteps);
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < kSteps; ++i) {
      auto t0 = Clock::now();
      ours.Step();
      auto t1 = Clock::now();
      raw.Step();
      auto t2 = Clock::now();
      ours.AfterStep();
      tOurs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      tRaw.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    oursMedian = Percentile(tOurs, 0.5);
    rawMedian = Percentile(tRaw, 0.5);
    oursP95 = Percentile(tOurs, 0.95);
    rawP95 = Percentile(tRaw, 0.95);
    const auto stats = ours.physics->GetStats();
    pairs = stats.touchingPairs;
    joints = stats.joints;
    state.SetIterationTime(oursMedian * 1e-6);
  }
  state.counters["ours_median_us"] = oursMedian;
  state.counters["raw_median_us"] = rawMedian;
  state.counters["ratio"] = oursMedian / rawMedian;
  state.counters["ours_p95_us"] = oursP95;
  state.counters["raw_p95_us"] = rawP95;
  state.counters["joints_left"] = joints;
  state.counters["touching_pairs"] = pairs;
  std::printf(
      "physics step (median of %d): ours %.1f us, bare Bullet %.1f us, ratio %.3f (goal <= 1.25, ours < 300 "
      "us); "
      "p95 ours %.1f us, bare %.1f us; %d joints left, %d touching pairs\n",
      kSteps, oursMedian, rawMedian, oursMedian / rawMedian, oursP95, rawP95, joints, pairs);
}
BENCHMARK(BM_PhysicsStep)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
