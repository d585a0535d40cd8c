#pragma once
// The physics system of a world (Bullet underneath; no Bullet type here).
// Add it once: world.AddSystem(std::make_unique<PhysicsWorld>(world)).
// Components find it through world.GetSystem<PhysicsWorld>().
//
// Each fixed step: bodies, colliders and joints changed since the last step
// are built or refreshed; transforms moved by game code teleport their
// bodies; one simulation step of `step` seconds runs; poses are written back
// to the transforms; joints over their break limits break (OnJointBreak);
// contact and trigger begin/stay/end are delivered to both objects (see
// Contact.h for the removal rule). Layers come from "Data/Physics".
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Ray.h"

namespace engine {

class Collider;
namespace detail {
struct PhysicsImpl;
}

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};
  int solverIterations = 10;  // contacts and joints without their own setting
  float jointErp = 0.8f;      // joint error reduction per step (0..1)
  // Content path of the layer table; empty keeps every layer colliding.
  std::string layersPath = "Data/Physics";
};

class PhysicsWorld : public System {
 public:
  explicit PhysicsWorld(World& world, PhysicsSettings settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // --- System --------------------------------------------------------------
  void FixedStep(World& world, float step) override;

  // --- settings ------------------------------------------------------------
  Vec3 Gravity() const;
  void SetGravity(Vec3 gravity);
  int SolverIterations() const;
  void SetSolverIterations(int iterations);
  float JointErp() const;
  void SetJointErp(float erp);

  // --- layers --------------------------------------------------------------
  const PhysicsLayers& Layers() const;
  // Changes apply to existing colliders at once.
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const { return Layers().Collide(a, b); }

  // --- queries (they see every change made so far, also before a step) --------
  // Colliders touching or inside the sphere, whose object's layer is in the
  // mask; each once. The centre is taken at z = 0 (the plane of every shape).
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask = layers::kAll,
                                       bool hitTriggers = true);
  // Appends to `out` (cleared first); returns the count.
  int OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out,
                    std::uint32_t layerMask = layers::kAll, bool hitTriggers = true);
  // Whether any collider whose object's layer is in the mask touches or lies
  // inside the sphere (and `accept`, when given, takes it): OverlapSphere's
  // answer without the list. It stops at the first such collider and never
  // tests colliders the mask or the trigger switch rules out, so a narrow
  // mask makes it cheap.
  bool CheckSphere(Vec3 center, float radius, std::uint32_t layerMask = layers::kAll, bool hitTriggers = true,
                   const std::function<bool(const Collider&)>& accept = {});
  // First hit along the ray within maxDistance metres. A ray that starts
  // inside a shape does not report that shape.
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
               std::uint32_t layerMask = layers::kDefaultRaycast, bool hitTriggers = true);
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kPhysicsInfinity,
               std::uint32_t layerMask = layers::kDefaultRaycast, bool hitTriggers = true) {
    return Raycast(ray.origin, ray.direction, maxDistance, hit, layerMask, hitTriggers);
  }
  // Every hit, nearest first.
  std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kPhysicsInfinity,
                                     std::uint32_t layerMask = layers::kDefaultRaycast,
                                     bool hitTriggers = true);

  // --- rendering -------------------------------------------------------------
  // Pose of a body's object between the previous and the current step
  // (alpha 0..1) when its RigidBody interpolates; false otherwise.
  bool InterpolatedPose(const GameObject& bodyObject, float alpha, Vec3& pos, Quat& rot) const;
  void SetDebugDraw(bool on);
  bool DebugDraw() const;
  // Collider outlines and joint anchors in world space, appended to `out`
  // whether or not the overlay is switched on (the renderer asks DebugDraw()).
  void CollectDebugLines(std::vector<DebugLine>& out) const;

  // --- diagnostics -----------------------------------------------------------
  struct Stats {
    int bodies = 0;         // dynamic and kinematic
    int statics = 0;        // static and trigger objects
    int joints = 0;         // joints acting in the simulation
    int touchingPairs = 0;  // collider pairs touching after the last step
  };
  Stats GetStats() const;

  detail::PhysicsImpl& Impl() { return *impl_; }

 private:
  std::unique_ptr<detail::PhysicsImpl> impl_;
};

// Game-facing shortcuts on the current world's physics (World::Current()).
// Without a physics world they find nothing.
class Physics {
 public:
  static PhysicsWorld* Current();
  static std::vector<Collider*> OverlapSphere(Vec3 center, float radius,
                                              std::uint32_t layerMask = layers::kAll,
                                              bool hitTriggers = true);
  static bool CheckSphere(Vec3 center, float radius, std::uint32_t layerMask = layers::kAll,
                          bool hitTriggers = true, const std::function<bool(const Collider&)>& accept = {});
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kPhysicsInfinity,
                      std::uint32_t layerMask = layers::kDefaultRaycast, bool hitTriggers = true);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kPhysicsInfinity,
                      std::uint32_t layerMask = layers::kDefaultRaycast, bool hitTriggers = true);
  static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kPhysicsInfinity,
                                            std::uint32_t layerMask = layers::kDefaultRaycast,
                                            bool hitTriggers = true);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  static Vec3 Gravity();
  static void SetGravity(Vec3 gravity);
};

}  // namespace engine
