// Cost of one physics step of game-like scenes, through our physics layer
// (transform sync, step, pose write-back, break checks, contact and trigger
// dispatch) and through bare Bullet on the same bodies, joints and solver
// settings, stepped side by side in the same run.
//
// Scenes (600 steps of 1/60 s each):
//   base      - a 14-part figure joined by 13 spring hinges, gripping (3
//               breakable fixed joints) an 8-body vehicle with 4 fixed joints,
//               a sprung fork and two motor wheels; 20 static and 20 dynamic
//               props; 50 boxes falling from 8-33 m.
//   props200, props800 - the base scene and 200 or 800 more props in stacks
//               (one in twelve static), which come to rest and sleep, as the
//               props of a map do.
//   figures8  - the base scene with eight figures on eight vehicles driving
//               into each other.
// Both worlds add their bodies and joints in the same order and run the same
// per-step work (free-spinning motors, joint breaks), so they should simulate
// the same thing; before the ratio is printed, the benchmark checks that they
// did: the same awake bodies and contact points, step by step. A mismatch
// fails the benchmark instead of printing a meaningless ratio.
// Goals: ratio (ours / bare) <= 1.25 in every scene, our median < 0.3 ms on base.
// Counters: ours_median_us, raw_median_us, ratio, ours_p95_us, raw_p95_us,
// awake_bodies and contact_points (per step, averaged). Run with
// --benchmark_format=json for JSON.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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
#include "engine/physics/detail/PhysicsImpl.h"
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
  Vec2 anchor;               // pivot relative to the own body (no body starts turned)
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

  int Box(Vec2 pos, Vec2 size, float mass, int layer, float angle = 0) {
    BodySpec b;
    b.size = size;
    b.pos = pos;
    b.mass = mass;
    b.layer = layer;
    b.angleDeg = angle;
    bodies.push_back(b);
    return static_cast<int>(bodies.size()) - 1;
  }
  int Ball(Vec2 pos, float r, float mass, int layer) {
    BodySpec b;
    b.sphere = true;
    b.size = {r, r};
    b.pos = pos;
    b.mass = mass;
    b.layer = layer;
    bodies.push_back(b);
    return static_cast<int>(bodies.size()) - 1;
  }
  Vec2 Anchor(int own, Vec2 pivot) const { return pivot - bodies[own].pos; }
  Vec2 Pivot(const JointSpec& j) const { return bodies[j.own].pos + j.anchor; }
  void Hinge(int own, int other, Vec2 pivot, float k, float c, float target) {
    JointSpec j;
    j.own = own;
    j.other = other;
    j.anchor = Anchor(own, pivot);
    j.useSpring = true;
    j.spring = {k, c, target};
    j.breakForce = j.breakTorque = 30000;
    joints.push_back(j);
  }
  void Fixed(int own, int other, Vec2 pivot, float limit) {
    JointSpec j;
    j.hinge = false;
    j.own = own;
    j.other = other;
    j.anchor = Anchor(own, pivot);
    j.breakForce = j.breakTorque = limit;
    joints.push_back(j);
  }

  // A vehicle (8 bodies) with a figure (14 parts) holding on, x0 metres along,
  // moving right at 6 m/s.
  void Rig(float x0) {
    const int first = static_cast<int>(bodies.size());
    auto at = [x0](float x, float y) { return Vec2{x + x0, y}; };
    const int chassis = Box(at(0, 0.9f), {2, 0.4f}, 20, kVehicleLayer);
    const int seat = Box(at(-0.4f, 1.2f), {0.4f, 0.2f}, 2, kVehicleLayer);
    const int handle = Box(at(0.95f, 2.1f), {0.1f, 2}, 2, kVehicleLayer);
    const int bumper = Box(at(1.1f, 0.8f), {0.2f, 0.3f}, 2, kVehicleLayer);
    const int rearArm = Box(at(-0.8f, 0.6f), {0.4f, 0.1f}, 2, kVehicleLayer);
    const int fork = Box(at(0.8f, 0.6f), {0.1f, 0.4f}, 2, kVehicleLayer);
    const int rearWheel = Ball(at(-0.9f, 0.35f), 0.35f, 3, kVehicleLayer);
    const int frontWheel = Ball(at(0.8f, 0.35f), 0.35f, 3, kVehicleLayer);
    Fixed(seat, chassis, at(-0.4f, 1.1f), kPhysicsInfinity);
    Fixed(handle, chassis, at(0.95f, 1.1f), kPhysicsInfinity);
    Fixed(bumper, chassis, at(1.05f, 0.8f), kPhysicsInfinity);
    Fixed(rearArm, chassis, at(-0.7f, 0.7f), kPhysicsInfinity);
    {
      JointSpec j;
      j.own = fork;
      j.other = chassis;
      j.anchor = Anchor(fork, at(0.8f, 0.8f));
      j.useSpring = true;
      j.spring = {2000, 20, 0};
      j.useLimits = true;
      j.limits = {-15, 15, 0};
      joints.push_back(j);
    }
    for (auto [wheel, arm] : {std::pair{rearWheel, rearArm}, std::pair{frontWheel, fork}}) {
      JointSpec j;
      j.own = wheel;
      j.other = arm;
      j.anchor = {0, 0};
      j.useMotor = true;
      j.motor = {-720, 40, true};
      joints.push_back(j);
    }

    const int spine1 = Box(at(0, 2.2f), {0.25f, 0.4f}, 1, kFigureLayer);
    const int spine2 = Box(at(0, 2.6f), {0.25f, 0.4f}, 1, kFigureLayer);
    const int spine3 = Box(at(0, 3.0f), {0.25f, 0.4f}, 1, kFigureLayer);
    const int head = Box(at(0, 3.45f), {0.3f, 0.3f}, 1, kFigureLayer);
    Hinge(spine2, spine1, at(0, 2.4f), 100, 3, -10);
    Hinge(spine3, spine2, at(0, 2.8f), 100, 3, -10);
    Hinge(head, spine3, at(0, 3.2f), 120, 0, -25);
    int hands[2], feet[2];
    for (int side = 0; side < 2; ++side) {
      const int upper = Box(at(0.25f, 3.1f), {0.4f, 0.1f}, 1, kFigureLayer);
      const int lower = Box(at(0.65f, 3.1f), {0.4f, 0.1f}, 1, kFigureLayer);
      Hinge(upper, spine3, at(0.05f, 3.1f), 35, 2, side ? -30.f : 90.f);
      Hinge(lower, upper, at(0.45f, 3.1f), 35, 2, side ? 0.f : 60.f);
      hands[side] = lower;
      const int thigh = Box(at(0, 1.8f), {0.12f, 0.4f}, 1, kFigureLayer);
      const int shin = Box(at(0, 1.4f), {0.12f, 0.4f}, 1, kFigureLayer);
      const int foot = Box(at(0.1f, 1.15f), {0.25f, 0.1f}, 1, kFigureLayer);
      Hinge(thigh, spine1, at(0, 2.0f), 45, 3, side ? 75.f : -25.f);
      Hinge(shin, thigh, at(0, 1.6f), 45, 3, side ? -60.f : 0.f);
      Hinge(foot, shin, at(0, 1.2f), 90, 0, side ? -5.f : 5.f);
      feet[side] = foot;
    }
    // Grips: both hands on the handle bar, one foot on the chassis.
    Fixed(hands[0], handle, at(0.85f, 3.1f), 3000);
    Fixed(hands[1], handle, at(0.85f, 3.1f), 3000);
    Fixed(feet[0], chassis, at(0.1f, 1.1f), 3000);
    for (int i = first; i < static_cast<int>(bodies.size()); ++i) bodies[i].velocity = {6, 0};
  }
};

Scene MakeScene(int rigs, int extraProps) {
  Scene s;
  // Static props: ground, ramp, blocks, a wall and shelves for the boxes.
  s.Box({30, -0.5f}, {200, 1}, 0, kPropLayer);
  s.Box({12, 0.6f}, {6, 0.3f}, 0, kPropLayer, 12);
  for (int i = 0; i < 10; ++i) s.Box({20.f + 3 * i, 0.4f}, {0.8f, 0.8f}, 0, kPropLayer);
  s.Box({52, 3}, {1, 6}, 0, kPropLayer);
  for (int i = 0; i < 8; ++i) s.Box({4.f + 4.5f * i, 6}, {3, 0.2f}, 0, kPropLayer);
  // Dynamic props between the blocks.
  for (int k = 0; k < 10; ++k) {
    s.Box({21.2f + 3 * k, 0.25f}, {0.5f, 0.5f}, 2, kPropLayer);
    s.Ball({21.8f + 3 * k, 0.25f}, 0.25f, 2, kPropLayer);
  }
  // Rigs one behind the other: the later ones run into the earlier ones.
  for (int r = 0; r < rigs; ++r) s.Rig(-8.f * r);
  // Falling boxes from 8 to 33 m.
  for (int i = 0; i < 50; ++i)
    s.Box({5.f + (i % 10) * 3.5f, 8.f + (i / 10) * 5.f + (i % 3) * 0.5f}, {0.4f, 0.4f}, 1, kPropLayer);
  // More props beyond the wall, in stacks of four.
  if (extraProps > 0) {
    constexpr int kStack = 4;
    constexpr float kColumn = 0.8f, kStart = 57;
    const int columns = (extraProps + kStack - 1) / kStack;
    const float length = columns * kColumn + 4;
    s.Box({kStart - 2 + length / 2, -0.5f}, {length, 1}, 0, kPropLayer);
    for (int i = 0; i < extraProps; ++i) {
      const int column = i / kStack, level = i % kStack;
      const Vec2 pos{kStart + column * kColumn, 0.25f + 0.51f * level};
      if (level == 0 && column % 3 == 0)
        s.Box(pos, {0.5f, 0.5f}, 0, kPropLayer);
      else if (level == kStack - 1 && column % 2 == 1)
        s.Ball(pos, 0.25f, 1, kPropLayer);
      else
        s.Box(pos, {0.5f, 0.5f}, 2, kPropLayer);
    }
  }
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

// What Bullet worked on in one step.
struct Work {
  long awake = 0;   // dynamic bodies awake
  long points = 0;  // contact points in the manifolds
  bool operator==(const Work&) const = default;
};

Work CountWork(btDiscreteDynamicsWorld& w) {
  Work work;
  const btCollisionObjectArray& objects = w.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    if (!objects[i]->isStaticOrKinematicObject() && objects[i]->isActive()) ++work.awake;
  btDispatcher* d = w.getDispatcher();
  for (int i = 0; i < d->getNumManifolds(); ++i)
    work.points += d->getManifoldByIndexInternal(i)->getNumContacts();
  return work;
}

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
      joint->SetAnchor({j.anchor.x, j.anchor.y, 0});
      joint->SetBreakForce(j.breakForce);
      joint->SetBreakTorque(j.breakTorque);
    }
  }
  void Step() { physics->FixedStep(*world, kStep); }
  void AfterStep() { world->FlushDestroyed(); }  // broken joints go at the end of the phase
  Work Counted() { return CountWork(*physics->Impl().dw); }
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

struct RawJoint {
  std::unique_ptr<btTypedConstraint> constraint;
  btJointFeedback feedback{};
  detail::SpringHinge* hinge = nullptr;  // for motors
  JointMotor motor;
  bool useMotor = false;
  btTransform frameB;  // pivot in B's centre-of-mass frame
  float breakForce = kPhysicsInfinity, breakTorque = kPhysicsInfinity;
  bool inWorld = false;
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
  std::vector<std::unique_ptr<RawJoint>> joints;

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
    std::vector<btCollisionObject*> made;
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
      if (b.mass > 0) {
        // Per kilogram, then scaled: our layer's way, to the last bit.
        btVector3 inertia;
        shape->calculateLocalInertia(1, inertia);
        inertia *= b.mass;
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
        made.push_back(rb.get());
        objects.push_back(std::move(rb));
      } else {
        auto co = std::make_unique<btCollisionObject>();
        co->setCollisionShape(shape.get());
        co->setWorldTransform(pose);
        co->setFriction(0.6f);
        co->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        made.push_back(co.get());
        objects.push_back(std::move(co));
      }
      shapes.push_back(std::move(shape));
    }
    // Our layer adds the bodies first and the static colliders after them,
    // each in the order they were made; so must we, or the pair and solver
    // order differ and the two worlds simulate different things.
    for (size_t i = 0; i < made.size(); ++i)
      if (auto* rb = btRigidBody::upcast(made[i]); rb && s.bodies[i].mass > 0)
        world.addRigidBody(rb, static_cast<int>(1u << s.bodies[i].layer), row(s.bodies[i].layer));
    for (size_t i = 0; i < made.size(); ++i)
      if (s.bodies[i].mass <= 0)
        world.addCollisionObject(made[i], static_cast<int>(1u << s.bodies[i].layer), row(s.bodies[i].layer));

    for (const JointSpec& j : s.joints) {
      auto rj = std::make_unique<RawJoint>();
      btRigidBody& b = *btRigidBody::upcast(made[j.own]);
      btRigidBody& a = j.other >= 0 ? *btRigidBody::upcast(made[j.other]) : btTypedConstraint::getFixedBody();
      const Vec2 p = s.Pivot(j);
      const btTransform pivot(btQuaternion::getIdentity(), btVector3(p.x, p.y, 0));
      const btTransform fa = a.getCenterOfMassTransform().inverse() * pivot;
      const btTransform fb = b.getCenterOfMassTransform().inverse() * pivot;
      if (j.hinge) {
        auto h = std::make_unique<detail::SpringHinge>(a, b, fa, fb);
        h->SetSpring(j.useSpring, j.spring.spring, j.spring.damper, j.spring.targetPosition * kDeg2Rad);
        if (j.useLimits)
          h->setLimit(-j.limits.max * kDeg2Rad, -j.limits.min * kDeg2Rad, 0.9f, 0.3f, 0);
        else
          h->setLimit(1, -1);
        h->enableAngularMotor(j.useMotor, -j.motor.targetVelocity * kDeg2Rad, j.motor.force * kStep);
        rj->hinge = h.get();
        rj->constraint = std::move(h);
      } else {
        auto f = std::make_unique<btFixedConstraint>(a, b, fa, fb);
        for (int axis = 0; axis < 6; ++axis) f->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
        rj->constraint = std::move(f);
      }
      rj->motor = j.motor;
      rj->useMotor = j.useMotor;
      rj->frameB = fb;
      rj->breakForce = j.breakForce;
      rj->breakTorque = j.breakTorque;
      rj->constraint->setJointFeedback(&rj->feedback);
      rj->constraint->setOverrideNumSolverIterations(20);
      world.addConstraint(rj->constraint.get(), true);
      rj->inWorld = true;
      joints.push_back(std::move(rj));
    }
  }
  ~RawWorld() {
    for (auto& j : joints)
      if (j->inWorld) world.removeConstraint(j->constraint.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  void Step() {
    // Free-spinning motors never brake a wheel already turning faster.
    for (auto& j : joints) {
      if (!j->inWorld || !j->hinge || !j->useMotor) continue;
      const float target = j->motor.targetVelocity * kDeg2Rad;
      bool on = true;
      if (j->motor.freeSpin && target != 0) {
        const float w = j->hinge->VelocityCcw();
        if (w * target > 0 && std::fabs(w) > std::fabs(target)) on = false;
      }
      j->hinge->enableAngularMotor(on, -target, std::max(0.f, j->motor.force) * kStep);
    }
    world.stepSimulation(kStep, 1, kStep);
    // Joints over their limits break.
    for (auto& j : joints) {
      if (!j->inWorld) continue;
      const btRigidBody& b = j->constraint->getRigidBodyB();
      const btVector3 f = j->feedback.m_appliedForceBodyB;
      const btVector3 arm =
          b.getCenterOfMassTransform() * j->frameB.getOrigin() - b.getCenterOfMassPosition();
      const btVector3 tau = j->feedback.m_appliedTorqueBodyB - arm.cross(f);
      if (f.length() > j->breakForce || tau.length() > j->breakTorque) {
        world.removeConstraint(j->constraint.get());
        j->inWorld = false;
      }
    }
  }
  Work Counted() { return CountWork(world); }
};

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * (v.size() - 1))];
}

void RunScene(benchmark::State& state, const char* name, int rigs, int props) {
  Log::SetQuiet(true);
  const Scene scene = MakeScene(rigs, props);
  double oursMedian = 0, rawMedian = 0, oursP95 = 0, rawP95 = 0;
  Work total;
  for (auto _ : state) {
    OurWorld ours(scene);
    RawWorld raw(scene);
    std::vector<double> tOurs, tRaw;
    tOurs.reserve(kSteps);
    tRaw.reserve(kSteps);
    total = {};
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
      const Work a = ours.Counted(), b = raw.Counted();
      if (!(a == b)) {
        const std::string error = std::string(name) + ": the two worlds parted at step " + std::to_string(i) +
                                  " (awake bodies " + std::to_string(a.awake) + " vs " +
                                  std::to_string(b.awake) + ", contact points " + std::to_string(a.points) +
                                  " vs " + std::to_string(b.points) + "); no ratio";
        std::fprintf(stderr, "%s\n", error.c_str());
        state.SkipWithError(error.c_str());
        return;
      }
      total.awake += a.awake;
      total.points += a.points;
    }
    oursMedian = Percentile(tOurs, 0.5);
    rawMedian = Percentile(tRaw, 0.5);
    oursP95 = Percentile(tOurs, 0.95);
    rawP95 = Percentile(tRaw, 0.95);
    state.SetIterationTime(oursMedian * 1e-6);
  }
  state.counters["ours_median_us"] = oursMedian;
  state.counters["raw_median_us"] = rawMedian;
  state.counters["ratio"] = oursMedian / rawMedian;
  state.counters["ours_p95_us"] = oursP95;
  state.counters["raw_p95_us"] = rawP95;
  state.counters["awake_bodies"] = static_cast<double>(total.awake) / kSteps;
  state.counters["contact_points"] = static_cast<double>(total.points) / kSteps;
  std::fprintf(
      stderr,
      "%s: %zu bodies, %zu joints; step median ours %.1f us, bare Bullet %.1f us, ratio %.3f (goal <= 1.25); "
      "p95 ours %.1f us, bare %.1f us; per step %.1f awake bodies, %.1f contact points in both\n",
      name, scene.bodies.size(), scene.joints.size(), oursMedian, rawMedian, oursMedian / rawMedian, oursP95,
      rawP95, static_cast<double>(total.awake) / kSteps, static_cast<double>(total.points) / kSteps);
}

void BM_PhysicsStep(benchmark::State& state) { RunScene(state, "base", 1, 0); }
void BM_PhysicsStep200Props(benchmark::State& state) { RunScene(state, "props200", 1, 200); }
void BM_PhysicsStep800Props(benchmark::State& state) { RunScene(state, "props800", 1, 800); }
void BM_PhysicsStep8Figures(benchmark::State& state) { RunScene(state, "figures8", 8, 0); }

BENCHMARK(BM_PhysicsStep)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep200Props)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep800Props)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep8Figures)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
