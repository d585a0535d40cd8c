#pragma once
// A map (level) template's root. Its direct children are what this file and
// the hazards know about: props the map starts with, prop holders, spawners
// and arrow zones. Between attempts MapReset puts the map's own props back in
// their start state (re-made from their templates at their start poses),
// re-arms the arrow zones and stops the spawners; what the spawners dropped
// stays.
//
// Scene fields (content keys): "ID", "_CameraPropPosi", "_CameraPropOrthoSize",
// "_ZoonBornQuadBG" (x, y extent of the background tiling),
// "_PosiCenterToCreateBG" (centre of the tiling), "_AllArrowShotZone",
// "_ListProp" (templates of the map's own props) and "_ListTranForm" (an
// empty marker child per prop, holding its start local position and
// rotation; same index as "_ListProp").
//
// Lifetime: one instance lives under the play root from one map choice to
// the next. Main thread only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class PropHolder;
class Prop;
class ArrowShotZone;

class Map : public engine::Component {
 public:
  int ID = 0;
  engine::Vec3 CameraPropPosi_{};
  float CameraPropOrthoSize_ = 8;
  engine::Vec2 ZoonBornQuadBG_{};
  engine::Transform* PosiCenterToCreateBG_ = nullptr;
  std::vector<ArrowShotZone*> AllArrowShotZone_;
  std::vector<Prop*> ListProp_;                   // templates of the map's own props
  std::vector<engine::Transform*> ListTranForm_;  // their start poses, same index
  std::vector<engine::Ref<Prop>> AllProp_;        // the map's props now in the map
  std::vector<PropHolder*> PropPlaceholders;

  static void Describe(engine::FieldTable<Map>& t);

  // Collects the props among the direct children.
  void Awake() override;

  // The holders among the direct children (the list is rebuilt, not grown).
  std::vector<PropHolder*> PropPlace();
  // Starts the drop task of every spawner among the direct children (at the launch).
  void Spawner();
  // Puts the map back in its start state (at every reset).
  void MapReset();

  // Number of template/pose pairs MapReset re-creates (the shorter list).
  std::size_t ResetCount() const;

 private:
  bool warned_ = false;
};
