#pragma once
// The world owns every scene object, the clock and the task scheduler, and
// runs one frame in a fixed order:
//   0. work posted to the main-thread queue
//   1. systems' PreFrame (platform events, input)
//   2. fixed steps (0..5): pending Starts, FixedUpdate hooks, fixed-step
//      tasks, systems' FixedStep (physics step, then breaks, contacts and
//      triggers delivered by the physics system), deferred destroys
//   3. pending Starts, Update hooks, frame tasks, systems' Update (tweens),
//      LateUpdate hooks, systems' LateUpdate, deferred destroys
//   4. systems' Render (interpolated), present
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Tasks.h"
#include "engine/core/Time.h"

namespace engine {

class World;

// A system plugs an engine layer (physics, rendering, audio, input, UI) into
// the frame. Systems run in the order they were added.
class System {
 public:
  virtual ~System() = default;
  virtual void PreFrame(World&) {}
  virtual void FixedStep(World&, float /*step*/) {}
  virtual void Update(World&) {}
  virtual void LateUpdate(World&) {}
  virtual void Render(World&, float /*alpha*/) {}
  // The world is going away: called once, before its objects are freed.
  virtual void OnWorldClosing(World&) {}
  // Called when an object is about to be freed (after its OnDestroy hooks).
  virtual void OnObjectDestroyed(GameObject&) {}
  // Application lifecycle (the window lost focus or the phone went to the background).
  virtual void OnApplicationPause(World&, bool /*paused*/) {}
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world being run (the last one made that is still alive, whatever
  // order worlds die in). Game code reaches time, tasks and objects through
  // it as it would through globals.
  static World* Current();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  // Work posted here from any thread runs at the start of the next frame.
  // Closed when the world goes, so late posts are dropped.
  const std::shared_ptr<MainThreadQueue>& MainQueue() const { return mainQueue_; }

  // --- objects ---------------------------------------------------------
  // Makes an empty active object under `parent` (a root when null).
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Marks the object (and its children) for destruction at the end of the
  // current phase: its hooks stop and its tasks end at once, refs read null.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Frees everything marked so far (the world calls it after each phase).
  void FlushDestroyed();
  // Copies an object tree (a template or a live object) under `parent`. The
  // copy's registered component fields are copied; references that point
  // inside the copied tree are remapped to the copy.
  GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, GameObject* parent, Vec3 worldPosition,
                          Quat worldRotation);
  // Copies a tree as a new hidden template root (templates built on templates).
  GameObject* InstantiateTemplate(const GameObject& original);
  template <typename T>
  T* Instantiate(const T& originalComponent, GameObject* parent = nullptr) {
    GameObject* copy = Instantiate(originalComponent.gameObject(), parent);
    return copy ? copy->template GetComponent<T>() : nullptr;
  }

  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
  // An active object by name, or by path "Root/Child" (first match).
  GameObject* Find(std::string_view nameOrPath) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& r : roots_)
      if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& r : roots_) {
      auto v = r->GetComponentsInChildren<T>(includeInactive);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }

  // Keeps a root object alive across scene changes.
  void DontDestroyOnLoad(GameObject* object);
  // Destroys every root that is not kept alive (a scene change).
  void DestroySceneObjects();

  // --- templates ---------------------------------------------------------
  // Template objects are hidden: never awake, never updated, not found by
  // Find; Instantiate copies them. Children made under a template object are
  // template objects too. Template roots live as long as the world.
  GameObject* CreateTemplateObject(std::string name);
  const std::vector<std::unique_ptr<GameObject>>& TemplateRoots() const { return templates_; }
  // Templates loaded from content, by path (see Templates.h). A null entry
  // marks a path that failed or is being loaded.
  std::unordered_map<std::string, GameObject*>& TemplateCache() { return templateCache_; }

  // Suspends Awake/OnEnable while a tree is being built, so loaders can set
  // fields first; Wake runs them for the tree afterwards.
  void BeginBuild() { ++building_; }
  void EndBuild() { --building_; }
  bool Building() const { return building_ > 0; }
  void Wake(GameObject& root);

  // --- systems -----------------------------------------------------------
  template <typename T>
  T* AddSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    systemsByType_[typeid(T)] = raw;
    systems_.push_back(std::move(system));
    return raw;
  }
  template <typename T>
  T* GetSystem() const {
    auto it = systemsByType_.find(typeid(T));
    return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // --- the frame ---------------------------------------------------------
  // Runs one frame of `realDelta` seconds (see the order at the top).
  void Frame(float realDelta);
  // Tells every component and system that the application was paused or resumed.
  void SetApplicationPaused(bool paused);
  bool ApplicationPaused() const { return paused_; }
  // Called once per frame by whoever draws the overlay: OnGUI of every active component.
  void DispatchOnGUI();
  // Runs fn for every awake component of an active object, enabled or not
  // (used by physics to deliver contacts); destroyed ones are skipped.
  void ForEachLiveComponent(GameObject& object, const std::function<void(Component&)>& fn);

  // Number of live components (diagnostics and tests).
  std::size_t ComponentCount() const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  void Register(Component& c);
  void Unregister(Component& c);
  void Reparent(GameObject& object, GameObject* newParent);
  // An active flag or a parent changed: every cached ActiveInHierarchy is stale.
  void HierarchyChanged() { ++hierarchyVersion_; }
  // A component was added, enabled or woken: a waiting Start may be due.
  void StartsMayChange() { startsDirty_ = true; }
  void ActivateTree(GameObject& object);  // object became active in hierarchy
  void DeactivateTree(GameObject& object);
  void MarkDestroyed(GameObject& object);
  void FreeObject(GameObject& object);
  void RunStarts();
  // `emptyBit`: the hook's bit in Component::emptyHooks_.
  // The per-step hooks: FixedUpdate, Update, LateUpdate.
  enum Phase { kFixedPhase, kUpdatePhase, kLatePhase, kPhaseCount };
  void RunPhase(Phase phase, void (Component::*hook)(), std::uint8_t emptyBit);
  // Puts components that have just started into the per-hook lists.
  void AddToPhases(std::vector<Component*>& started);
  // Drops the holes of one per-hook list and renumbers its slots.
  void CompactPhase(int phase);
  void Compact();
  GameObject* Clone(const GameObject& original, GameObject* parent, bool asTemplate);

  std::uint64_t hierarchyVersion_ = 1;
  // RunStarts looks at its waiting list again only after a change that could
  // let one of them start (most wait on panels that stay closed).
  bool startsDirty_ = true;
  std::uint64_t startsSeenVersion_ = 0;
  Time time_;
  Scheduler scheduler_;
  std::shared_ptr<MainThreadQueue> mainQueue_ = std::make_shared<MainThreadQueue>();
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<std::unique_ptr<GameObject>> templates_;
  std::unordered_map<std::string, GameObject*> templateCache_;
  std::vector<Component*> components_;  // update order; null slots are compacted
  // Per step hook, the started components in update order (the order they
  // were made in, as components_) that may override it: a component whose
  // hook turned out to be the empty default leaves that list, so a frame
  // walks only the components that do something in it, not the many that
  // wait in closed panels for their Start.
  std::uint64_t nextSeq_ = 0;
  struct PhaseList {
    std::vector<Component*> list;  // null slots are compacted
    int holes = 0;
  };
  PhaseList phases_[kPhaseCount];
  std::vector<Component*> pendingStart_;
  std::vector<GameObject*> destroyQueue_;  // never holds an object and its ancestor
  std::vector<Component*> componentDestroyQueue_;
  std::vector<std::unique_ptr<System>> systems_;
  std::unordered_map<std::type_index, System*> systemsByType_;
  int building_ = 0;
  int holes_ = 0;
  bool paused_ = false;
  bool flushing_ = false;
};

}  // namespace engine
