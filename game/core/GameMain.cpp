// The game itself: the command with no name.
#include <cstdio>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Templates.h"
#include "engine/render/Platform.h"
#include "game/core/CommandLine.h"
#include "game/core/Services.h"
#include "game/menus/PanelPreview.h"
#include "game/run/RunSystems.h"

namespace {

constexpr const char* kDemoScene = "Scenes/Demo";

int RunGame(const CommandArgs& args) {
  std::string flagError;
  if (!ApplyTimeServerFlag(args, flagError)) {
    std::fprintf(stderr, "tumblewreck: %s\n", flagError.c_str());
    return 2;
  }
  std::string panel;
  if (auto it = args.values.find("panel"); it != args.values.end()) {
    panel = it->second;
    if (!PanelPreview::Known(panel)) {
      std::string names;
      for (const char* p : PanelPreview::kPanels) names += std::string(names.empty() ? "" : ", ") + p;
      std::fprintf(stderr, "tumblewreck: --panel needs one of %s, got '%s'\n", names.c_str(), panel.c_str());
      return 2;
    }
  }
  engine::App app(args.options);
  if (!InstallGameSystems(app)) return 1;
  // Declared after the app, so the services stop (and write what they hold)
  // before the world goes.
  engine::services::ScopedServices services(
      MakeLocalServices(app.world().MainQueue(), engine::paths::DataDir(), RemoteConfigSource(args),
                        // A panel preview gets the scripted network, as a headless run
                        // does: no consent dialog or ad card covers the panel it opens.
                        AdNetworkSetup(args, args.options.headless || !panel.empty())));
  auto* scenes = app.world().AddSystem(std::make_unique<engine::SceneManager>(app.world()));
  if (args.Has("demo")) {
    // The showcase of the engine's drawing: not one of the game's scenes.
    auto scene = engine::resources::LoadJson(kDemoScene);
    if (!scene) {
      engine::Log::Error(engine::Cat("No demo scene ", kDemoScene, "; check the content folder"));
      return 1;
    }
    engine::templates::BuildScene(app.world(), *scene, kDemoScene);
    return app.Run();
  }
  // Until the loading screen exists (its LoadingManager moves on to the game
  // scene), the game starts in the game scene itself.
  const bool hasLoadingScreen = engine::ComponentRegistry::Instance().Find("LoadingManager") != nullptr;
  const int first = !hasLoadingScreen && scenes->SceneCount() > 1 ? 1 : 0;
  if (scenes->SceneCount() == 0 || !scenes->LoadSceneNow(first)) {
    engine::Log::Error("No scene to start with; check the content folder");
    return 1;
  }
  if (!panel.empty()) app.world().CreateObject("PanelPreview")->AddComponent<PanelPreview>()->panel = panel;
  return app.Run();
}

}  // namespace

TW_REGISTER_COMMAND(
    kGameCommand,
    CommandInfo{
        "",
        "start the game (in a window unless --headless)",
        {"--demo          show the demo scene (sprites, shapes, particles, parallax)",
         "--remote-config FILE-OR-URL  fetch the remote settings from this file or address",
         "--time-server URL  ask this server (http or https; a comma-separated list in order) for the "
         "game clock's time",
         "--ad-network FILE-OR-JSON    ad network settings (fill rate, latency, failures,",
         "                revenue, network) over the adNetwork section of content/Settings.json",
         "--panel NAME    open a panel as a player would: MainMenu, MapSelection, Settings,",
         "                Pause, EndPanel (plays a run on the first map), RatePrompt, CoinPanel,",
         "                MapSuggestion, VehicleSuggestion, VehicleShop, CharacterShop, PropShop,",
         "                VehicleShopRun (buys the vehicle the shop shows first, then plays a run),",
         "                DailyBonus, Missions, MissionClaim, Achievements, LuckySpin (these need "
         "--time-server)"},
        {"remote-config", "time-server", "ad-network", "panel"},
        {"demo"},
        RunGame})
