#pragma once
// A component is state plus the hooks it overrides. The world calls the hooks
// in a fixed order:
//   Awake (once, when its object first becomes active in the hierarchy),
//   OnEnable, Start (once, before its first fixed step or frame),
//   FixedUpdate (every fixed step), Update (every frame), LateUpdate,
//   contact begin/stay/end, trigger enter/stay/exit, joint broken,
//   application paused/resumed, OnGUI (overlay draw), OnDisable, OnDestroy.
// Frame tasks started by a component end when its object is destroyed or
// deactivated (not when the component alone is disabled).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct Collision;  // engine/physics/Contact.h
class Collider;    // engine/physics/Collider.h

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  World& world() const;
  // Registered type name ("SpriteRenderer"), or the C++ name when unregistered.
  std::string_view TypeName() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, object active in the hierarchy, and not being destroyed.
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return !token_->alive; }

  // Frame tasks owned by this component. Starting a task on an inactive object
  // logs a warning and returns an empty handle.
  TaskHandle StartTask(Task task, const char* name = "task");
  void StopTask(TaskHandle& handle);
  void StopAllTasks();
  bool TaskRunning(TaskHandle handle) const;

  // Lifecycle hooks (see the order above).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The three per-step hooks note when they run as the empty defaults, so the
  // world stops calling them on that component (an override must not call
  // these base versions: it would be skipped from then on).
  virtual void FixedUpdate() { emptyHooks_ |= kEmptyFixedUpdate; }
  virtual void Update() { emptyHooks_ |= kEmptyUpdate; }
  virtual void LateUpdate() { emptyHooks_ |= kEmptyLateUpdate; }
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnJointBreak(float /*breakForce*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // For Ref<T>: the token that turns dead when this component is destroyed.
  std::weak_ptr<LifeToken> LifeTokenPtr() const { return token_; }

  // Kind bits a subsystem sets on its own components when they are made, so
  // its per-frame walks pick them out of an object's list without a dynamic
  // cast. The interface uses the low byte (engine/ui/UIRect.h).
  std::uint32_t KindBits() const { return kindBits_; }

 protected:
  void AddKindBits(std::uint32_t bits) { kindBits_ |= bits; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  std::shared_ptr<LifeToken> token_;
  std::unique_ptr<TaskScope> tasks_;
  std::string_view typeName_;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool enableCalled_ = false;         // OnEnable ran and OnDisable has not yet
  int worldIndex_ = -1;               // slot in the world's update list
  int phaseIndex_[3] = {-1, -1, -1};  // slots in the world's per-hook lists
  std::uint64_t seq_ = 0;             // when the world registered it (update order)
  std::uint32_t kindBits_ = 0;
  static constexpr std::uint8_t kEmptyFixedUpdate = 1, kEmptyUpdate = 2, kEmptyLateUpdate = 4;
  std::uint8_t emptyHooks_ = 0;  // the per-step hooks this component does not override
};

}  // namespace engine
