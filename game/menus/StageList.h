#pragma once
// The map selection's list until the real map list comes: one button per map
// of the map catalog, in catalog order, built under a grid when the screen
// first opens. An unlocked map's button plays it; a locked one shows a lock
// and takes no taps (buying maps comes with the map list).
//
// Content fields: "_Grid" (the UIGrid the buttons go under), "_ButtonTemplate"
// (an inactive button to copy: a sprite with a UIButton, a child "Label" for
// "Map N" and a child "Lock" shown on locked maps).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class UIGrid;
}

class StageList : public engine::Component {
 public:
  engine::Ref<engine::ui::UIGrid> Grid_;
  engine::Ref<engine::GameObject> ButtonTemplate_;

  static void Describe(engine::FieldTable<StageList>& t);

  // (Re)builds the buttons from the catalog and the unlocked maps.
  void Build();
  // The button of a map, or null.
  engine::GameObject* ButtonOf(int mapId) const;

 protected:
  void OnEnable() override;

 private:
  struct Entry {
    int id = 0;
    engine::Ref<engine::GameObject> button;
  };
  std::vector<Entry> entries_;
};
