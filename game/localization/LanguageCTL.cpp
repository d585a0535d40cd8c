/*
 * Switches the language and makes the texts on screen follow. A press picks the next name in the
 * cycle and hands it to the overload that does the switch: it drops the loaded table, stores the
 * new name, then refills its own label, the active labels, the mission texts and the map names.
 * The first of those look-ups loads the new table, so the name must be stored before any of them
 * runs.
 */
#include "game/localization/LanguageCTL.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/World.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "game/live/MissionSet.h"
#include "game/localization/GameLanguage.h"
#include "game/localization/UITextLanguageUpdate.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"
#include "game/progress/Func.h"

namespace {

// The missions rewrite their strip texts once they have them.
template <typename M>
void RefreshMissionTexts(M* missions) {
  // When the type has no such method, the call is dropped at compile time and nothing happens.
  if constexpr (requires { missions->SetTextLanguagleMission(); }) {
    if (missions) missions->SetTextLanguagleMission();
  }
}

}  // namespace

void LanguageCTL::Describe(engine::FieldTable<LanguageCTL>& t) {
  t.Field("_TxtLanguage", &LanguageCTL::TxtLanguage_);
}

void LanguageCTL::Start() { ShowName(); }

void LanguageCTL::ShowName() {
  if (auto* label = TxtLanguage_.Get()) label->SetText(GameLanguage::getText(kNameKey));
}

std::string LanguageCTL::NextLanguage(const std::string& current) const {
  std::size_t at = 0;
  for (std::size_t i = 0; i < systemLanguages.size(); ++i)
    if (systemLanguages[i] == current) at = i;
  // The remainder wraps the cycle: "German" is at 3, so (3 + 1) % 5 gives 4, "Indonesian", and
  // from there 5 % 5 gives 0, "English".
  return systemLanguages[(at + 1) % systemLanguages.size()];
}

void LanguageCTL::ChangeLanguage() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
  ChangeLanguage(NextLanguage(GameLanguage::CurrentLanguage()));
}

void LanguageCTL::ChangeLanguage(const std::string& systemLanguage) {
  GameLanguage::Reset();
  if (Func::_instance)
    Func::_instance->SetLanguage(systemLanguage);
  else
    engine::Prefs().SetString("Language", systemLanguage);
  engine::Log::Info(engine::Cat("Language: ", systemLanguage));
  ShowName();
  UITextLanguageUpdate::RefreshAll(world());
  RefreshMissionTexts(MissionSet::_instance);
  if (LevelCTL::_instance) LevelCTL::_instance->RefreshNames();
}

TW_REGISTER_COMPONENT(LanguageCTL)
TW_UI_MESSAGE(LanguageCTL, ChangeLanguage)
