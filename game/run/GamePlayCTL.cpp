/*
 * Runs one attempt from setup to end panel and back. CreMap_ builds the map, the shop and pose
 * methods fit out the figure, and ClickForce and UnClick turn a press and release into a launch.
 * From then on FixedUpdate watches for overtime and for leaving the play area, while End_, StopEnd
 * and EndNow steer the single task that leads to OpenEndPanel. Three flags carry the phase:
 * _isClick (released), IsStartGame_ (launched) and IsComplete_ (panel open). ResetGame clears all
 * three, and several methods return early on them, so the order in which they change matters.
 */
#include "game/run/GamePlayCTL.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/TemplateRefCodec.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIMessage.h"
#include "game/ads/BridgeController.h"
#include "game/crosspromo/AdCheo.h"
#include "game/live/MissionSet.h"
#include "game/menus/BtnLevel.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"
#include "game/progress/Func.h"
#include "game/props/Map.h"
#include "game/props/PlayArea.h"
#include "game/props/PropHolder.h"
#include "game/ragdoll/ParticlesManager.h"
#include "game/ragdoll/PosePlayer.h"
#include "game/ragdoll/StickMan.h"
#include "game/ragdoll/StickManPart.h"
#include "game/run/BlocksLaunch.h"
#include "game/run/CameraFl.h"
#include "game/run/ForceBar.h"
#include "game/util/Halvek.h"
#include "game/vehicles/Vehicle.h"

GamePlayCTL* GamePlayCTL::_instance = nullptr;

namespace {

constexpr float kFixedStep = 1.f / 60.f;
constexpr float kMenuOrthoSize = 8;
constexpr const char* kStandPose = "1_Stand_NoVehicleNeck";
constexpr double kCountDownStep = 0.75;  // game seconds per count-down number

void SetShown(engine::GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

bool Shown(engine::GameObject* o) { return o && o->ActiveSelf(); }

void Click() {
  if (MainMenuCTL::_instance) MainMenuCTL::_instance->ClickButton();
}

Corvane::Bridge::BridgeController* Bridge() { return Corvane::Bridge::BridgeController::instance; }

// Without Func just ID 0, no vehicle, counts as owned. The list is kept in a local so that begin
// and end belong to the same vector.
bool VehicleOwned(int id) {
  if (!Func::_instance) return id == 0;
  const std::vector<int> owned = Func::_instance->VehicleUnLock();
  return std::find(owned.begin(), owned.end(), id) != owned.end();
}

// Gives 0 when there is no level controller or no current level button; the level start and level
// complete events then carry 0.
int CurrentLevelId() {
  BtnLevel* button = LevelCTL::_instance ? LevelCTL::_instance->BtnCurrentLevel_.Get() : nullptr;
  return button ? button->ID : 0;
}

}  // namespace

// The strings are keys in the scene data, and some differ from their member, such as
// "__TweenTxtDmgScore" for TweenTxtDmgScore_. Renaming a member is harmless to content; changing a
// key cuts the field off from its saved value.
void GamePlayCTL::Describe(engine::FieldTable<GamePlayCTL>& t) {
  t.Field("_ListStickMan", &GamePlayCTL::ListStickMan_)
      .Field("_ListVehicle", &GamePlayCTL::ListVehicle_)
      .Field("_forceBar", &GamePlayCTL::_forceBar)
      .Field("_CameraFl", &GamePlayCTL::CameraFl_)
      .Field("_ParentInstantiate", &GamePlayCTL::ParentInstantiate_)
      .Field("_ButtonLeft", &GamePlayCTL::ButtonLeft_)
      .Field("_ButtonStart", &GamePlayCTL::ButtonStart_)
      .Field("_ButtonEject", &GamePlayCTL::ButtonEject_)
      .Field("_ButtonProp", &GamePlayCTL::ButtonProp_)
      .Field("_ButtonPropDone", &GamePlayCTL::ButtonPropDone_)
      .Field("_PnlVehicle", &GamePlayCTL::PnlVehicle_)
      .Field("_PnlStickShop", &GamePlayCTL::PnlStickShop_)
      .Field("_PnlEndGame", &GamePlayCTL::PnlEndGame_)
      .Field("_PnlProp", &GamePlayCTL::PnlProp_)
      .Field("_1", &GamePlayCTL::BackgroundCamera1_)
      .Field("_2", &GamePlayCTL::BackgroundCamera2_)
      .Field("_ParticleMng", &GamePlayCTL::ParticleMng_)
      .Field("BtnReplay", &GamePlayCTL::BtnReplay)
      .Field("_BtnBackToMenu", &GamePlayCTL::BtnBackToMenu_)
      .Field("_BtnX2CoinEndGame", &GamePlayCTL::BtnX2CoinEndGame_)
      .Field("iconX2Coin", &GamePlayCTL::iconX2Coin)
      .Field("_TxtScore", &GamePlayCTL::TxtScore_)
      .Field("_TxtBestScore", &GamePlayCTL::TxtBestScore_)
      .Field("_TxtCountDown", &GamePlayCTL::TxtCountDown_)
      .Field("_TweenScaleCountDown", &GamePlayCTL::TweenScaleCountDown_)
      .Field("_TweenPosCountDown", &GamePlayCTL::TweenPosCountDown_)
      .Field("_TxtTotalScore", &GamePlayCTL::TxtTotalScore_)
      .Field("_TxtDmgScore", &GamePlayCTL::TxtDmgScore_)
      .Field("_TxtAirTimeScore", &GamePlayCTL::TxtAirTimeScore_)
      .Field("_TxtFlipScore", &GamePlayCTL::TxtFlipScore_)
      .Field("_TxtBoneBreakingScore", &GamePlayCTL::TxtBoneBreakingScore_)
      .Field("_TxtVehicleBreakingScore", &GamePlayCTL::TxtVehicleBreakingScore_)
      .Field("_TxtCoinEarns", &GamePlayCTL::TxtCoinEarns_)
      .Field("__TweenTxtDmgScore", &GamePlayCTL::TweenTxtDmgScore_)
      .Field("_TweenTxtAirTimeScore", &GamePlayCTL::TweenTxtAirTimeScore_)
      .Field("_TweenFlipScore", &GamePlayCTL::TweenFlipScore_)
      .Field("_TweenTxtBoneBreakingScore", &GamePlayCTL::TweenTxtBoneBreakingScore_)
      .Field("_TweenVehicleBreakingScore", &GamePlayCTL::TweenVehicleBreakingScore_)
      .Field("_TweenTxtCoinEard", &GamePlayCTL::TweenTxtCoinEard_)
      .Field("_GridEndGameTxt", &GamePlayCTL::GridEndGameTxt_)
      .Field("_GridButtonBottom", &GamePlayCTL::GridButtonBottom_)
      .Field("_TweenScale", &GamePlayCTL::TweenScale_)
      .Field("_TranSinhTien", &GamePlayCTL::TranSinhTien_)
      .Field("_BtnGet1000Coin", &GamePlayCTL::BtnGet1000Coin_)
      .Field("_TxtCoin", &GamePlayCTL::TxtCoin_)
      .Field("XacSuatBonusEndGame", &GamePlayCTL::XacSuatBonusEndGame);
}

void GamePlayCTL::Awake() { _instance = this; }

void GamePlayCTL::OnDestroy() {
  // The check keeps a controller that is destroyed late from clearing the pointer of one that has
  // already taken its place.
  if (_instance == this) _instance = nullptr;
}

void GamePlayCTL::Start() {
  sourceXacSuat = Corvane::Halvek::GetSourceXacSuat(1000);
  world().time().SetFixedDeltaTime(kFixedStep);
  _instance = this;
  AllScores.clear();
  // Gives every score kind an entry up front. ResetGame zeroes the entries it finds in the map and
  // adds none itself.
  for (ScoreEnum kind : kAllScoreKinds) AllScores[kind] = 0;
  PlaySoundNhacNen(true, false);

  // The start button is held and released: press starts the bar, release launches.
  if (engine::GameObject* start = ButtonStart_.Get()) {
    if (auto* button = start->GetComponent<engine::ui::UIButton>()) {
      // The handlers hold a Ref and test it before use, as the button may still fire once this
      // controller is gone.
      engine::Ref<GamePlayCTL> self(this);
      button->onPress.Connect([self] {
        if (self) self->ClickForce();
      });
      button->onRelease.Connect([self] {
        if (self) self->UnClick();
      });
    }
  }
}

void GamePlayCTL::FixedUpdate() {
  // A figure that leaves the play area (over an end wall, off the map) would
  // fall and score forever: the run ends at once.
  if (!IsStartGame_ || IsComplete_ || IsAnimMainMenuIsPlay_) return;
  // Measured in game time from the launch: a run launched at 12 s reaches the limit at 52 s. The
  // overtime_ test lets this block run once per run.
  if (!overtime_ && world().time().GameTime() - launchTime_ >= kMaxRunSeconds) {
    engine::Log::Info(
        engine::Cat("GamePlayCTL: no rest ", kMaxRunSeconds, " s after the launch; the count-down starts"));
    // End_ returns at once when overtime_ is set, so the flag may be raised only after this call.
    // A count-down already under way is left to finish instead of starting over from 3.
    if (!CountingDown()) End_();
    overtime_ = true;
  }
  StickMan* stick = StickManCurrent_.Get();
  PlayArea* area = CurrentPlayArea();
  // The figure's place is judged by its "spine1" part alone. A map without a play area, or a
  // figure without that part, skips the bounds check, but the overtime check above still applies.
  StickManPart* spine = stick ? stick->Part("spine1") : nullptr;
  if (!area || !spine) return;
  const engine::Vec3 at = spine->transform().Position();
  if (area->Contains(at)) return;
  engine::Log::Info(
      engine::Cat("GamePlayCTL: the figure left the play area at (", at.x, ", ", at.y, "); the run ends"));
  // Set before EndNow so that LeftPlayArea is already true by the time the end panel is filled in.
  leftPlayArea_ = true;
  EndNow();
}

void GamePlayCTL::Update() {
  // The space key is the keyboard's start button, live while the button shows.
  auto* input = world().GetSystem<engine::Input>();
  // Shown covers a null button and the button's own switch; ActiveInHierarchy also covers a hidden
  // parent. The order matters, since the second test dereferences the button.
  if (!input || !Shown(ButtonStart_.Get()) || !ButtonStart_->ActiveInHierarchy()) return;
  if (input->KeyPressed(engine::Key::Space)) ClickForce();
  if (input->KeyReleased(engine::Key::Space)) UnClick();
}

bool GamePlayCTL::LaunchBlocked() const { return BlocksLaunch::AnyOpen(world()); }

PlayArea* GamePlayCTL::CurrentPlayArea() const {
  Map* map = MapCurrent.Get();
  return map ? PlayArea::Of(map->gameObject()) : nullptr;
}

void GamePlayCTL::SetTimeScale(float scale) { world().time().SetTimeScale(scale); }

void GamePlayCTL::ShowScoreText() {
  if (auto* label = TxtScore_.Get()) label->SetText(std::to_string(Score));
}

// ---------------------------------------------------------------- screen

void GamePlayCTL::StartGame() {
  // Undoes a slowdown that has already taken effect; StopSlowTime then cancels those still
  // waiting, which would otherwise drop the scale again shortly after the start.
  SetTimeScale(1);
  StopSlowTime();
  SetShown(ParentInstantiate_.Get(), true);
  if (ParticleMng_) StartTask(HideParticlesBriefly(), "hide-particles");
  PlaySoundNhacNen(false, false);
  IsAnimMainMenuIsPlay_ = false;
  NameVehicle_ = "None";
  if (CameraFl* cam = CameraFl_.Get())
    cam->SetOrthoSize(kMenuOrthoSize);
  else if (engine::Camera* main = engine::Camera::Main())
    main->orthographicSize = kMenuOrthoSize;
  SetShown(ButtonPropDone_.Get(), false);

  if (StickMan* old = StickManCurrent_.Get()) world().Destroy(&old->gameObject());
  // Cleared before CreateStick because that method leaves the reference alone when no template is
  // found; it would then still point at the destroyed figure.
  StickManCurrent_ = nullptr;
  CreateStick();
  if (StickMan* stick = StickManCurrent_.Get()) stick->SetPose(kStandPose);

  if (MissionSet::_instance) MissionSet::_instance->StartFillRun();
  IsStartGame_ = false;
  if (Bridge()) Bridge()->ShowNative();
}

void GamePlayCTL::ChangeSlowTime() {
  // Drops the handles of finished tasks, so the list doesn't grow with each contact of a long run.
  std::erase_if(slowTimeTasks_, [this](const engine::TaskHandle& h) { return !TaskRunning(h); });
  CoroSlowTime_ = StartTask(TimeChange(), "slow-time");
  slowTimeTasks_.push_back(CoroSlowTime_);
}

void GamePlayCTL::StopSlowTime() {
  // Each contact starts its own task; stopping only the latest would let an
  // earlier one freeze the next run.
  for (engine::TaskHandle& h : slowTimeTasks_) StopTask(h);
  slowTimeTasks_.clear();
  StopTask(CoroSlowTime_);
}

bool GamePlayCTL::SlowTimePending() const {
  for (const engine::TaskHandle& h : slowTimeTasks_)
    if (TaskRunning(h)) return true;
  return TaskRunning(CoroSlowTime_);
}

engine::Task GamePlayCTL::TimeChange() {
  co_await engine::GameSeconds(0.25);
  SetTimeScale(0.01f);
}

engine::Task GamePlayCTL::HideParticlesBriefly() {
  SetShown(ParticleMng_.Get(), false);
  co_await engine::GameSeconds(0.1);
  SetShown(ParticleMng_.Get(), true);
}

StickMan* GamePlayCTL::StickTemplate(int id) const { return engine::FindTemplateById(ListStickMan_, id); }

Vehicle* GamePlayCTL::VehicleTemplate(int id) const { return engine::FindTemplateById(ListVehicle_, id); }

StickMan* GamePlayCTL::FindStickTemplate() const {
  // Character 1 stands in when there is no Func to ask.
  const int wanted = Func::_instance ? static_cast<int>(Func::_instance->StickManCurrent()) : 1;
  if (StickMan* t = StickTemplate(wanted)) return t;
  engine::Log::Error(engine::Cat("GamePlayCTL: no character template with ID ", wanted));
  return nullptr;
}

// Doesn't remove an existing figure: callers destroy the old one first, or two would stand under
// the play root. The camera is pointed at the new figure here because its former target belonged
// to the old one.
void GamePlayCTL::CreateStick() {
  StickMan* tmpl = FindStickTemplate();
  if (!tmpl) return;
  StickManCurrent_ = world().Instantiate(*tmpl, ParentInstantiate_.Get());
  if (CameraFl* cam = CameraFl_.Get())
    if (StickMan* stick = StickManCurrent_.Get()) cam->SetTarGet(stick->TargetFollowCam_);
}

void GamePlayCTL::ApplyChosenPose() {
  StickMan* stick = StickManCurrent_.Get();
  if (!stick || !Func::_instance) return;
  const std::vector<std::string> poses = Func::_instance->StringNamePose(NameVehicle_);
  // numPose can outlive the list it was chosen from, as another vehicle name may have fewer poses.
  // An index out of range leaves the figure's pose unchanged.
  if (numPose < 0 || numPose >= static_cast<int>(poses.size())) return;
  // Playing a pose brings the physics world up to date, which can change the
  // order later queries see bodies in; a figure already in it is left alone.
  if (stick->PosePlayer_ && stick->PosePlayer_->Current() == poses[numPose]) return;
  stick->SetPose(poses[numPose]);
}

// Swaps the map but keeps the current figure, while the vehicle is removed and the pose choice
// goes back to the start. A null map returns before anything is touched, so the running map stays.
void GamePlayCTL::CreMap_(Map* map, bool istestmap) {
  if (!map) {
    engine::Log::Warning("GamePlayCTL: no map to build");
    return;
  }
  _isTestMap = istestmap;
  TrialVehicle_ = 0;
  if (Map* old = MapCurrent.Get()) world().Destroy(&old->gameObject());
  MapCurrent = world().Instantiate(*map, ParentInstantiate_.Get());
  Map* current = MapCurrent.Get();
  if (auto* best = TxtBestScore_.Get())
    best->SetText(
        std::to_string(Func::_instance && current ? Func::_instance->GetBestScore(current->ID) : 0));
  // Must be refreshed before ResetGame below, which walks this list; it would otherwise reset the
  // holders of the map just destroyed.
  PropHolder_ = current ? current->PropPlace() : std::vector<PropHolder*>{};
  SetShown(ButtonProp_.Get(), !PropHolder_.empty());
  if (CameraFl* cam = CameraFl_.Get()) {
    if (PlayArea* area = CurrentPlayArea())
      cam->SetViewBounds(area->WorldMin(), area->WorldMax());
    else
      cam->ClearViewBounds();
  }
  // With true, ResetGame leaves out rebuilding the figure and vehicle; the vehicle is dropped
  // further down and the figure just gets a new pose.
  ResetGame(true);
  if (ForceBar* bar = _forceBar.Get()) bar->ResetBar();
  // Has to follow ResetGame: StopEnd does nothing while IsComplete_ is set, and ResetGame is what
  // clears that flag.
  StopEnd();
  if (Vehicle* v = CurrentVehicle_.Get()) world().Destroy(&v->gameObject());
  CurrentVehicle_ = nullptr;
  // Every map starts without a vehicle, so with the first pose of "None".
  _idStringPose = 0;
  NameVehicle_ = "None";
  numPose = 0;
  ApplyChosenPose();
}

// ---------------------------------------------------------------- vehicle, figure, poses

void GamePlayCTL::SetPoseWhenSelectNewVehicle(int id, std::string nameVehicle, bool anim, bool reset) {
  if (IsStartGame_ && !anim) {
    // Replacing the vehicle under a launched figure would drop a still one at the start.
    SetShown(PnlVehicle_.Get(), false);
    return;
  }
  // The index is kept when the same vehicle is rebuilt after a reset, and goes back to the first
  // pose when the caller asks for it.
  if (reset) numPose = 0;
  // Both fields must be set before InstanceVehicle_, which finds its template through
  // _idStringPose and not through its own parameter.
  _idStringPose = id;
  NameVehicle_ = nameVehicle;
  InstanceVehicle_(id, anim);
  if (!anim && Func::_instance) {
    std::vector<std::string> poses = Func::_instance->StringNamePose(nameVehicle);
    StickMan* stick = StickManCurrent_.Get();
    if (stick && numPose >= 0 && numPose < static_cast<int>(poses.size())) stick->SetPose(poses[numPose]);
  }
  SetShown(PnlVehicle_.Get(), false);
  if (!IsAnimMainMenuIsPlay_ && Bridge()) Bridge()->HideNative();
}

// Removes the present vehicle first, so ID 0 or an ID without a template ends with no vehicle. The
// id parameter decides just whether one is wanted; _idStringPose picks which, so callers set it to
// the same value beforehand.
void GamePlayCTL::InstanceVehicle_(int id, bool anim) {
  if (Vehicle* v = CurrentVehicle_.Get()) world().Destroy(&v->gameObject());
  CurrentVehicle_ = nullptr;
  if (id == 0) return;
  Vehicle* tmpl = VehicleTemplate(_idStringPose);
  if (!tmpl) {
    engine::Log::Warning(engine::Cat("GamePlayCTL: no vehicle template with ID ", _idStringPose));
    return;
  }
  // The template's own position serves as the starting place, with no rotation.
  const engine::Vec3 at = tmpl->transform().Position();
  if (anim) {
    // The showcase's vehicle stays outside the play root.
    world().Instantiate(tmpl->gameObject(), nullptr, at, engine::Quat{});
    return;
  }
  engine::GameObject* copy =
      world().Instantiate(tmpl->gameObject(), ParentInstantiate_.Get(), at, engine::Quat{});
  CurrentVehicle_ = copy ? copy->GetComponent<Vehicle>() : nullptr;
  if (StickMan* stick = StickManCurrent_.Get())
    if (Vehicle* v = CurrentVehicle_.Get()) stick->IsUseHolderFoot_ = v->IsUseHolderFoot_;
}

// Replaces a figure that exists but doesn't create a first one; that is StartGame's part. The
// figure is rebuilt before the vehicle because InstanceVehicle_ copies the vehicle's foot-holder
// setting onto the current figure, and SetPoseWhenSelectNewVehicle then poses it.
void GamePlayCTL::InstantiateStick() {
  if (IsStartGame_) return;  // a character chosen mid-run waits for the reset
  if (StickMan* old = StickManCurrent_.Get()) {
    world().Destroy(&old->gameObject());
    StickManCurrent_ = nullptr;
    CreateStick();
  }
  if (Vehicle* v = CurrentVehicle_.Get()) {
    world().Destroy(&v->gameObject());
    CurrentVehicle_ = nullptr;
    // The same vehicle with the same pose index (its pose list: the vehicle chosen before).
    SetPoseWhenSelectNewVehicle(_idStringPose, NameVehicle_, false, false);
  } else {
    ApplyChosenPose();
  }
}

void GamePlayCTL::NextPos_() {
  if (IsStartGame_) return;
  std::vector<std::string> poses =
      Func::_instance ? Func::_instance->StringNamePose(NameVehicle_) : std::vector<std::string>{};
  if (!poses.empty()) {
    // Wraps round at the end: with 4 poses, index 3 goes on to 0. PrePos_ mirrors this, going from
    // 0 to 3.
    numPose = numPose + 1 >= static_cast<int>(poses.size()) ? 0 : numPose + 1;
    if (StickMan* stick = StickManCurrent_.Get()) stick->SetPose(poses[numPose]);
  }
  Click();
}

void GamePlayCTL::PrePos_() {
  if (IsStartGame_) return;
  std::vector<std::string> poses =
      Func::_instance ? Func::_instance->StringNamePose(NameVehicle_) : std::vector<std::string>{};
  if (!poses.empty()) {
    numPose = numPose - 1 < 0 ? static_cast<int>(poses.size()) - 1 : numPose - 1;
    if (StickMan* stick = StickManCurrent_.Get()) stick->SetPose(poses[numPose]);
  }
  Click();
}

// ---------------------------------------------------------------- launch

void GamePlayCTL::ClickForce() {
  // Once launched, a press does nothing here, so the bar keeps the launch value; it is the release
  // that asks for a restart, in UnClick.
  if (_isClick || LaunchBlocked()) return;
  if (ForceBar* bar = _forceBar.Get()) bar->Click();
  SetShown(ButtonLeft_.Get(), false);
  if (Bridge()) Bridge()->LogLevelStartWithParameter(CurrentLevelId());
}

void GamePlayCTL::UnClick() {
  if (LaunchBlocked()) return;
  if (_isClick) {
    // A second release in the same run means "reset".
    if (MainMenuCTL::_instance) {
      engine::Ref<GamePlayCTL> self(this);
      MainMenuCTL::_instance->InterAds("resetgame", [self] {
        if (self) self->RestartGame();
      });
    }
    return;
  }
  // Set at the start of the launch so that the next release takes the restart branch above.
  // ResetGame clears it.
  _isClick = true;
  ForceBar* bar = _forceBar.Get();
  // The swing stops before the value is read, so figure and vehicle get the same force that the
  // bar goes on showing. Without a bar the force is 0.
  if (bar) bar->UnClick();
  const float value = bar ? bar->Value() : 0.f;
  if (StickMan* stick = StickManCurrent_.Get()) stick->AddArowForce_(value);
  Vehicle* vehicle = CurrentVehicle_.Get();
  if (vehicle) vehicle->AddForce(value);
  SetShown(ButtonLeft_.Get(), false);
  if (vehicle) SetShown(ButtonEject_.Get(), true);
  if (Map* map = MapCurrent.Get()) map->Spawner();
  IsStartGame_ = true;
  // FixedUpdate measures the overtime limit from this moment.
  launchTime_ = world().time().GameTime();
  overtime_ = false;
}

void GamePlayCTL::Eject() {
  if (StickMan* stick = StickManCurrent_.Get()) stick->Eject();
  SetShown(ButtonEject_.Get(), false);
  Click();
}

void GamePlayCTL::EnableEject(bool enable) { SetShown(ButtonEject_.Get(), enable); }

// ---------------------------------------------------------------- end of a run

void GamePlayCTL::End_() {
  // In overtime the count-down has already been started by FixedUpdate; a later rest report must
  // not set it back to 3.
  if (IsComplete_ || IsAnimMainMenuIsPlay_ || overtime_) return;
  // One count-down at a time: a second rest report restarts it.
  StopTask(CoroCountDown_);
  CoroCountDown_ = StartTask(CountDown(), "count-down");
}

void GamePlayCTL::StopEnd() {
  // Once the panel is open, the same task still has its level complete event to send after a short
  // wait; stopping it here would lose that event.
  if (IsComplete_) return;
  StopTask(CoroCountDown_);
  if (auto* label = TxtCountDown_.Get()) label->gameObject().SetActive(false);
}

void GamePlayCTL::EndNow() {
  if (IsComplete_ || !IsStartGame_ || IsAnimMainMenuIsPlay_) return;
  // FinishRun takes over the count-down's handle, so the two can't both open the panel, and
  // CountingDown and StopEnd cover either one.
  StopTask(CoroCountDown_);
  CoroCountDown_ = StartTask(FinishRun(), "end-run");
}

// One step of waiting, then 3, 2 and 1 for a step each: the panel opens 4 x 0.75 = 3 game seconds
// after the figure comes to rest. StopEnd can cancel it at any of these waits.
engine::Task GamePlayCTL::CountDown() {
  co_await engine::GameSeconds(kCountDownStep);
  int counter = 3;
  while (counter > 0) {
    if (auto* label = TxtCountDown_.Get()) {
      label->gameObject().SetActive(true);
      label->SetText(std::to_string(counter));
    }
    if (auto* scale = TweenScaleCountDown_.Get()) {
      scale->ResetToBeginning();
      scale->PlayForward();
    }
    if (auto* pos = TweenPosCountDown_.Get()) {
      pos->ResetToBeginning();
      pos->PlayForward();
    }
    --counter;
    co_await engine::GameSeconds(kCountDownStep);
  }
  OpenEndPanel();
  // Real time, since the run may have ended in slow motion: at a scale of 0.01, 0.2 game seconds
  // would last 20 real ones.
  co_await engine::RealSeconds(0.2);
  if (Bridge()) Bridge()->LogLevelCompleteWithParameter(CurrentLevelId());
}

engine::Task GamePlayCTL::FinishRun() {
  OpenEndPanel();
  co_await engine::RealSeconds(0.2);
  if (Bridge()) Bridge()->LogLevelCompleteWithParameter(CurrentLevelId());
}

// Reached from both CountDown and FinishRun. The exits and the bonus button are hidden first and
// come back when the score count is done, so the player can't leave halfway through it.
void GamePlayCTL::OpenEndPanel() {
  SetShown(BtnX2CoinEndGame_.Get(), false);
  SetShown(BtnReplay.Get(), false);
  SetShown(BtnBackToMenu_.Get(), false);
  CountEndOfRun();
  SetScoreEndGame();
  if (Bridge()) Bridge()->ShowNative();
  if (auto* label = TxtCountDown_.Get()) label->gameObject().SetActive(false);
  SetShown(PnlEndGame_.Get(), true);
  CountText();
  // Suggests a map on every fifth ended run: the counter reaches 5, passes the test and starts
  // again from 0.
  if (++countSuggestEndGame > 4) {
    countSuggestEndGame = 0;
    countSuggestBackMenu = 0;
    if (LevelCTL::_instance) LevelCTL::_instance->SetSuggestMap();
  }
  // Hides map, figure and vehicle together, as all are built under this root. ResetGame shows it
  // again.
  SetShown(ParentInstantiate_.Get(), false);
  // From here FixedUpdate, End_, StopEnd and EndNow all return early, until ResetGame clears the
  // flag.
  IsComplete_ = true;
  SetShown(ButtonStart_.Get(), false);
  if (AdCheo::instance) AdCheo::instance->ShowVideoEndGame();
}

// ---------------------------------------------------------------- resets

void GamePlayCTL::ResetGame(bool reset) {
  SetShown(ParentInstantiate_.Get(), true);
  // Must come before InstantiateStick below, which refuses to work while a run is launched.
  IsStartGame_ = false;
  // Applies when the trial vehicle is still the chosen one and hasn't been bought meanwhile. It
  // has to run before InstantiateStick, which would otherwise build the same vehicle again for
  // another run.
  if (!reset && TrialVehicle_ != 0 && _idStringPose == TrialVehicle_ && !VehicleOwned(TrialVehicle_)) {
    // The suggested vehicle was for one run.
    if (Vehicle* v = CurrentVehicle_.Get()) world().Destroy(&v->gameObject());
    CurrentVehicle_ = nullptr;
    _idStringPose = 0;
    NameVehicle_ = "None";
    numPose = 0;
    TrialVehicle_ = 0;
  }
  if (!reset) InstantiateStick();
  StopSlowTime();
  leftPlayArea_ = false;
  overtime_ = false;
  CoinsEarned_ = 0;
  RunWasBest_ = false;
  // A run left before its end panel must not pass its best-score bonus on.
  isBestScore = false;
  // A new number for each reset lets an end panel's count that is still running be told apart from
  // the run that follows.
  ++runSerial_;
  SetTimeScale(1);
  VehicleMisison_ = 0;
  ParticlesManager* particles = ParticleMng_ ? ParticleMng_->GetComponent<ParticlesManager>() : nullptr;
  if (!particles) particles = ParticlesManager::_instance;
  if (particles) particles->StopAllEffect();
  _isClick = false;
  SetShown(ButtonLeft_.Get(), true);
  for (auto& [kind, value] : AllScores) value = 0;
  Score = 0;
  if (auto* label = TxtScore_.Get()) label->SetText("0");
  SetShown(ButtonEject_.Get(), false);
  SetShown(PnlEndGame_.Get(), false);
  SetShown(ButtonStart_.Get(), true);
  if (Map* map = MapCurrent.Get()) {
    for (PropHolder* holder : PropHolder_)
      if (holder && !holder->IsDestroyed()) holder->Reset(false);
    map->MapReset();
  }
  IsComplete_ = false;
  // Suggests a reward on every third reset; building a new map counts as one, just like a restart.
  if (++countSuggestReward > 2) {
    countSuggestReward = 0;
    if (LevelCTL::_instance) LevelCTL::_instance->SetSuggestReward();
  }
}

// ResetGame goes first because it clears IsComplete_; StopEnd would otherwise return without
// stopping the old task or hiding the count-down label.
void GamePlayCTL::RestartGame() {
  ResetGame(false);
  if (ForceBar* bar = _forceBar.Get()) bar->ResetBar();
  StopEnd();
}

void GamePlayCTL::ReplayGame() {
  MainMenuCTL* menu = MainMenuCTL::_instance;
  if (!menu) return;
  engine::Ref<GamePlayCTL> self(this);
  // Copied into the ad callbacks, which may run after this method has returned; hence the Ref test
  // before the controller is used.
  auto replay = [self] {
    if (!self) return;
    self->RestartGame();
    if (MissionSet::_instance) MissionSet::_instance->StartFillRun();
  };
  // An ordinary map replays after an interstitial, a test map from the callback of a rewarded ad.
  // IsAdShow is raised before that ad is requested and lowered once the replay has been done.
  if (!_isTestMap) {
    menu->InterAds("replay", [replay] {
      replay();
      if (AdCheo::instance) AdCheo::instance->CloseVideo();
    });
    return;
  }
  menu->IsAdShow = true;
  menu->RewardAds(
      "replay_reward",
      [replay] {
        replay();
        if (MainMenuCTL::_instance) MainMenuCTL::_instance->IsAdShow = false;
        if (AdCheo::instance) AdCheo::instance->CloseVideo();
      },
      nullptr);
}

// ---------------------------------------------------------------- shops

void GamePlayCTL::ShowPnlVehicle() {
  engine::GameObject* panel = PnlVehicle_.Get();
  if (panel) {
    // One button both opens and closes the panel, so the wanted state is the opposite of the
    // present one. Closing is what asks for the interstitial.
    const bool open = !panel->ActiveSelf();
    panel->SetActive(open);
    if (open) {
      if (LevelCTL::_instance) LevelCTL::_instance->CheckShowNextBuyVehicle();
      if (MainMenuCTL::_instance)
        MainMenuCTL::_instance->PlayTween(MainMenuCTL::_instance->AllTweenVehicleShop_);
      if (Bridge()) Bridge()->HideNative();
    } else {
      if (Bridge()) Bridge()->ShowNative();
      if (MainMenuCTL::_instance) MainMenuCTL::_instance->InterAds("closevehicleshop", nullptr);
    }
  }
  Click();
}

// Toggles like ShowPnlVehicle. It changes no figure itself; a newly chosen character appears
// through InstantiateStick.
void GamePlayCTL::ShowStickShop() {
  engine::GameObject* panel = PnlStickShop_.Get();
  if (panel) {
    const bool open = !panel->ActiveSelf();
    panel->SetActive(open);
    if (open) {
      if (LevelCTL::_instance) LevelCTL::_instance->CheckShowNextBuyStick();
      if (MainMenuCTL::_instance)
        MainMenuCTL::_instance->PlayTween(MainMenuCTL::_instance->AllTweenStickShop_);
    } else {
      if (Bridge()) Bridge()->ShowNative();
      if (MainMenuCTL::_instance) MainMenuCTL::_instance->InterAds("closevehicleshop", nullptr);
    }
  }
  Click();
}

void GamePlayCTL::PlaySoundNhacNen(bool /*play*/, bool /*fade*/) {}

TW_REGISTER_COMPONENT(GamePlayCTL)
TW_UI_MESSAGE(GamePlayCTL, NextPos_)
TW_UI_MESSAGE(GamePlayCTL, PrePos_)
TW_UI_MESSAGE(GamePlayCTL, Eject)
TW_UI_MESSAGE(GamePlayCTL, ReplayGame)
TW_UI_MESSAGE(GamePlayCTL, RestartGame)
TW_UI_MESSAGE(GamePlayCTL, ShowPnlVehicle)
TW_UI_MESSAGE(GamePlayCTL, ShowStickShop)
