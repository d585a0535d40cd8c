// The run's score and the end panel: AddScore with the best score stored at
// once, the hand-over to missions and achievements, the end panel's count,
// the coins of the run and the rewarded-video bonuses, and the counters of
// the rate prompt.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "game/live/AchievementManager.h"
#include "game/live/MissionSet.h"
#include "game/localization/GameLanguage.h"
#include "game/localization/TextKeys.h"
#include "game/menus/MainMenuCTL.h"
#include "game/menus/MenuServices.h"
#include "game/progress/Func.h"
#include "game/props/Map.h"
#include "game/ragdoll/StickMan.h"
#include "game/run/GamePlayCTL.h"
#include "game/run/RunCoins.h"
#include "game/util/Halvek.h"
#include "game/vehicles/Vehicle.h"

namespace {

constexpr double kLineGap = 0.1;     // real seconds between the end panel's lines
constexpr double kCountTick = 0.05;  // real seconds between two steps of a line's count

void SetShown(engine::GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

void Click() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
}

void SetLabel(const engine::Ref<engine::ui::UILabel>& label, const std::string& text) {
  if (auto* l = label.Get()) l->SetText(text);
}

// Puts every piece at its slide's start, not moving.
void PutAtStart(const std::vector<engine::Ref<engine::ui::TweenPosition>>& tweens) {
  for (const auto& ref : tweens)
    if (auto* t = ref.Get()) {
      t->SetEnabled(false);
      t->gameObject().transform().SetLocalPosition(t->from);
    }
}

// Each piece slides in again from its start.
void Restart(const std::vector<engine::Ref<engine::ui::TweenPosition>>& tweens) {
  for (const auto& ref : tweens)
    if (auto* t = ref.Get()) {
      t->gameObject().transform().SetLocalPosition(t->from);
      t->PlayFromStart(true);
    }
}

void Layout(const engine::Ref<engine::ui::UIGrid>& grid) {
  if (auto* g = grid.Get()) g->Reposition();
}

// A flip count as the end panel writes it: up to two decimals, no trailing zeros.
std::string Decimal(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string s = buffer;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// "3 breaks", "1 break": the word for a count of one is its own key.
std::string Counted(const std::string& count, std::string_view one, std::string_view many) {
  return count + " " + GameLanguage::getText(count == "1" ? one : many);
}

}  // namespace

// ---------------------------------------------------------------- during the run

void GamePlayCTL::AddScore(int amount, ScoreEnum type) {
  if (IsAnimMainMenuIsPlay_) return;
  Score += amount;
  ShowScoreText();
  Map* map = MapCurrent.Get();
  if (Func::_instance && map && Func::_instance->GetBestScore(map->ID) < Score) {
    Func::_instance->SetBestScore(map->ID, Score);
    SetLabel(TxtBestScore_, std::to_string(Score));
    isBestScore = true;
  }
  AllScores[type] += amount;
}

// The flips the figure turned this run. (The flip score over one flip's base
// is no count: each flip pays one base more than the last, so two flips
// would read as three and a "do 10 flips" mission would end after four.)
float GamePlayCTL::FlipCount() const {
  StickMan* stick = StickManCurrent_.Get();
  return stick ? stick->FlipCount_ : 0.f;
}

// ---------------------------------------------------------------- end of a run

void GamePlayCTL::SetScoreEndGame() {
  if (MainMenuCTL* menu = MainMenuCTL::_instance) menu->PlayTween(menu->AllTweenEndGamePlay_);
  StickMan* stick = StickManCurrent_.Get();
  Vehicle* vehicle = CurrentVehicle_.Get();
  const int airSeconds = stick ? static_cast<int>(stick->AirTime_) : 0;
  const float flips = FlipCount();
  AchievementManager* achievements = AchievementManager::instance;
  MissionSet* missions = MissionSet::_instance;
  if (achievements) {
    achievements->AddProcess(GoalType::Score, Score);
    achievements->AddProcess(GoalType::Air, airSeconds);
    achievements->AddProcess(GoalType::Flips, static_cast<int>(flips));
    // The vehicle's top speed of the run (0 without a vehicle).
    achievements->AddProcess(GoalType::Velocity, VehicleMisison_);
  }
  if (missions) {
    missions->CheckAndSetProcessMission(GoalType::Score, static_cast<float>(Score));
    missions->CheckAndSetProcessMission(GoalType::Air, static_cast<float>(airSeconds));
    missions->CheckAndSetProcessMission(GoalType::Flips, flips);
    missions->CheckAndSetProcessMission(GoalType::Velocity, static_cast<float>(VehicleMisison_));
  }
  if (vehicle) {
    if (achievements) achievements->AddProcess(GoalType::VehicleParts, vehicle->TotalBreak_);
    if (missions)
      missions->CheckAndSetProcessMission(GoalType::VehicleParts, static_cast<float>(vehicle->TotalBreak_));
  } else {
    if (achievements) achievements->AddProcess(GoalType::ScoreWithoutVehicle, Score);
    if (missions)
      missions->CheckAndSetProcessMission(GoalType::ScoreWithoutVehicle, static_cast<float>(Score));
  }

  // The current mission's saved count grows by the run's value of its kind.
  if (missions && Func::_instance) {
    float add = 0;
    switch (missions->MissionType_) {
      case GoalType::Score:
      case GoalType::ScoreWithoutVehicle:
        add = static_cast<float>(Score);
        break;
      case GoalType::Air:
        add = static_cast<float>(airSeconds);
        break;
      case GoalType::Flips:
        add = flips;
        break;
      case GoalType::VehicleParts:
        add = vehicle ? static_cast<float>(vehicle->TotalBreak_) : 0.f;
        break;
      case GoalType::Bones:
        // A mission for one named bone counts where the bone breaks instead.
        add = Func::_instance->PartBreakBoneMission().empty() && stick
                  ? static_cast<float>(stick->TotalBoneBreak_)
                  : 0.f;
        break;
      case GoalType::Velocity:
        add = static_cast<float>(VehicleMisison_);
        break;
    }
    if (add != 0)
      Func::_instance->SetMissionSaveCurrentCount(Func::_instance->MissionSaveCurrentCount() + add);
  }
  if (missions) missions->SetEndMission();
  if (achievements) achievements->ShowAchievementEnd();
}

void GamePlayCTL::CountText() { CoroCountText_ = StartTask(CountTextTask(), "count-text"); }

engine::Task GamePlayCTL::CountLine(engine::Ref<engine::ui::UILabel> label, int total, int step,
                                    std::string suffix) {
  int shown = 0;
  while (shown < total && step != 0) {
    shown += step;
    SetLabel(label, std::to_string(shown) + suffix);
    co_await engine::RealSeconds(kCountTick);
  }
  SetLabel(label, std::to_string(total) + suffix);
}

engine::Task GamePlayCTL::CountTextTask() {
  // The run being counted: a reset (leaving for another map from the pause
  // screen) must neither change what this run pays nor be changed by it.
  const int serial = runSerial_;
  const int score = Score;
  const bool best = isBestScore;
  engine::Ref<StickMan> stick(StickManCurrent_.Get());
  engine::Ref<Vehicle> vehicle(CurrentVehicle_.Get());
  auto current = [this, serial] { return serial == runSerial_; };

  SetLabel(TxtTotalScore_, std::to_string(score));
  Layout(GridEndGameTxt_);
  for (const auto* list : {&TweenTxtDmgScore_, &TweenTxtAirTimeScore_, &TweenFlipScore_,
                           &TweenTxtBoneBreakingScore_, &TweenVehicleBreakingScore_, &TweenTxtCoinEard_})
    PutAtStart(*list);
  Restart(TweenTxtDmgScore_);
  co_await engine::RealSeconds(kLineGap);

  const int damage = AllScores[ScoreEnum::Regular];
  co_await CountLine(TxtDmgScore_, damage, damage / 5, "");
  Restart(TweenTxtAirTimeScore_);
  co_await engine::RealSeconds(kLineGap);

  const int air = AllScores[ScoreEnum::Air];
  int airStep = air / 5;
  if (stick && stick->AirTime_ < 1) {
    airStep = 0;
    stick->AirTime_ = 0;
  }
  const int airSeconds = stick ? static_cast<int>(stick->AirTime_) : 0;
  co_await CountLine(
      TxtAirTimeScore_, air, airStep,
      " (~" + Counted(std::to_string(airSeconds), textkeys::kSecond, textkeys::kSeconds) + ")");
  Restart(TweenFlipScore_);
  co_await engine::RealSeconds(kLineGap);

  const int flip = AllScores[ScoreEnum::Flip];
  co_await CountLine(TxtFlipScore_, flip, flip / 5,
                     " (" + Counted(Decimal(FlipCount()), textkeys::kFlip, textkeys::kFlips) + ")");
  Restart(TweenTxtBoneBreakingScore_);
  co_await engine::RealSeconds(kLineGap);

  const int bones = AllScores[ScoreEnum::BoneBreak];
  co_await CountLine(
      TxtBoneBreakingScore_, bones, bones / 5,
      " (" + Counted(std::to_string(stick ? stick->TotalBoneBreak_ : 0), textkeys::kTime, textkeys::kTimes) +
          ")");
  if (auto* label = TxtVehicleBreakingScore_.Get())
    if (engine::GameObject* row = label->gameObject().Parent()) row->SetActive(vehicle.Get() != nullptr);
  Restart(TweenVehicleBreakingScore_);
  co_await engine::RealSeconds(kLineGap);

  if (vehicle) {
    const int parts = AllScores[ScoreEnum::VehicleBreak];
    co_await CountLine(
        TxtVehicleBreakingScore_, parts, parts / 5,
        " (" +
            Counted(std::to_string(vehicle ? vehicle->TotalBreak_ : 0), textkeys::kPart, textkeys::kParts) +
            ")");
  }
  Layout(GridEndGameTxt_);
  Restart(TweenTxtCoinEard_);
  co_await engine::RealSeconds(kLineGap);

  // The coins of the run.
  const int coins = RunCoins(score, best);
  if (current()) {
    RunWasBest_ = best;
    isBestScore = false;
  }
  co_await CountLine(TxtCoinEarns_, coins, coins / 5, "");
  SetLabel(TxtCoinEarns_, std::to_string(coins));
  if (current()) CoinsEarned_ = coins;
  if (coins != 0) {
    if (auto* pop = TweenScale_.Get()) pop->PlayFromStart(true);
    if (MainMenuCTL* menu = MainMenuCTL::_instance) {
      const engine::Vec3 from = TranSinhTien_ ? TranSinhTien_->transform().Position() : engine::Vec3{};
      menu->StartAnimCoin({from.x, from.y}, false, {});
      menu->SetCoin(-coins, 1);
    }
  }
  MenuServices::Get().LogEarnCurrency("coin", coins, "levelcomplete");
  co_await engine::RealSeconds(1);
  if (!current()) co_return;  // the panel belongs to another run now

  // The bonus video and the exits.
  SetShown(BtnX2CoinEndGame_.Get(), coins != 0);
  const int bonus = Corvane::Halvek::CheckXacSuat(sourceXacSuat, XacSuatBonusEndGame);
  coinEarnEndgame_ = coins * (2 + bonus);
  if (engine::GameObject* button = BtnX2CoinEndGame_.Get())
    if (!button->Children().empty())
      if (auto* label = button->Children().front()->GetComponent<engine::ui::UILabel>())
        label->SetText("+ " + std::to_string(coinEarnEndgame_));
  SetShown(BtnReplay.Get(), !_isTestMap);
  SetShown(BtnBackToMenu_.Get(), _isTestMap);
  Layout(GridButtonBottom_);  // after every button of the row is shown or hidden
}

// ---------------------------------------------------------------- rewards

void GamePlayCTL::X2Coin() {
  MainMenuCTL* menu = MainMenuCTL::_instance;
  if (menu) {
    engine::Ref<GamePlayCTL> self(this);
    menu->RewardAds("x2coin_reward", [self] {
      GamePlayCTL* gp = self.Get();
      MainMenuCTL* m = MainMenuCTL::_instance;
      if (!gp || !m) return;
      m->SetCoin(-gp->coinEarnEndgame_, 3);
      SetShown(gp->BtnX2CoinEndGame_.Get(), false);
      Layout(gp->GridButtonBottom_);
      m->ShowPnlCoin(gp->coinEarnEndgame_);
    });
  }
  Click();
}

void GamePlayCTL::Get100Coin() {
  if (MainMenuCTL* menu = MainMenuCTL::_instance)
    menu->RewardAds("coin_reward", [] {
      if (MainMenuCTL::_instance) MainMenuCTL::_instance->SetCoin(-1000, 0);
    });
  SetShown(BtnGet1000Coin_.Get(), false);
  Click();
}

void GamePlayCTL::WatchVideo() {
  if (MainMenuCTL* menu = MainMenuCTL::_instance) {
    engine::Ref<GamePlayCTL> self(this);
    menu->RewardAds("coin_reward", [self] {
      GamePlayCTL* gp = self.Get();
      MainMenuCTL* m = MainMenuCTL::_instance;
      if (!gp || !m) return;
      const int n = engine::Random::Range(200, 1000);
      m->SetCoin(-n, 3);
      m->ShowPnlCoin(n);
      gp->StartTask(gp->ShowVideoCoin(n), "video-coin");
    });
  }
  Click();
}

engine::Task GamePlayCTL::ShowVideoCoin(int coins) {
  engine::ui::UILabel* label = TxtCoin_.Get();
  if (!label) co_return;
  label->SetText("+" + std::to_string(coins));
  label->gameObject().SetActive(true);
  co_await engine::RealSeconds(1);
  if (auto* l = TxtCoin_.Get()) l->gameObject().SetActive(false);
}

void GamePlayCTL::LaterRate() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ActivePnlRate(false);
  CountRate_ = 0;
}

void GamePlayCTL::CountEndOfRun() {
  ++CountRate_;
  const bool rated = Func::_instance ? Func::_instance->IsRate() : true;
  if (CountRate_ > 5 && !rated && MainMenuCTL::_instance) MainMenuCTL::_instance->ActivePnlRate(true);
}

TW_UI_MESSAGE(GamePlayCTL, X2Coin)
TW_UI_MESSAGE(GamePlayCTL, Get100Coin)
TW_UI_MESSAGE(GamePlayCTL, WatchVideo)
TW_UI_MESSAGE(GamePlayCTL, LaterRate)
