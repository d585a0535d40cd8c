/*
 * Manages the props, holders and spawners directly under a map. Awake records the props present at
 * the start, and MapReset destroys the recorded ones and makes new copies from the template and
 * pose lists. The record in AllProp_ is what ties one reset to the next, so every copy made must
 * be added to it.
 */
#include "game/props/Map.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/props/ArrowShotZone.h"
#include "game/props/Prop.h"
#include "game/props/PropHolder.h"
#include "game/props/Spawner.h"

void Map::Describe(engine::FieldTable<Map>& t) {
  t.Field("ID", &Map::ID)
      .Field("_CameraPropPosi", &Map::CameraPropPosi_)
      .Field("_CameraPropOrthoSize", &Map::CameraPropOrthoSize_)
      .Field("_ZoonBornQuadBG", &Map::ZoonBornQuadBG_)
      .Field("_PosiCenterToCreateBG", &Map::PosiCenterToCreateBG_)
      .Field("_AllArrowShotZone", &Map::AllArrowShotZone_)
      .Field("_ListProp", &Map::ListProp_)
      .Field("_ListTranForm", &Map::ListTranForm_);
}

void Map::Awake() {
  AllProp_.clear();
  for (auto& child : gameObject().Children())
    if (!child->IsDestroyed())
      if (auto* prop = child->GetComponent<Prop>()) AllProp_.emplace_back(prop);
  // The flag keeps this warning to one per instance, even if Awake runs again.
  if (ListProp_.size() != ListTranForm_.size() && !warned_) {
    warned_ = true;
    engine::Log::Warning(engine::Cat("Map ", gameObject().Name(), ": ", ListProp_.size(),
                                     " prop templates but ", ListTranForm_.size(),
                                     " start transforms; a reset re-creates only the first ", ResetCount()));
  }
}

// Taking the shorter list keeps both indexes in range: 3 templates with 2 poses re-create 2 props,
// and an empty list re-creates none.
std::size_t Map::ResetCount() const { return std::min(ListProp_.size(), ListTranForm_.size()); }

std::vector<PropHolder*> Map::PropPlace() {
  PropPlaceholders.clear();
  for (auto& child : gameObject().Children())
    if (!child->IsDestroyed())
      if (auto* holder = child->GetComponent<PropHolder>()) PropPlaceholders.push_back(holder);
  // The caller gets a copy of the list, so changing it leaves PropPlaceholders as it is.
  return PropPlaceholders;
}

void Map::Spawner() {
  for (auto& child : gameObject().Children())
    if (!child->IsDestroyed())
      for (::Spawner* s : child->GetComponents<::Spawner>()) s->Spawn();
}

void Map::MapReset() {
  for (ArrowShotZone* zone : AllArrowShotZone_)
    if (zone && !zone->IsDestroyed()) zone->ResetArrowZone();

  // Props a holder puts under the map after Awake are not in this list, so they survive this loop;
  // the holder's own Reset replaces them.
  for (auto& ref : AllProp_)
    if (Prop* p = ref.Get()) world().Destroy(&p->gameObject());
  // Cleared before the copies are made, so that the list ends up holding just the new props.
  AllProp_.clear();

  const std::size_t n = ResetCount();
  for (std::size_t i = 0; i < n; ++i) {
    Prop* tmpl = ListProp_[i];
    engine::Transform* pose = ListTranForm_[i];
    // A gap in either list skips that index alone; later pairs keep their match.
    if (!tmpl || !pose) {
      engine::Log::Warning(engine::Cat("Map ", gameObject().Name(), ": prop ", i, " has no ",
                                       tmpl ? "start transform" : "template", "; skipped"));
      continue;
    }
    // The marker is a child of the map, so its world pose is the start pose
    // within the map wherever the map stands.
    engine::GameObject* copy =
        world().Instantiate(tmpl->gameObject(), &gameObject(), pose->Position(), pose->Rotation());
    // A copy without a Prop on its root would not be recorded, and the next reset would not remove
    // it.
    if (Prop* p = copy ? copy->GetComponent<Prop>() : nullptr) AllProp_.emplace_back(p);
  }

  for (auto& child : gameObject().Children())
    if (!child->IsDestroyed())
      for (::Spawner* s : child->GetComponents<::Spawner>()) s->ResetSpawn();
}

TW_REGISTER_COMPONENT(Map)
