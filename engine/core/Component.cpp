/*
 * Handles enabling, type naming and task ownership for a component, with the owning object
 * deciding whether it counts as active. transform() and world() dereference gameObject_ unchecked,
 * so they need an attached component.
 */
#include "engine/core/Component.h"

#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Component::Component() : token_(std::make_shared<LifeToken>()) {}

Component::~Component() { token_->alive = false; }

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }

std::string_view Component::TypeName() const {
  if (!typeName_.empty()) return typeName_;
  return typeid(*this).name();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (gameObject_) world().StartsMayChange();
  // In these states only the flag changes and no hook runs.
  if (IsDestroyed() || !gameObject_ || gameObject_->IsTemplate() || !awakened_) return;
  if (!gameObject_->ActiveInHierarchy()) return;
  if (enabled && !enableCalled_) {
    // Set before the hook so a nested call sees the new state: if OnEnable calls
    // SetEnabled(false), OnDisable runs right away and the pair stays balanced.
    enableCalled_ = true;
    OnEnable();
  } else if (!enabled && enableCalled_) {
    enableCalled_ = false;
    OnDisable();
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && token_->alive && gameObject_ && !gameObject_->IsTemplate() &&
         gameObject_->ActiveInHierarchy();
}

TaskHandle Component::StartTask(Task task, const char* name) {
  if (IsDestroyed() || !gameObject_ || !gameObject_->ActiveInHierarchy() || gameObject_->IsTemplate()) {
    Log::Warning(Cat("Task '", name, "' not started: ", gameObject_ ? gameObject_->Name() : std::string("?"),
                     " is inactive"));
    return {};
  }
  // The scope is made on the first task, so the other task methods must accept a null tasks_.
  if (!tasks_) tasks_ = std::make_unique<TaskScope>(world().scheduler());
  return tasks_->Start(std::move(task), name);
}

void Component::StopTask(TaskHandle& handle) {
  if (tasks_) tasks_->Stop(handle);
  // Cleared even when no scope exists, so the caller never keeps an old handle.
  handle = {};
}

void Component::StopAllTasks() {
  if (tasks_) tasks_->StopAll();
}

bool Component::TaskRunning(TaskHandle handle) const { return tasks_ && tasks_->Owns(handle); }

}  // namespace engine
