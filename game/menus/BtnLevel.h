#pragma once
// One map button of the map list, as far as the run needs it: the map ID it
// stands for (the level number reported when a run starts and ends) and the
// map template it opens. The button's looks and unlock logic come with the map
// list.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Ref.h"

class Map;

class BtnLevel : public engine::Component {
 public:
  int ID = 0;
  Map* ThisMap_ = nullptr;  // template of the map (content "Level/<name>"); lives as long as the world

  static void Describe(engine::FieldTable<BtnLevel>& t);
};
