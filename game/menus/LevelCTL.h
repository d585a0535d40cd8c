#pragma once
// The map-list and shop controller, as far as the run needs it: the map
// button last played (its ID is the level reported to analytics), the
// suggestion hooks the run calls, and playing a map by ID. The map list, the
// shops and the daily bonus come later; until then the game scene opens
// straight into a run on the map "_AutoPlayMap" (0: none).
//
// Lifetime: one lives in the game scene; _instance is set when it is created
// and cleared when it is destroyed. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"

class BtnLevel;
class Map;

class LevelCTL : public engine::Component {
 public:
  static LevelCTL* _instance;

  engine::Ref<BtnLevel> BtnCurrentLevel_;  // the map button last played, or null
  int AutoPlayMap_ = 0;                    // map ID opened when the scene starts; 0: none

  static void Describe(engine::FieldTable<LevelCTL>& t);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Hooks of the map suggestion and the shops; nothing to suggest yet.
  void SetSuggestMap() {}
  void SetSuggestReward() {}
  void CheckShowNextBuyVehicle() {}
  void CheckShowNextBuyStick() {}

  // Opens a run on the map with this ID, as a map button does: the button of
  // the map becomes BtnCurrentLevel_, the run screen opens and the run
  // controller builds the map. False (with a warning) when the catalog has no
  // such map or its template "Level/<LevelName>" is missing.
  bool PlayMap(int id, bool isTestMap = false);
  // The template of a map by ID (its Map ID set from the catalog), or null.
  static Map* MapTemplate(int id);

 private:
  engine::Task AutoPlay();
};
