/*
 * Keeps scene objects in a tree and derives world pose and active state from it. A Transform
 * stores local values only; world reads climb parent_ through the owning GameObject, and world
 * setters convert back to local ones. Pose setters end in Touch, which moves a per-transform
 * version and one global count. Active state is cached against the world's hierarchy version, so a
 * flag change must call HierarchyChanged before the state is asked again. Reparenting and waking
 * whole subtrees are handed to the World.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

// ---------------------------------------------------------------- Transform

namespace {
std::uint64_t gTransformChanges = 0;
}  // namespace

std::uint64_t TransformChangeCount() { return gTransformChanges; }

// Bumps this transform's version alone. Children keep theirs although their world pose moves too,
// so code that caches world values needs TransformChangeCount instead.
void Transform::Touch() {
  ++version_;
  ++gTransformChanges;
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touch();
}

void Transform::SetLocalRotation(Quat q) {
  localRotation_ = q.Normalized();
  Touch();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touch();
}

Transform* Transform::Parent() const {
  GameObject* p = owner_->parent_;
  return p ? &p->transform_ : nullptr;
}

Vec3 Transform::Position() const {
  const GameObject* p = owner_->parent_;
  if (!p) return localPosition_;
  return p->transform_.TransformPoint(localPosition_);
}

Quat Transform::Rotation() const {
  const GameObject* p = owner_->parent_;
  if (!p) return localRotation_;
  return p->transform_.Rotation() * localRotation_;
}

Vec3 Transform::LossyScale() const {
  const GameObject* p = owner_->parent_;
  if (!p) return localScale_;
  return Vec3::Scale(p->transform_.LossyScale(), localScale_);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = localPosition_ + localRotation_ * Vec3::Scale(localScale_, local);
  const GameObject* parent = owner_->parent_;
  return parent ? parent->transform_.TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse: outermost parent first, then this offset, rotation and scale.
// With offset x 3 and scale x 2, unrotated, local 4 maps to 11 and comes back as (11 - 3) / 2. An
// axis scaled to zero cannot be undone and gives 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const GameObject* parent = owner_->parent_;
  Vec3 p = parent ? parent->transform_.InverseTransformPoint(world) : world;
  Vec3 d = localRotation_.Inverse() * (p - localPosition_);
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.f; };
  return {div(d.x, localScale_.x), div(d.y, localScale_.y), div(d.z, localScale_.z)};
}

void Transform::SetPosition(Vec3 p) {
  const GameObject* parent = owner_->parent_;
  SetLocalPosition(parent ? parent->transform_.InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
  const GameObject* parent = owner_->parent_;
  SetLocalRotation(parent ? parent->transform_.Rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  GameObject& self = *owner_;
  GameObject* newParent = parent ? parent->owner_ : nullptr;
  if (newParent == self.parent_) return;
  if (self.IsDestroyed()) return;
  // A cycle would make walks up parent_ endless, so the object itself and its descendants are
  // refused.
  if (newParent && (newParent == &self || parent->IsChildOf(this))) {
    Log::Warning(Cat("Cannot parent ", self.Name(), " under its own child"));
    return;
  }
  if (newParent && &newParent->world() != &self.world()) return;
  // The world pose has to be read before Reparent; afterwards the same calls climb the new chain.
  Vec3 wp = Position();
  Quat wr = Rotation();
  Vec3 ws = LossyScale();
  bool wasActive = self.ActiveInHierarchy();
  self.world().Reparent(self, newParent);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = newParent ? newParent->transform_.LossyScale() : Vec3{1, 1, 1};
    // World scale 6 under a parent of scale 2 becomes local 3; a zero parent axis keeps the
    // undivided value.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
  }
  // With worldPositionStays off no setter above ran, yet the world pose may differ under the new
  // parent, so watchers need this bump.
  Touch();
  bool nowActive = self.ActiveInHierarchy();
  if (wasActive != nowActive) {
    if (nowActive)
      self.world().ActivateTree(self);
    else
      self.world().DeactivateTree(self);
  }
}

int Transform::ChildCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return &owner_->children_[index]->transform_;
}

Transform* Transform::Find(std::string_view path) const {
  GameObject* o = owner_->Find(path);
  return o ? &o->transform_ : nullptr;
}

int Transform::SiblingIndex() const {
  const GameObject* p = owner_->parent_;
  if (!p) return 0;
  for (size_t i = 0; i < p->children_.size(); ++i)
    if (p->children_[i].get() == owner_) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  GameObject* p = owner_->parent_;
  if (!p) return;
  auto& v = p->children_;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& c) { return c.get() == owner_; });
  if (it == v.end()) return;
  auto self = std::move(*it);
  v.erase(it);
  // Clamped after the removal, so the index is the final place: in A, B, C, moving A to 1 gives B,
  // A, C, and 9 puts it last.
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, std::move(self));
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const GameObject* o = owner_; o; o = o->parent_)
    if (&o->transform_ == other) return true;
  return false;
}

// --------------------------------------------------------------- GameObject

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), token_(std::make_shared<LifeToken>()) {
  transform_.owner_ = this;
}

GameObject::~GameObject() { token_->alive = false; }

bool GameObject::ActiveInHierarchy() const {
  const std::uint64_t version = world_->hierarchyVersion_;
  if (activeVersion_ != version) {
    activeCached_ = activeSelf_ && (!parent_ || parent_->ActiveInHierarchy());
    activeVersion_ = version;
  }
  return activeCached_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  if (IsDestroyed()) {
    activeSelf_ = active;
    world_->HierarchyChanged();
    return;
  }
  bool parentActive = !parent_ || parent_->ActiveInHierarchy();
  activeSelf_ = active;
  world_->HierarchyChanged();
  // Under an inactive parent the effective state is false before and after, so there is no subtree
  // to wake or deactivate.
  if (!parentActive || isTemplate_) return;
  if (active)
    world_->ActivateTree(*this);
  else
    world_->DeactivateTree(*this);
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Warning(Cat("Layer ", layer, " of ", name_, " is out of range 0..31; kept ", layer_));
    return;
  }
  layer_ = layer;
  transform_.Touch();
}

// An empty path returns this object, and empty or "." parts are skipped, so "a//b" equals "a/b".
// Among equal names the first living child is taken, and a later one is not tried if the rest of
// the path fails.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const GameObject* next = nullptr;
    for (auto& ch : cur->children_)
      if (!ch->IsDestroyed() && ch->name_ == part) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
  std::string path = name_;
  for (const GameObject* o = parent_; o; o = o->parent_) path = o->name_ + "/" + path;
  return path;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  if (c->typeName_.empty())
    if (const ComponentType* type = ComponentRegistry::Instance().Find(std::type_index(typeid(*c))))
      c->typeName_ = type->name;
  components_.push_back(std::move(component));
  if (!isTemplate_) world_->Register(*c);
  // The component is already in components_ here, so its Awake can find it through GetComponent.
  if (!isTemplate_ && !world_->Building() && ActiveInHierarchy() && !IsDestroyed()) {
    c->awakened_ = true;
    c->Awake();
    // Awake may disable or destroy the component or deactivate the object, so all three are asked
    // again before OnEnable.
    if (c->enabled_ && !c->IsDestroyed() && ActiveInHierarchy()) {
      c->enableCalled_ = true;
      c->OnEnable();
    }
  }
  return c;
}

}  // namespace engine
