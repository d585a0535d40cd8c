#include "game/menus/LevelCTL.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "game/menus/BtnLevel.h"
#include "game/menus/MainMenuCTL.h"
#include "game/progress/Func.h"
#include "game/props/Map.h"
#include "game/run/GamePlayCTL.h"

LevelCTL* LevelCTL::_instance = nullptr;

void LevelCTL::Describe(engine::FieldTable<LevelCTL>& t) {
  t.Field("_AutoPlayMap", &LevelCTL::AutoPlayMap_);
  DescribeDaily(t);
}

void LevelCTL::Awake() { _instance = this; }

void LevelCTL::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void LevelCTL::Start() {
  StartTask(DailyStartUp(), "daily-startup");
  // One frame later, so that every controller of the scene has started.
  if (AutoPlayMap_ > 0) StartTask(AutoPlay(), "level-autoplay");
}

engine::Task LevelCTL::AutoPlay() {
  co_await engine::NextFrame();
  if (AutoPlayMap_ > 0) PlayMap(AutoPlayMap_);
}

Map* LevelCTL::MapTemplate(int id) {
  const engine::Json* record = Func::_instance ? Func::_instance->NodeMap(id) : nullptr;
  if (!record || !record->contains("LevelName") || !(*record)["LevelName"].is_string()) {
    engine::Log::Warning(engine::Cat("Map ", id, " is not in the map catalog"));
    return nullptr;
  }
  const std::string name = (*record)["LevelName"].get<std::string>();
  engine::World* world = engine::World::Current();
  engine::GameObject* root = world ? engine::templates::Load(*world, "Level/" + name) : nullptr;
  Map* map = root ? root->GetComponent<Map>() : nullptr;
  if (!map) {
    engine::Log::Warning(engine::Cat("Map ", name, " has no map object under Level/"));
    return nullptr;
  }
  map->ID = id;
  return map;
}

bool LevelCTL::PlayMap(int id, bool isTestMap) {
  Map* map = MapTemplate(id);
  if (!map) return false;
  BtnLevel* button = BtnCurrentLevel_.Get();
  if (!button) {
    engine::GameObject* o = world().CreateObject("BtnLevel", &gameObject());
    button = o->AddComponent<BtnLevel>();
  }
  button->ID = id;
  button->ThisMap_ = map;
  BtnCurrentLevel_ = button;
  if (MainMenuCTL::_instance)
    MainMenuCTL::_instance->ShowGamePlay();
  else if (GamePlayCTL::_instance)
    GamePlayCTL::_instance->StartGame();
  if (GamePlayCTL::_instance) GamePlayCTL::_instance->CreMap_(map, isTestMap);
  return true;
}

TW_REGISTER_COMPONENT(LevelCTL)
