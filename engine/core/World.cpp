/*
 * Runs object and component lifetimes and drives the frame. A registered component waits in
 * pendingStart_ until it is awake and active, gets its Start, and is then merged into the per-hook
 * lists that RunPhase walks. Destruction has two stages: marking stops tasks and kills the token
 * at once, while FlushDestroyed runs the last hooks and frees memory between phases. Hooks may
 * create or destroy things at nearly any point, so lists are walked by index, removed entries
 * become null slots, and Compact closes the gaps once no walk is running.
 */
#include "engine/core/World.h"

#include "engine/core/LiveInstances.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
LiveInstances<World>& Worlds() {
  static LiveInstances<World> worlds;
  return worlds;
}

// Visits a parent before its children and skips nothing: inactive and already marked objects are
// included, which marking and freeing rely on.
template <typename Fn>
void PreOrder(GameObject& o, Fn&& fn) {
  fn(o);
  // Index loop: hooks may add children while we walk.
  for (size_t i = 0; i < o.Children().size(); ++i) PreOrder(*o.Children()[i], fn);
}
}  // namespace

World::World() { Worlds().Add(this); }

World::~World() {
  // Closing comes first, so work posted by other threads during the teardown is not queued for a
  // world that will run no more frames.
  mainQueue_->Close();
  for (auto& s : systems_) s->OnWorldClosing(*this);
  // No Start runs any more: freeing each component need not search this list.
  pendingStart_.clear();
  // Destroy only marks and queues, so roots_ keeps its elements during this loop; the flush below
  // does the removing.
  for (auto& r : roots_) Destroy(r.get());
  FlushDestroyed();
  templates_.clear();
  // Systems go in reverse order: later ones (interface, audio) may hold
  // resources of earlier ones (the renderer).
  systemsByType_.clear();
  while (!systems_.empty()) systems_.pop_back();
  // Leaving the registry last lets Current still find this world from the hooks that run during
  // the teardown.
  Worlds().Remove(this);
}

World* World::Current() { return Worlds().Newest(); }

// ------------------------------------------------------------------ objects

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  std::unique_ptr<GameObject> obj(new GameObject(*this, std::move(name)));
  GameObject* raw = obj.get();
  if (parent) {
    raw->isTemplate_ = parent->isTemplate_;
    raw->parent_ = parent;
    parent->children_.push_back(std::move(obj));
    // A child made under a dying parent dies with it.
    if (parent->IsDestroyed()) raw->token_->alive = false;
  } else {
    roots_.push_back(std::move(obj));
  }
  return raw;
}

GameObject* World::CreateTemplateObject(std::string name) {
  std::unique_ptr<GameObject> obj(new GameObject(*this, std::move(name)));
  obj->isTemplate_ = true;
  GameObject* raw = obj.get();
  templates_.push_back(std::move(obj));
  return raw;
}

// Moves ownership between child lists without calling any hook. The object goes to the end of the
// new list, even when the parent stays the same.
void World::Reparent(GameObject& object, GameObject* newParent) {
  // The owning list must be picked before parent_ changes, since the old parent decides where the
  // pointer lives.
  std::vector<std::unique_ptr<GameObject>>& from = object.parent_ ? object.parent_->children_ : roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == &object; });
  if (it == from.end()) return;
  std::unique_ptr<GameObject> owned = std::move(*it);
  from.erase(it);
  object.parent_ = newParent;
  HierarchyChanged();
  if (newParent)
    newParent->children_.push_back(std::move(owned));
  else
    roots_.push_back(std::move(owned));
}

void World::Register(Component& c) {
  // The slot index lets Unregister find the component without a search. Compaction renumbers it,
  // whereas seq_ stays fixed and keeps the creation order for sorting.
  c.worldIndex_ = static_cast<int>(components_.size());
  components_.push_back(&c);
  c.seq_ = nextSeq_++;
  pendingStart_.push_back(&c);
  StartsMayChange();
}

void World::Unregister(Component& c) {
  // The slot is compared with the component before it is cleared, and the index is reset
  // afterwards, so a second call does not count another hole.
  if (c.worldIndex_ >= 0 && c.worldIndex_ < static_cast<int>(components_.size()) &&
      components_[c.worldIndex_] == &c) {
    // Nulling instead of erasing keeps the indexes of the other components valid, also for a loop
    // that is walking the list right now.
    components_[c.worldIndex_] = nullptr;
    ++holes_;
  }
  c.worldIndex_ = -1;
  for (int p = 0; p < kPhaseCount; ++p) {
    int& slot = c.phaseIndex_[p];
    PhaseList& phase = phases_[p];
    if (slot >= 0 && slot < static_cast<int>(phase.list.size()) && phase.list[slot] == &c) {
      phase.list[slot] = nullptr;
      ++phase.holes;
    }
    slot = -1;
  }
  // A started component has left the waiting list already.
  if (!c.started_) std::erase(pendingStart_, &c);
}

std::size_t World::ComponentCount() const { return components_.size() - static_cast<std::size_t>(holes_); }

// Awake runs once per component, OnEnable once per activation. Templates and trees under
// construction are left alone; a tree that was being built needs Wake after the last EndBuild.
void World::ActivateTree(GameObject& root) {
  if (root.isTemplate_ || building_ > 0) return;
  StartsMayChange();  // components wake here
  auto visit = [&](GameObject& o, auto& self) -> void {
    if (o.IsDestroyed() || !o.activeSelf_) return;
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      // Checked again for each component, because a hook of an earlier one may have destroyed this
      // one or switched the object off.
      if (c->IsDestroyed() || !o.ActiveInHierarchy()) continue;
      if (!c->awakened_) {
        // The flag is set before the call, so a hook that leads back into this function does not
        // run Awake twice. enableCalled_ follows the same pattern.
        c->awakened_ = true;
        c->Awake();
      }
      if (c->enabled_ && !c->enableCalled_ && !c->IsDestroyed() && o.ActiveInHierarchy()) {
        c->enableCalled_ = true;
        c->OnEnable();
      }
    }
    for (size_t i = 0; i < o.children_.size(); ++i) self(*o.children_[i], self);
  };
  if (root.ActiveInHierarchy()) visit(root, visit);
}

void World::DeactivateTree(GameObject& root) {
  auto visit = [&](GameObject& o, bool isRoot, auto& self) -> void {
    // The root is exempt, as its own flag may be the one just switched off. A child that is off by
    // itself got its OnDisable earlier, so its subtree is skipped.
    if (!isRoot && !o.activeSelf_) return;  // was inactive already
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      c->StopAllTasks();
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
      }
    }
    for (size_t i = 0; i < o.children_.size(); ++i) self(*o.children_[i], false, self);
  };
  visit(root, true, visit);
}

void World::Wake(GameObject& root) { ActivateTree(root); }

void World::MarkDestroyed(GameObject& root) {
  PreOrder(root, [&](GameObject& o) {
    o.token_->alive = false;
    for (auto& c : o.components_) {
      c->token_->alive = false;
      c->StopAllTasks();
      // Freeing the object tears down its components too, so they must not also wait in the
      // component queue.
      std::erase(componentDestroyQueue_, c.get());
    }
  });
  // Keep the queue free of objects whose ancestor is queued.
  std::erase_if(destroyQueue_, [&](GameObject* q) { return q->transform().IsChildOf(&root.transform()); });
}

void World::Destroy(GameObject* object) {
  // An object that is already marked is not queued twice. This also covers a child made under a
  // dying parent: it is marked but is freed with that parent.
  if (!object || object->IsDestroyed() || object->isTemplate_) return;
  MarkDestroyed(*object);
  // MarkDestroyed has just dropped queued descendants, so freeing this tree leaves no pointer to a
  // freed child in the queue.
  destroyQueue_.push_back(object);
}

void World::Destroy(Component* component) {
  if (!component || component->IsDestroyed()) return;
  if (component->gameObject_ && component->gameObject_->isTemplate_) return;
  component->token_->alive = false;
  component->StopAllTasks();
  componentDestroyQueue_.push_back(component);
}

// Works in separate passes over the whole tree: OnDisable everywhere, then OnDestroy everywhere,
// then detaching. The hooks of one object can thus still reach its parent, children and siblings
// in memory.
void World::FreeObject(GameObject& root) {
  PreOrder(root, [&](GameObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      c->StopAllTasks();
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
      }
    }
  });
  PreOrder(root, [&](GameObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      if (c->awakened_) {
        c->awakened_ = false;
        c->OnDestroy();
      }
    }
  });
  PreOrder(root, [&](GameObject& o) {
    for (auto& s : systems_) s->OnObjectDestroyed(o);
    for (auto& c : o.components_) {
      // Stopped once more because the OnDisable and OnDestroy hooks above may have started new
      // tasks.
      c->StopAllTasks();
      c->tasks_.reset();
      Unregister(*c);
    }
  });
  std::vector<std::unique_ptr<GameObject>>& from = root.parent_ ? root.parent_->children_ : roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == &root; });
  if (it == from.end()) return;
  // Ownership is taken out before the erase, so the destructors run when the list is consistent
  // again.
  std::unique_ptr<GameObject> owned = std::move(*it);
  from.erase(it);
  owned.reset();
}

void World::FlushDestroyed() {
  // A hook that calls this during a flush returns at once; the outer loop picks up whatever it
  // queued.
  if (flushing_) return;
  flushing_ = true;
  // Repeats because OnDisable and OnDestroy may destroy more. With A queued and B destroyed in A's
  // OnDestroy, B is freed in the second round.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // The queue is moved out, since hooks may append to the member while this batch is walked.
    // Components go before objects, so their gameObject_ is still there when they are removed from
    // it.
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (Component* c : comps) {
      c->StopAllTasks();
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
      }
      if (c->awakened_) {
        c->awakened_ = false;
        c->OnDestroy();
      }
      c->tasks_.reset();
      Unregister(*c);
      auto& v = c->gameObject_->components_;
      auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
      if (it != v.end()) {
        std::unique_ptr<Component> owned = std::move(*it);
        v.erase(it);
      }
    }
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (GameObject* o : objs) FreeObject(*o);
  }
  flushing_ = false;
}

GameObject* World::Instantiate(const GameObject& original, GameObject* parent, Vec3 worldPosition,
                               Quat worldRotation) {
  GameObject* copy = Instantiate(original, parent);
  // Outside a build, the copy has already run Awake and OnEnable here, so those hooks see the
  // placement copied from the original; Start comes later and sees this one.
  if (copy) copy->transform().SetPositionAndRotation(worldPosition, worldRotation);
  return copy;
}

GameObject* World::Instantiate(const GameObject& original, GameObject* parent) {
  return Clone(original, parent, false);
}

GameObject* World::InstantiateTemplate(const GameObject& original) { return Clone(original, nullptr, true); }

// Copies in two passes. The first creates objects and components and records old-to-new pairs; the
// second copies fields through the finished map. A parent's field may point at a child that does
// not exist yet when the parent is made, so one pass could not remap it.
GameObject* World::Clone(const GameObject& original, GameObject* parent, bool asTemplate) {
  if (original.IsDestroyed()) return nullptr;
  auto& registry = ComponentRegistry::Instance();
  RefMap map;
  std::vector<std::pair<const Component*, Component*>> pairs;
  BeginBuild();
  auto clone = [&](const GameObject& src, GameObject* dstParent, auto& self) -> GameObject* {
    GameObject* dst =
        (asTemplate && !dstParent) ? CreateTemplateObject(src.name_) : CreateObject(src.name_, dstParent);
    dst->tag_ = src.tag_;
    dst->layer_ = src.layer_;
    dst->activeSelf_ = src.activeSelf_;
    HierarchyChanged();
    dst->transform_.localPosition_ = src.transform_.localPosition_;
    dst->transform_.localRotation_ = src.transform_.localRotation_;
    dst->transform_.localScale_ = src.transform_.localScale_;
    map.Add(&src, dst);
    map.Add(&src.transform_, &dst->transform_);
    for (auto& c : src.components_) {
      if (c->IsDestroyed()) continue;
      const ComponentType* type = registry.Find(std::type_index(typeid(*c)));
      // A skipped component gets no pair, so the lookup in the second pass finds a type for each
      // remaining one.
      if (!type) {
        Log::Warning(Cat("Cannot copy unregistered component ", c->TypeName(), " on ", src.Path()));
        continue;
      }
      Component* nc = dst->AttachComponent(type->create());
      nc->typeName_ = type->name;
      nc->enabled_ = c->enabled_;
      map.Add(c.get(), nc);
      pairs.emplace_back(c.get(), nc);
    }
    for (auto& ch : src.children_)
      if (!ch->IsDestroyed()) self(*ch, dst, self);
    return dst;
  };
  GameObject* root = clone(original, parent, clone);
  for (auto& [src, dst] : pairs) {
    const ComponentType* type = registry.Find(std::type_index(typeid(*src)));
    for (auto& f : type->fields) f.copy(dst, src, map);
  }
  EndBuild();
  // Hooks run only now, with fields and references in place. Inside an outer build, or for a
  // template, this call does nothing.
  Wake(*root);
  return root;
}

GameObject* World::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    // A name with a slash is always taken as a path: "Panel/Title/Icon" looks for roots named
    // "Panel" and asks them for "Title/Icon". If one root fails, the next of that name is tried.
    size_t slash = nameOrPath.find('/');
    std::string_view first = nameOrPath.substr(0, slash);
    for (auto& r : roots_)
      if (!r->IsDestroyed() && r->name_ == first && r->ActiveInHierarchy()) {
        GameObject* o = r->Find(nameOrPath.substr(slash + 1));
        if (o && o->ActiveInHierarchy()) return o;
      }
    return nullptr;
  }
  GameObject* found = nullptr;
  auto search = [&](GameObject& o, auto& self) -> bool {
    // An inactive or destroyed object hides its whole subtree. The search goes depth first, so a
    // parent wins over its descendants and an earlier root over a later one.
    if (o.IsDestroyed() || !o.activeSelf_) return false;
    if (o.name_ == nameOrPath) {
      found = &o;
      return true;
    }
    for (auto& ch : o.children_)
      if (self(*ch, self)) return true;
    return false;
  };
  for (auto& r : roots_)
    if (search(*r, search)) break;
  return found;
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->parent_) {
    Log::Warning(Cat("DontDestroyOnLoad only works for root objects; ", object->Path(), " is a child"));
    return;
  }
  // DestroySceneObjects reads this flag on roots only, which is why children are refused above.
  object->persistent_ = true;
}

void World::DestroySceneObjects() {
  for (auto& r : roots_)
    if (!r->persistent_) Destroy(r.get());
  FlushDestroyed();
}

// -------------------------------------------------------------------- frame

void World::RunStarts() {
  if (pendingStart_.empty()) return;
  if (!startsDirty_ && startsSeenVersion_ == hierarchyVersion_) return;
  // Changes made by the Starts below are seen at the next call.
  startsDirty_ = false;
  startsSeenVersion_ = hierarchyVersion_;
  // Taken out whole, because a Start may register new components, which land in the emptied member
  // list.
  std::vector<Component*> batch = std::move(pendingStart_);
  pendingStart_.clear();
  std::vector<Component*> keep;
  std::vector<Component*> started;
  for (size_t i = 0; i < batch.size(); ++i) {
    Component* c = batch[i];
    // Destroyed components are dropped from the waiting list here and never start.
    if (c->IsDestroyed()) continue;
    if (c->awakened_ && c->IsActiveAndEnabled()) {
      c->started_ = true;
      started.push_back(c);
      c->Start();
    } else {
      keep.push_back(c);
    }
  }
  // Those still waiting go ahead of newcomers to keep creation order: if A starts and creates D
  // while B cannot start yet, the list becomes B, D.
  pendingStart_.insert(pendingStart_.begin(), keep.begin(), keep.end());
  AddToPhases(started);
}

void World::AddToPhases(std::vector<Component*>& started) {
  // A Start may have destroyed a component started before it.
  std::erase_if(started, [](Component* c) { return c->IsDestroyed() || c->worldIndex_ < 0; });
  if (started.empty()) return;
  auto bySeq = [](const Component* a, const Component* b) { return a->seq_ < b->seq_; };
  // std::merge needs both inputs sorted by seq_. Slots 2, 5, 9 merged with newly started 3, 7 give
  // 2, 3, 5, 7, 9, so a late starter still updates in creation order.
  std::sort(started.begin(), started.end(), bySeq);
  for (int k = 0; k < kPhaseCount; ++k) {
    PhaseList& p = phases_[k];
    // Null slots must go before the merge, since the comparison dereferences its arguments.
    std::erase(p.list, nullptr);
    std::vector<Component*> merged;
    merged.reserve(p.list.size() + started.size());
    std::merge(p.list.begin(), p.list.end(), started.begin(), started.end(), std::back_inserter(merged),
               bySeq);
    p.list = std::move(merged);
    CompactPhase(k);  // renumbers the slots
  }
}

// Shifts entries, so it must not run while RunPhase walks the same list. The new slot numbers are
// what Unregister uses to find a component.
void World::CompactPhase(int phase) {
  PhaseList& p = phases_[phase];
  std::erase(p.list, nullptr);
  for (size_t i = 0; i < p.list.size(); ++i) p.list[i]->phaseIndex_[phase] = static_cast<int>(i);
  p.holes = 0;
}

void World::RunPhase(Phase phase, void (Component::*hook)(), std::uint8_t emptyBit) {
  // Index loop over a size taken first: hooks may destroy components (their
  // slots turn null); components they make start at a later RunStarts.
  PhaseList& p = phases_[phase];
  const size_t n = p.list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = p.list[i];
    if (!c) continue;
    // The component leaves only this hook's list; it stays in components_ and in the other phases,
    // and its slot number is reset so Unregister does not look for it here.
    if (c->emptyHooks_ & emptyBit) {
      p.list[i] = nullptr;
      c->phaseIndex_[phase] = -1;
      ++p.holes;
      continue;
    }
    if (c->IsActiveAndEnabled()) (c->*hook)();
  }
}

void World::Compact() {
  for (int k = 0; k < kPhaseCount; ++k) {
    const PhaseList& p = phases_[k];
    // Compacts at 64 holes or when half the list is empty: 100 slots with 49 holes stay as they
    // are, with 50 they are packed. This spares a full renumbering after each small removal.
    if (p.holes >= 64 || p.holes * 2 >= static_cast<int>(p.list.size())) CompactPhase(k);
  }
  if (holes_ < 64 && holes_ * 2 < static_cast<int>(components_.size())) return;
  std::erase(components_, nullptr);
  // Without new numbers, Unregister would compare against the wrong slot and leave a dangling
  // pointer behind.
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->worldIndex_ = static_cast<int>(i);
  holes_ = 0;
}

void World::Frame(float realDelta) {
  // Clears what was destroyed between frames before any queued work or system runs.
  FlushDestroyed();
  mainQueue_->RunPending();
  for (auto& s : systems_) s->PreFrame(*this);
  const int steps = time_.BeginFrame(realDelta);
  scheduler_.SetNow(time_.GameTime(), time_.RealTime());
  for (int k = 0; k < steps; ++k) {
    time_.BeginFixedStep();
    // Repeated in each step, so a component made in one fixed step can start before the
    // FixedUpdate of the next.
    RunStarts();
    RunPhase(kFixedPhase, &Component::FixedUpdate, Component::kEmptyFixedUpdate);
    scheduler_.TickFixed();
    for (auto& s : systems_) s->FixedStep(*this, time_.FixedDeltaTime());
    time_.EndFixedStep();
    FlushDestroyed();
  }
  // Needed here as well: a short frame may have no fixed step, and the last step may have created
  // components that are due for Update.
  RunStarts();
  RunPhase(kUpdatePhase, &Component::Update, Component::kEmptyUpdate);
  scheduler_.TickFrame(time_.GameTime(), time_.RealTime());
  for (auto& s : systems_) s->Update(*this);
  RunPhase(kLatePhase, &Component::LateUpdate, Component::kEmptyLateUpdate);
  for (auto& s : systems_) s->LateUpdate(*this);
  FlushDestroyed();
  // Runs after the flush, which makes the holes, and outside the phase loops, whose indexes it
  // would shift.
  Compact();
  for (auto& s : systems_) s->Render(*this, time_.FixedAlpha());
}

void World::SetApplicationPaused(bool paused) {
  // Set before the callbacks, so ApplicationPaused already gives the new state inside them.
  paused_ = paused;
  for (auto& s : systems_) s->OnApplicationPause(*this, paused);
  // The size is taken first, so components created by a callback are not told; ones removed
  // meanwhile show up as null.
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->awakened_ && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
  }
}

void World::DispatchOnGUI() {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    // Asks for started_, not just awakened_ as the pause callback does, so OnGUI never comes
    // before Start.
    if (c && c->started_ && c->IsActiveAndEnabled()) c->OnGUI();
  }
}

void World::ForEachLiveComponent(GameObject& object, const std::function<void(Component&)>& fn) {
  // The index loop allows fn to add components, and the activity check inside ends delivery once
  // fn switches the object off.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    // Like common engines, contacts also reach disabled components (so they
    // can enable themselves in response); destroyed ones hear nothing.
    if (c->IsDestroyed() || !c->awakened_ || !object.ActiveInHierarchy()) continue;
    fn(*c);
  }
}

}  // namespace engine
