#include "game/ragdoll/GroundCheck.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "game/ragdoll/Ground.h"

namespace {

// The component on the other side of a contact: on the collider's object, or
// on the object of the body the collider belongs to.
template <typename T>
T* OtherSide(const engine::Collision& c) {
  if (c.gameObject)
    if (T* t = c.gameObject->GetComponent<T>()) return t;
  if (c.rigidbody)
    if (T* t = c.rigidbody->gameObject().GetComponent<T>()) return t;
  return nullptr;
}

// Whether the other side carries a Ground, also when it is being destroyed
// (its end event comes while its components are already marked).
bool OtherIsGround(const engine::Collision& c) {
  for (engine::GameObject* o : {c.gameObject, c.rigidbody ? &c.rigidbody->gameObject() : nullptr}) {
    if (!o) continue;
    for (const auto& comp : o->Components())
      if (dynamic_cast<const Ground*>(comp.get())) return true;
  }
  return false;
}

bool Contains(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }

}  // namespace

bool GroundCheck::GdLink::IsBroken() const {
  engine::Joint* j = Joint.Get();
  return !j || !j->Exists();
}

GroundCheck::~GroundCheck() {
  // Links live as long as either end; a destroyed end must not be walked into.
  for (auto& l : _links) {
    if (l->Parent == this) l->Parent = nullptr;
    if (l->Child == this) l->Child = nullptr;
  }
}

int GroundCheck::NextLinkId() {
  static int counter = 0;
  return --counter;
}

int GroundCheck::NextObjectId() {
  static int counter = 0;
  return ++counter;
}

void GroundCheck::OnCollisionEnter(const engine::Collision& collision) {
  if (OtherSide<Ground>(collision)) {
    ++groundContacts_;
    TouchGround_ = true;
  }
  if (GroundCheck* other = OtherSide<GroundCheck>(collision)) {
    touching_.emplace_back(other);
    _collider = other;
  }
}

void GroundCheck::OnCollisionExit(const engine::Collision& collision) {
  if (OtherIsGround(collision) && groundContacts_ > 0) --groundContacts_;
  TouchGround_ = groundContacts_ > 0;
  // Forget the contact that ended (or any whose body is gone), then fall
  // back on the latest one still lasting.
  GroundCheck* other = OtherSide<GroundCheck>(collision);
  for (auto it = touching_.begin(); it != touching_.end();) {
    if (!*it || it->Get() == other) {
      it = touching_.erase(it);
      if (other) other = nullptr;  // one contact ended: one entry goes
    } else {
      ++it;
    }
  }
  _collider = touching_.empty() ? nullptr : touching_.back().Get();
}

bool GroundCheck::CheckForGround() {
  CheckedIds_.clear();
  return Check(this, CheckedIds_);
}

bool GroundCheck::Check(GroundCheck* g, std::vector<int>& visited) {
  if (!g || g->IsDestroyed()) return false;
  if (Contains(visited, g->ObjectId())) return false;
  visited.push_back(g->ObjectId());
  if (g->TouchGround_) return true;
  if (GroundCheck* other = g->_collider.Get())
    if (other->TouchGround_ || Check(other, visited)) return true;
  for (const auto& link : g->_links) {
    if (Contains(visited, link->Id)) continue;
    visited.push_back(link->Id);
    if (link->IsBroken()) continue;
    if (link->Parent && link->Parent != g && Check(link->Parent, visited)) return true;
    if (link->Child && link->Child != g && Check(link->Child, visited)) return true;
  }
  return false;
}

void GroundCheck::SetupLinks() {
  if (linked_) return;
  linked_ = true;
  AddLink(gameObject().GetComponent<engine::Joint>());
}

void GroundCheck::AddLink(engine::Joint* joint) {
  if (!joint) return;
  engine::RigidBody* body = joint->connectedBody.Get();
  if (!body) return;
  auto* parent = body->gameObject().GetComponent<GroundCheck>();
  if (!parent || parent == this) return;
  auto link = std::make_shared<GdLink>();
  link->Id = NextLinkId();
  link->Joint = joint;
  link->Parent = parent;
  link->Child = this;
  parent->_links.push_back(link);
  _links.push_back(link);
}

TW_REGISTER_COMPONENT(GroundCheck)
