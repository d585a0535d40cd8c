#pragma once
// Opens one named panel of the game scene the way a player would get there,
// for screenshots and end-to-end runs (the --panel flag): taps the real
// buttons at their place on the screen, holds and releases the start button,
// and waits. When the panel is up it writes the info line
// "Panel <name> is shown".
//
//   MainMenu      the main menu (nothing to do)
//   MapSelection  Play on the main menu
//   Settings      the gear on the main menu
//   Pause         Play, the first map, then the pause button of the run
//   EndPanel      Play, the first map, a launch at a full-looking force, and
//                 the run played to the end of the end panel's count
//   RatePrompt    the rating prompt over the main menu
//   CoinPanel     the reward panel counting up 555 (nothing is paid)
//   VehicleShop   Play, the first map, the run screen's vehicle button
//   CharacterShop Play, the first map, the run screen's character button
//   PropShop      Play, the first map, the prop button and the first holder
//   MapSuggestion Play, then a map suggestion (as after the fifth return)
//   VehicleSuggestion  Play, the first map, then a vehicle suggestion
//   VehicleShopRun     the vehicle shop, its coin price for the vehicle it
//                 shows (bought when the balance is enough: "Bought vehicle
//                 <ID>"), then a run on it played to the end panel
//   DailyBonus    the daily bonus as a new day shows it (needs the game clock:
//                 --time-server)
//   Missions, Achievements, LuckySpin
//                 their button on the main menu, once the game clock has
//                 set up the day (--time-server); LuckySpin also spins once
//   MissionClaim  the missions panel, then two taps on the claim button of
//                 the first completed mission (--time-server)
#include <array>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/Tasks.h"

class PanelPreview : public engine::Component {
 public:
  static constexpr std::array<const char*, 18> kPanels{
      "MainMenu",       "MapSelection", "Settings",      "Pause",        "EndPanel",      "RatePrompt",
      "CoinPanel",      "VehicleShop",  "CharacterShop", "PropShop",     "MapSuggestion", "VehicleSuggestion",
      "VehicleShopRun", "DailyBonus",   "Missions",      "Achievements", "LuckySpin",     "MissionClaim"};
  static bool Known(std::string_view name);

  std::string panel;

 protected:
  void Start() override;

 private:
  engine::Task Walk();
};
