#include "game/menus/PanelPreview.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "game/live/AchievementManager.h"
#include "game/live/ChildMission.h"
#include "game/live/MissionSet.h"
#include "game/live/SpinCtrll.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"
#include "game/props/PropHolder.h"
#include "game/run/GamePlayCTL.h"
#include "game/timeservice/MyTime.h"
#include "game/timeservice/TimeServers.h"

#include <chrono>

namespace {

// Frames to wait for a panel's opening tweens.
constexpr int kSettle = 40;

bool Shown(engine::GameObject* o) { return o && o->ActiveInHierarchy(); }

engine::GameObject* Child(const engine::Ref<engine::GameObject>& parent, const char* path) {
  return parent ? parent->Find(path) : nullptr;
}

// Presses (down) or lets go (up) of the pointer over an interface object; false when it is not shown.
bool Point(engine::World& world, engine::GameObject* o, bool down, bool up) {
  auto* input = world.GetSystem<engine::Input>();
  auto* rect = o && Shown(o) ? o->GetComponent<engine::ui::UIRect>() : nullptr;
  engine::ui::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
  if (!input || !canvas) {
    engine::Log::Error(engine::Cat("Panel preview: ", o ? o->Path() : "a button", " is not on the screen"));
    return false;
  }
  const engine::Vec2 at = canvas->CanvasToScreen(rect->ToCanvas().Apply({0, 0}));
  if (down) input->InjectPointerDown(at);
  if (up) input->InjectPointerUp(at);
  return true;
}

// Taps a point of the world (a prop holder) through the main camera.
bool PointWorld(engine::World& world, engine::Vec3 at) {
  auto* input = world.GetSystem<engine::Input>();
  engine::Camera* cam = engine::Camera::Main();
  if (!input || !cam) return false;
  const engine::Vec3 screen = cam->WorldToScreenPoint(at);
  const engine::Vec2 size = engine::Camera::FrameSize();
  if (screen.x < 0 || screen.y < 0 || screen.x > size.x || screen.y > size.y) return false;
  input->InjectPointerDown({screen.x, screen.y});
  input->InjectPointerUp({screen.x, screen.y});
  return true;
}

}  // namespace

bool PanelPreview::Known(std::string_view name) {
  for (const char* p : kPanels)
    if (name == p) return true;
  return false;
}

void PanelPreview::Start() { StartTask(Walk(), "panel-preview"); }

engine::Task PanelPreview::Walk() {
  for (int i = 0; i < 3; ++i) co_await engine::NextFrame();  // every controller has started
  MainMenuCTL* menu = MainMenuCTL::_instance;
  if (!menu) {
    engine::Log::Error("Panel preview: the scene has no menu controller");
    co_return;
  }
  engine::World& w = world();
  const bool toShop =
      panel == "VehicleShop" || panel == "CharacterShop" || panel == "PropShop" || panel == "VehicleShopRun";
  const bool toRun = panel == "Pause" || panel == "EndPanel" || panel == "VehicleSuggestion" || toShop;
  // Headless frames do not wait for the network: with a time server given,
  // the walk waits (up to 20 s of wall time) for the clock to settle the day,
  // so a slow first answer on a loaded machine does not take the walk past
  // the menu before the day's bonus opens.
  if (TimeServerOverridden()) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(MyTime::instance && MyTime::instance->isDoneStart) && std::chrono::steady_clock::now() < giveUp)
      co_await engine::NextFrame();
  }
  // With a time server a new day opens the daily bonus over the main menu:
  // it is closed first (up to two seconds for the clock to decide).
  bool closedDaily = false;
  if (panel != "DailyBonus") {
    for (int i = 0; i < 120; ++i) {
      LevelCTL* level = LevelCTL::_instance;
      if (!level || level->isClaimedDailyBonus) break;
      if (level->PnlDaiLyBonus_ && level->PnlDaiLyBonus_->ActiveSelf()) {
        level->BackDaily();
        closedDaily = true;
        for (int k = 0; k < kSettle; ++k) co_await engine::NextFrame();
        break;
      }
      co_await engine::NextFrame();
    }
  }

  if (panel == "MapSelection" || panel == "MapSuggestion" || toRun) {
    Point(w, Child(menu->PnlMainMenu_, "BtnPlay"), true, true);
    for (int i = 0; i < kSettle; ++i) co_await engine::NextFrame();
  }
  if (toRun) {
    // The first map's card grows its play control; the play control opens the run.
    Point(w, Child(menu->PnlSelectStage_, "Scroll/Grid/Map1"), true, true);
    for (int i = 0; i < kSettle; ++i) co_await engine::NextFrame();
    Point(w, Child(menu->PnlSelectStage_, "Scroll/Grid/Map1/Play/BtnPlay"), true, true);
    for (int i = 0; i < kSettle; ++i) co_await engine::NextFrame();
  }
  GamePlayCTL* run = GamePlayCTL::_instance;
  if (panel == "Settings") Point(w, Child(menu->PnlMainMenu_, "BtnSetting"), true, true);
  if (panel == "Pause") Point(w, Child(menu->PnlUiGamePlay_, "BtnPause"), true, true);
  if (panel == "RatePrompt") menu->ActivePnlRate(true);
  if (panel == "CoinPanel") menu->ShowPnlCoin(555);
  if (panel == "MapSuggestion" && LevelCTL::_instance) LevelCTL::_instance->SetSuggestMap();
  if (panel == "VehicleSuggestion" && LevelCTL::_instance) LevelCTL::_instance->SetSuggestReward();
  if (panel == "VehicleShop" || panel == "VehicleShopRun")
    Point(w, Child(menu->PnlUiGamePlay_, "_ButtonLeft/BtnVehicle"), true, true);
  if (panel == "CharacterShop") Point(w, Child(menu->PnlUiGamePlay_, "_ButtonLeft/BtnCharacter"), true, true);
  if (panel == "PropShop" && run) {
    Point(w, run->ButtonProp_.Get(), true, true);
    // The camera glides to the map's overview; then the first holder is tapped.
    for (int i = 0; i < kSettle + 20; ++i) co_await engine::NextFrame();
    if (run->PropHolder_.empty() || !PointWorld(w, run->PropHolder_.front()->transform().Position()))
      engine::Log::Error("Panel preview: the first map has no prop holder on the screen");
  }
  if (panel == "VehicleShopRun" && run) {
    for (int i = 0; i < kSettle; ++i) co_await engine::NextFrame();
    LevelCTL* level = LevelCTL::_instance;
    engine::GameObject* buy = level ? level->BtnBuyCoinVehicleShop_.Get() : nullptr;
    if (!Point(w, buy, true, true)) co_return;
    co_await engine::NextFrame();
    if (run->GetIdVehicle() == 0) {
      engine::Log::Error("Panel preview: the vehicle shop sold nothing (too few coins?)");
      co_return;
    }
    engine::Log::Info(engine::Cat("Bought vehicle ", run->GetIdVehicle()));
    for (int i = 0; i < kSettle; ++i) co_await engine::NextFrame();
  }
  if (panel == "DailyBonus") {
    // The panel opens by itself on a new day, once the clock has the day.
    co_await engine::Until([] {
      LevelCTL* level = LevelCTL::_instance;
      return level &&
             (level->isClaimedDailyBonus || (level->PnlDaiLyBonus_ && level->PnlDaiLyBonus_->ActiveSelf()));
    });
    if (LevelCTL::_instance->isClaimedDailyBonus)
      engine::Log::Error("Panel preview: no daily bonus today (not a new day for this data folder)");
  }
  const bool missions = panel == "Missions" || panel == "MissionClaim";
  if (missions || panel == "Achievements" || panel == "LuckySpin") {
    // Set up, and the day's bonus decided (taken, closed above, or open now).
    co_await engine::Until([&closedDaily] {
      return MissionSet::_instance && MissionSet::_instance->IsSetUp() && SpinCtrll::instance &&
             SpinCtrll::instance->isSetup && LevelCTL::_instance &&
             (closedDaily || LevelCTL::_instance->isClaimedDailyBonus ||
              (LevelCTL::_instance->PnlDaiLyBonus_ && LevelCTL::_instance->PnlDaiLyBonus_->ActiveSelf()));
    });
    if (LevelCTL* level = LevelCTL::_instance; level->PnlDaiLyBonus_ && level->PnlDaiLyBonus_->ActiveSelf()) {
      level->BackDaily();
      for (int i = 0; i < kSettle; ++i) co_await engine::NextFrame();
    }
    const char* button = missions                  ? "LiveButtons/BtnMissions"
                         : panel == "Achievements" ? "LiveButtons/BtnAchievements"
                                                   : "LiveButtons/BtnSpin";
    Point(w, Child(menu->PnlMainMenu_, button), true, true);
    if (panel == "LuckySpin") {
      for (int i = 0; i < kSettle; ++i) co_await engine::NextFrame();
      if (SpinCtrll* spin = SpinCtrll::instance) {
        engine::GameObject* free = spin->BtnFree_.Get();
        if (free && free->ActiveInHierarchy()) Point(w, free, true, true);
      }
      co_await engine::Until([] { return SpinCtrll::instance && !SpinCtrll::instance->isRunning; });
    }
    if (panel == "MissionClaim") {
      for (int i = 0; i < kSettle; ++i) co_await engine::NextFrame();
      engine::GameObject* claim = nullptr;
      for (const auto& row : MissionSet::_instance->childMissions)
        if (row && row->IsComplete() && !row->isClaimed) {
          claim = row->BtnClaim_.Get();
          break;
        }
      if (!claim) {
        engine::Log::Error("Panel preview: no completed mission to claim");
      } else {
        // A double tap at the button's place: the second must pay nothing.
        auto* input = w.GetSystem<engine::Input>();
        auto* rect = claim->GetComponent<engine::ui::UIRect>();
        engine::ui::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
        if (input && canvas) {
          const engine::Vec2 at = canvas->CanvasToScreen(rect->ToCanvas().Apply({0, 0}));
          input->InjectTap(at);
          co_await engine::NextFrame();
          co_await engine::NextFrame();
          input->InjectTap(at);
        }
      }
      co_await engine::RealSeconds(0.6);
    }
  }

  if (panel == "EndPanel" || panel == "VehicleShopRun") {
    engine::GameObject* start = run ? run->ButtonStart_.Get() : nullptr;
    if (!Point(w, start, true, false)) co_return;
    // Hold while the bar swings up, then let go.
    for (int i = 0; i < 24; ++i) co_await engine::NextFrame();
    Point(w, start, false, true);
    // The run plays out; the end panel's buttons show when its count is done.
    while (true) {
      co_await engine::NextFrame();
      GamePlayCTL* gp = GamePlayCTL::_instance;
      if (!gp) co_return;
      if (gp->IsComplete_ && !gp->CountingText()) {
        engine::Log::Info(engine::Cat("Run on map 1 ended: score ", gp->Score, ", coins ", gp->CoinsEarned_,
                                      ", new best ", gp->RunWasBest_ ? "yes" : "no", ", vehicle ",
                                      gp->GetIdVehicle()));
        break;
      }
    }
  }
  for (int i = 0; i < kSettle; ++i) co_await engine::NextFrame();
  engine::Log::Info(engine::Cat("Panel ", panel, " is shown"));
}

TW_REGISTER_COMPONENT(PanelPreview)
