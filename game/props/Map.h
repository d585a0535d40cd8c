#pragma once
// A map (level) template's root, as far as the run needs it: its ID, its prop
// holders, and the start and reset hooks of its spawners and props. Map props,
// spawners and arrow zones come later with the hazards; until then Spawner()
// and MapReset() have nothing to start or put back.
//
// Scene fields (content keys): "ID", "_CameraPropPosi", "_CameraPropOrthoSize",
// "_ZoonBornQuadBG" (x, y extent of the background tiling),
// "_PosiCenterToCreateBG" (centre of the tiling).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"

class PropHolder;

class Map : public engine::Component {
 public:
  int ID = 0;
  engine::Vec3 CameraPropPosi_{};
  float CameraPropOrthoSize_ = 8;
  engine::Vec2 ZoonBornQuadBG_{};
  engine::Transform* PosiCenterToCreateBG_ = nullptr;
  std::vector<PropHolder*> PropPlaceholders;

  static void Describe(engine::FieldTable<Map>& t);

  // The holders among the direct children, appended to PropPlaceholders
  // (read once per map instance).
  std::vector<PropHolder*> PropPlace();
  // Starts the map's spawners (at the launch).
  void Spawner();
  // Puts the map back in its start state (at every reset).
  void MapReset();
};
