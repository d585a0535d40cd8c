/*
 * Builds the map buttons from the catalog and the stored unlock list, replacing the earlier set
 * each time the component is enabled. Each entry pairs a map ID with its button, which serves both
 * lookup and the next cleanup. A tap passes the map's ID to the level controller.
 */
#include "game/menus/StageList.h"

#include <algorithm>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/localization/GameLanguage.h"
#include "game/localization/TextKeys.h"
#include "game/menus/LevelCTL.h"
#include "game/progress/Func.h"

void StageList::Describe(engine::FieldTable<StageList>& t) {
  t.Field("_Grid", &StageList::Grid_).Field("_ButtonTemplate", &StageList::ButtonTemplate_);
}

void StageList::OnEnable() { Build(); }

engine::GameObject* StageList::ButtonOf(int mapId) const {
  for (const auto& e : entries_)
    if (e.id == mapId) return e.button.Get();
  return nullptr;
}

void StageList::Build() {
  engine::ui::UIGrid* grid = Grid_.Get();
  engine::GameObject* tmpl = ButtonTemplate_.Get();
  Func* func = Func::_instance;
  // Leaving before the cleanup keeps the existing buttons when something needed is missing.
  if (!grid || !tmpl || !func || !func->MapData) return;
  for (auto& e : entries_)
    if (engine::GameObject* b = e.button.Get()) world().Destroy(b);
  entries_.clear();

  const std::vector<int> unlocked = func->MapUnLock();
  const std::string word = GameLanguage::getText(textkeys::kMap);
  for (const auto& record : *func->MapData) {
    // A record without an integer ID is skipped, so the conversion below has a valid number.
    if (!record.contains("ID") || !record["ID"].is_number_integer()) continue;
    const int id = record["ID"].get<int>();
    engine::GameObject* button = world().Instantiate(*tmpl, &grid->gameObject());
    if (!button) continue;
    button->SetName("Map" + std::to_string(id));
    // The template is inactive, so its copy has to be switched on.
    button->SetActive(true);
    const bool open = std::find(unlocked.begin(), unlocked.end(), id) != unlocked.end();
    if (engine::GameObject* l = button->Find("Label"))
      if (auto* label = l->GetComponent<engine::ui::UILabel>())
        label->SetText(word + " " + std::to_string(id));
    if (engine::GameObject* lock = button->Find("Lock")) lock->SetActive(!open);
    if (auto* ui = button->GetComponent<engine::ui::UIButton>()) {
      // Locked maps get the click handler too; only this flag keeps them from being played.
      ui->SetInteractable(open);
      // The ID is captured by value because the loop variable is gone by the time of a tap.
      ui->onClick.Connect([id] {
        if (LevelCTL::_instance) LevelCTL::_instance->PlayMap(id);
      });
    }
    entries_.push_back({id, engine::Ref<engine::GameObject>(button)});
  }
  // The grid is laid out once, after the last button is in.
  grid->Reposition();
}

TW_REGISTER_COMPONENT(StageList)
