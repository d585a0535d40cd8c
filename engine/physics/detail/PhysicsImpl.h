#pragma once
// Internal state of the physics world (Bullet types allowed here only).
// Every Bullet collision object is a Record:
//   Body    - one per RigidBody: a btRigidBody whose shape is its colliders
//             (one shape, or a compound when there are several or offsets)
//   Static  - one per static collider: a btCollisionObject
//   Trigger - one per trigger collider: a btCollisionObject without contact
//             response; when the collider has a body it follows that body
// Components point at their records; records point back at components. All
// links are cut when a component unregisters (OnDisable) so nothing dangles.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine::detail {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline bool Finite(Vec3 v) { return v.IsFinite(); }
inline bool Finite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool Finite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

class SpringHinge;
struct JointState;

struct Record {
  enum class Kind : std::uint8_t { Static, Body, Trigger };
  Kind kind = Kind::Static;
  GameObject* object = nullptr;      // whose transform is the pose source
  RigidBody* body = nullptr;         // Body: its component; Trigger: the body it follows (or null)
  Record* follow = nullptr;          // Trigger with a body: that body's record
  std::vector<Collider*> colliders;  // in child-index order
  std::vector<int> colliderSlots;    // their slots (fixed while bound), read per contact point
  std::vector<std::unique_ptr<btCollisionShape>> shapes;  // one per collider
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionObject> co;  // a btRigidBody for bodies
  btRigidBody* rb = nullptr;
  // Body: object pose -> centre of mass (translation only).
  // Static: object pose -> shape pose. Trigger with body: body COM -> shape.
  btTransform local = btTransform::getIdentity();
  btVector3 inertiaPerKg{1, 1, 1};
  std::vector<Record*> followers;   // triggers riding on this body
  std::vector<JointState*> joints;  // constraints that use this body
  std::uint64_t chain = ~0ull;      // transform versions of the object and its ancestors
  std::uint64_t childChain = 0;     // versions of collider objects below a body
  Vec3 scale{1, 1, 1};              // lossy scales the shapes were built at (body: its object)
  float objectZ = 0;                // the transform's z, kept on write-back
  int layer = 0;
  int depth = 0;
  bool inWorld = false;
  bool shapeDirty = true;
  bool childColliders = false;  // a body collider sits on another object
  bool dynamic = false;         // body with positive mass, not kinematic
  bool kinematic = false;
  bool moved = false;    // kinematic body moved by MovePosition this step
  bool wrote = false;    // its pose went to the transform after this step
  Vec3 prevPos, curPos;  // object pose before and after the last step
  Quat prevRot, curRot;
  btVector3 preVelocity{0, 0, 0};  // linear velocity before the step
  bool awakeBefore = true;         // Body: awake when the step began
  bool poseChanged = false;        // Static or Trigger without a body: moved or rebuilt since the last step
  bool Active() const;             // a body that is awake (or a trigger riding one)
  // Whether this side of a contact can have changed in the last step: a body
  // awake when it began, a trigger riding a body, a static moved or rebuilt
  // since the step before. Contacts between two sides that did not change
  // are what they were.
  bool ChangedInStep() const;
};

inline bool Record::Active() const {
  if (kind == Kind::Trigger) return follow && follow->Active();
  return kind == Kind::Body && rb && (dynamic || kinematic) && rb->isActive();
}

inline bool Record::ChangedInStep() const {
  if (kind == Kind::Body) return awakeBefore;
  return follow || poseChanged;
}

struct JointState {
  Joint* joint = nullptr;
  bool hinge = false;
  std::unique_ptr<btTypedConstraint> constraint;
  btJointFeedback feedback{};
  Record* own = nullptr;    // the joint's body
  Record* other = nullptr;  // the connected body; null is the world
  RigidBody* builtConnected = nullptr;
  bool inWorld = false;
  bool dirty = true;      // (re)build at the next flush
  bool captured = false;  // frames taken
  bool recapture = true;  // anchor or connected body changed
  bool warnedNoBody = false, warnedSelf = false;
  // Frames in object space of each body (the world frame when other is null).
  btTransform frameOwn = btTransform::getIdentity();
  btTransform frameOther = btTransform::getIdentity();
};

struct ColliderSlot {
  Collider* collider = nullptr;
  std::uint32_t generation = 0;
  int pendingEnds = 0;   // queued end events that still name this slot
  bool leaving = false;  // unregistered; kept until its end events are out
};

// Which side of a pair an event or touch describes.
struct PairKey {
  int a = -1, b = -1;  // slots, a < b
  std::uint32_t genA = 0, genB = 0;
  std::uint64_t Key() const { return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b); }
};

struct PairState {
  PairKey key;
  bool trigger = false;
  bool reported = false;  // its begin went out (collisions need a dynamic body)
};

// Consecutive touches of one manifold with the same pair key.
struct TouchRun {
  std::uint64_t key;
  std::uint32_t begin, count;
};

// One manifold point of this step, ordered so that `a` is the lower slot.
struct Touch {
  std::uint64_t key;
  PairKey pair;
  Record* recA;
  Record* recB;
  btVector3 pointA, pointB;  // on the surfaces of A and B
  btVector3 normalToA;       // from B toward A
  float distance;
  float impulse;
};

struct ContactEvent {
  enum class Type : std::uint8_t { Begin, Stay, End };
  Type type;
  PairState pair;
  int first = 0, count = 0;  // touches of this step
};

// A collider's Bullet shape with its centroid moved to the shape origin.
struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  btVector3 offset{0, 0, 0};  // shape origin in the collider object's frame (world units)
  float area = 0;             // x-y area, weights the automatic centre of mass
};

class LayerFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsImpl {
  PhysicsImpl(World& world, const PhysicsSettings& settings);
  ~PhysicsImpl();

  // --- registration (components call these) ---------------------------------
  void Register(Collider& c);
  void Unregister(Collider& c);
  void ColliderChanged(Collider& c);
  void ColliderDestroyed(Collider& c);  // OnDestroy: flush its pending ends
  void Forget(Collider& c);             // destructor: drop everything silently
  void Register(RigidBody& b);
  void Unregister(RigidBody& b);
  void BodyChanged(RigidBody& b, bool shape);  // applied at once when built
  void SyncBody(RigidBody& b);                 // its transform was just set
  void Register(Joint& j);
  void Unregister(Joint& j);
  // level 0: parameters only; 1: rebuild the constraint; 2: also retake the frames.
  void JointChanged(Joint& j, int level);
  static PhysicsImpl* Find(Component& c);

  // --- the step ------------------------------------------------------------------
  void Step(float h);
  void EnsureUpToDate();  // structure and transform changes, before a step or query
  void FlushStructure();
  void SyncFromTransforms();
  void PreStepJoints(float h);
  void WriteBack();
  void CheckBreaks();
  void SnapshotVelocities();

  // --- records -------------------------------------------------------------------
  Record* NewRecord(Record::Kind kind, GameObject* object);
  void RemoveRecord(Record* r, bool bodyDestroyed);
  void Bind(Collider& c);
  void Unbind(Collider& c);
  void Rebuild(Record& r);
  void RebuildBody(Record& r);
  void RebuildSingle(Record& r);
  void ApplyBodyProps(Record& r);
  void AddToWorld(Record& r);
  void RemoveFromWorld(Record& r);
  void UpdateFilter(Record& r);
  RigidBody* FindBody(const Collider& c) const;
  // The collider of a record that a contact point or ray hit names (the
  // child index of a compound); null when there is none.
  static Collider* ColliderOf(const Record* r, int index) {
    if (!r) return nullptr;
    const size_t n = r->colliders.size();
    if (n == 1) return r->colliders[0];
    return index >= 0 && static_cast<size_t>(index) < n ? r->colliders[static_cast<size_t>(index)] : nullptr;
  }
  // The slot of that collider, -1 when there is none.
  static int SlotOf(const Record& r, int index) {
    const size_t n = r.colliderSlots.size();
    if (n == 1) return r.colliderSlots[0];
    return index >= 0 && static_cast<size_t>(index) < n ? r.colliderSlots[static_cast<size_t>(index)] : -1;
  }
  static BuiltShape BuildShape(const Collider& c, Vec3 lossyScale);
  static int Depth(const GameObject& o);
  static std::uint64_t ChainBelow(const GameObject& o, const GameObject* stop);
  btTransform ObjectPose(const GameObject& o) const;  // flattened to z = 0
  std::uint64_t ChainVersion(const GameObject& o) const;
  std::uint64_t ChildChainVersion(const Record& r) const;
  void Teleport(Record& r, const btTransform& objectPose);

  // --- joints -------------------------------------------------------------------
  void TryBuild(JointState& js);
  void RemoveConstraint(JointState& js);
  void ApplyJointParams(JointState& js);
  JointState* StateOf(Joint& j);

  // --- contacts (ContactTracker.cpp) --------------------------------------------
  void CollectTouches();
  void Dispatch();
  void DeliverEvent(const ContactEvent& e);
  void EndPairsOf(int slot);
  void DeliverPendingEndsOf(int slot);
  void ReleaseSlot(int slot);
  bool SlotLive(int slot, std::uint32_t gen) const;

  // --- helpers --------------------------------------------------------------------
  std::uint32_t LayerRow(int layer) const { return layers.Row(layer); }
  void MarkStructureDirty() { structureDirty = true; }

  World& world;
  PhysicsSettings settings;
  PhysicsLayers layers;
  LayerFilter filter;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dw;

  std::vector<std::unique_ptr<Record>> records;
  std::vector<Record*> bodies;  // Body records, parents before children
  bool orderDirty = false;
  // The transform change count at which every record last matched its
  // object; queries between two moves skip the walk over the records.
  std::uint64_t syncedTransforms = ~std::uint64_t{0};
  std::vector<ColliderSlot> slots;
  std::vector<int> freeSlots;
  std::vector<Collider*> dirtyColliders;
  std::vector<std::unique_ptr<JointState>> joints;
  bool structureDirty = true;
  bool jointsDirty = true;
  bool stepping = false;     // inside the Bullet step (no game code may run)
  bool dispatching = false;  // delivering events
  float lastStep = 1.f / 60.f;
  bool debugDraw = false;

  // contacts
  std::vector<PairState> pairs;  // touching after the last step, sorted by key
  std::vector<PairState> nextPairs;
  std::vector<Touch> touches;          // this step's, sorted by key (stable)
  std::vector<Touch> manifoldTouches;  // the same in manifold order
  std::vector<TouchRun> runs, runsScratch;
  std::vector<std::uint64_t> keptPairs,
      keptScratch;                      // keys of asleep pairs whose contacts did not change, sorted
  std::vector<Record*> changedStatics;  // with poseChanged set, cleared after each step's touches
  void MarkPoseChanged(Record& r) {
    if (r.poseChanged) return;
    r.poseChanged = true;
    changedStatics.push_back(&r);
  }
  std::vector<ContactEvent> events;
  std::vector<ContactEvent> pendingEnds;  // from removed colliders
  // Collisions handed to callbacks, one pair per nesting level (a callback
  // that destroys a collider gets its end events delivered inside it).
  std::vector<std::unique_ptr<std::array<Collision, 2>>> scratch;
  int deliverDepth = 0;
};

}  // namespace engine::detail
