#pragma once
// The run controller: the one scene object that owns a run. It builds the
// map, the figure and the vehicle under the play root, lets the player pick a
// vehicle and a pose, launches with the force bar's value, counts down once
// the figure lies still, opens the end panel and resets for the next attempt.
//
// Lifetime: one lives in the game scene; it publishes itself in _instance
// when created and clears it when destroyed. Main thread only.
//
// Scene fields (content keys in quotes, as named in the game scene):
//   "_ListStickMan"       character templates (StickMan on each), one per ID
//   "_ListVehicle"        vehicle templates (Vehicle on each), one per ID
//   "_forceBar", "_CameraFl", "_ParentInstantiate" (the play root)
//   "_ButtonLeft", "_ButtonStart", "_ButtonEject", "_ButtonProp",
//   "_ButtonPropDone", "_PnlVehicle", "_PnlStickShop", "_PnlEndGame", "_PnlProp",
//   "_1", "_2" (the two background cameras, whose field of view prop placement changes),
//   "_ParticleMng", "BtnReplay", "_BtnBackToMenu", "_BtnX2CoinEndGame", "iconX2Coin"
//   "_TxtScore", "_TxtBestScore", "_TxtCountDown" (labels)
//   "_TweenScaleCountDown", "_TweenPosCountDown" (tweens on the count-down label)
//   the end panel (GamePlayCTL_Score.cpp): "_TxtTotalScore", "_TxtDmgScore",
//   "_TxtAirTimeScore", "_TxtFlipScore", "_TxtBoneBreakingScore",
//   "_TxtVehicleBreakingScore", "_TxtCoinEarns" (labels; a line's row is the
//   label's parent), "__TweenTxtDmgScore", "_TweenTxtAirTimeScore",
//   "_TweenFlipScore", "_TweenTxtBoneBreakingScore", "_TweenVehicleBreakingScore",
//   "_TweenTxtCoinEard" (slide-in tweens of each line's pieces), "_GridEndGameTxt",
//   "_GridButtonBottom", "_TweenScale" (pop of the coin line), "_TranSinhTien"
//   (where flying coins start), "_BtnGet1000Coin", "_TxtCoin" ("+n" of a video)
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"
#include "engine/core/TemplateRef.h"
#include "game/core/GameTypes.h"

namespace engine {
class Camera;
}
namespace engine::ui {
class UILabel;
class UIGrid;
class TweenScale;
class TweenPosition;
}  // namespace engine::ui

class StickMan;
class Vehicle;
class Map;
class PlayArea;
class PropHolder;
class Prop;
class ForceBar;
class CameraFl;

class GamePlayCTL : public engine::Component {
 public:
  // The one controller; set when created, cleared when destroyed.
  static GamePlayCTL* _instance;

  // ---- Scene data ---------------------------------------------------------
  // Character and vehicle templates, built when first used (VehicleTemplate, FindStickTemplate).
  std::vector<engine::TemplateRef<StickMan>> ListStickMan_;
  std::vector<engine::TemplateRef<Vehicle>> ListVehicle_;
  engine::Ref<ForceBar> _forceBar;
  engine::Ref<CameraFl> CameraFl_;
  engine::Ref<engine::GameObject> ParentInstantiate_;  // the play root

  engine::Ref<engine::GameObject> ButtonLeft_, ButtonStart_, ButtonEject_, ButtonProp_, ButtonPropDone_;
  engine::Ref<engine::GameObject> PnlVehicle_, PnlStickShop_, PnlEndGame_, ParticleMng_;
  engine::Ref<engine::GameObject> BtnReplay, BtnBackToMenu_, BtnX2CoinEndGame_;
  engine::Ref<engine::GameObject> iconX2Coin;  // play-screen icon shown only before the launch
  engine::Ref<engine::ui::UILabel> TxtScore_, TxtBestScore_, TxtCountDown_;
  engine::Ref<engine::ui::TweenScale> TweenScaleCountDown_;
  engine::Ref<engine::ui::TweenPosition> TweenPosCountDown_;

  // The end panel.
  using TweenList = std::vector<engine::Ref<engine::ui::TweenPosition>>;
  engine::Ref<engine::ui::UILabel> TxtTotalScore_, TxtDmgScore_, TxtAirTimeScore_, TxtFlipScore_,
      TxtBoneBreakingScore_, TxtVehicleBreakingScore_, TxtCoinEarns_;
  TweenList TweenTxtDmgScore_, TweenTxtAirTimeScore_, TweenFlipScore_, TweenTxtBoneBreakingScore_,
      TweenVehicleBreakingScore_, TweenTxtCoinEard_;
  engine::Ref<engine::ui::UIGrid> GridEndGameTxt_, GridButtonBottom_;
  engine::Ref<engine::ui::TweenScale> TweenScale_;
  engine::Ref<engine::GameObject> TranSinhTien_, BtnGet1000Coin_;
  engine::Ref<engine::ui::UILabel> TxtCoin_;

  // ---- Run state ----------------------------------------------------------
  engine::Ref<StickMan> StickManCurrent_;  // the figure of the run, or null
  engine::Ref<Vehicle> CurrentVehicle_;    // the vehicle of the run, or null
  engine::Ref<Map> MapCurrent;             // the map instance, or null
  bool _isClick = false;                   // the launch was released in this run
  bool IsStartGame_ = false;               // the run has been launched
  bool IsComplete_ = false;                // the end panel is open for this run
  bool IsAnimMainMenuIsPlay_ = false;      // the menu showcase runs: no scoring, sounds or end
  engine::TaskHandle CoroCountDown_;
  int _idStringPose = 0;              // chosen vehicle ID; 0 = no vehicle
  std::string NameVehicle_ = "None";  // pose-catalog name of the chosen vehicle
  int numPose = 0;                    // index into StringNamePose(NameVehicle_)
  bool _isTestMap = false;
  int VehicleMisison_ = 0;               // best forward speed of the vehicle this run
  std::vector<PropHolder*> PropHolder_;  // holders of the current map

  // ---- Score ----------------------------------------------------------------
  int Score = 0;
  std::map<ScoreEnum, int> AllScores;  // one entry per kind once started
  bool isBestScore = false;
  std::vector<int> XacSuatBonusEndGame{25, 55, 80, 100};
  std::vector<int> sourceXacSuat;
  int countSuggestEndGame = 0, countSuggestBackMenu = 0, countSuggestReward = 0;
  int CountRate_ = 0;                 // ended runs since the rate prompt was put off
  int coinEarnEndgame_ = 0;           // coins the end panel's bonus video offers
  int CoinsEarned_ = 0;               // coins the last end panel paid
  bool RunWasBest_ = false;           // the last counted run set the map's best score
  engine::TaskHandle CoroCountText_;  // the end panel's count

  static void Describe(engine::FieldTable<GamePlayCTL>& t);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

  // The character / vehicle template with this ID, built on first use; null
  // when there is none.
  StickMan* StickTemplate(int id) const;
  Vehicle* VehicleTemplate(int id) const;

  // ---- Operations -----------------------------------------------------------
  void StartGame();
  // Builds `map` (a map template) under the play root; null does nothing.
  void CreMap_(Map* map, bool istestmap);
  // Vehicle, character and pose choices (the shops, the pose arrows) are
  // ignored once the run is launched, until the next reset; the showcase
  // (`anim`) is not a choice of the player and always goes through.
  void SetPoseWhenSelectNewVehicle(int id, std::string nameVehicle, bool anim, bool reset);
  void InstanceVehicle_(int id, bool anim);
  // Re-creates the figure (and the vehicle) and gives it the chosen pose.
  void InstantiateStick();
  void NextPos_();
  void PrePos_();
  // Start button pressed / released. Both are ignored while a panel that
  // blocks the launch is open (BlocksLaunch).
  void ClickForce();
  void UnClick();
  // A panel that blocks the launch is open.
  bool LaunchBlocked() const;
  void Eject();
  void EnableEject(bool enable);
  void End_();     // the figure has come to rest
  void StopEnd();  // the figure moves again, or the run is left
  // Ends the run at once, as the count-down's end does (the figure left the
  // play area). Nothing once ended, before the launch or in the showcase.
  void EndNow();
  void ResetGame(bool reset);
  void RestartGame();
  void ReplayGame();
  int GetIdVehicle() const { return _idStringPose; }
  void ShowPnlVehicle();
  void ShowStickShop();

  // ---- Prop placement (GamePlayCTL_Prop.cpp) --------------------------------
  // The prop button: the camera glides to the map's overview, the holders
  // show, the start button hides until DoneProp. A tapped holder opens the
  // prop shop; the prop chosen there is put on that holder.
  void ClickPropBt();
  void DoneProp();
  // The prop shop's close button (after the "closepropshop" interstitial).
  void UnActivePnlProp();
  // A prop holder was tapped: the prop shop opens for it (placement mode only).
  void GetPosiSetProp(PropHolder* holder);
  // A prop was chosen in the shop: the shop closes, the prop goes on the holder.
  void CrePop_(Prop* prop);
  // Placement mode is on.
  bool PlacingProps() const;
  engine::Ref<engine::GameObject> PnlProp_;                            // the prop shop panel
  engine::Ref<PropHolder> PropCurrent_;                                // the holder last tapped
  engine::Ref<engine::Camera> BackgroundCamera1_, BackgroundCamera2_;  // "_1", "_2"
  float CameraPropOrthoSizeOld_ = 8, CamFiedOfViewOld_ = 38;
  // A locked vehicle ridden for one run after the suggestion's video: the
  // next reset goes back to no vehicle.
  int TrialVehicle_ = 0;

  // ---- Score and the end panel (GamePlayCTL_Score.cpp) ---------------------
  // Adds `amount` to Score and AllScores[type] and shows the total; a total
  // above the map's stored best is stored at once and marks the run a best.
  // Nothing while the menu showcase runs.
  void AddScore(int amount, ScoreEnum type);
  // At the end of a run: the totals go to achievements and missions.
  void SetScoreEndGame();
  // Starts the end panel's count (real time): each line counts up in turn,
  // then the run's coins are paid and the bonus video and the exits show.
  void CountText();
  bool CountingText() const { return TaskRunning(CoroCountText_); }
  // Flips of the run: the flip score over the figure's flip score (0 without one).
  float FlipCount() const;
  // Buttons: the bonus video of the end panel, the free 1000 coins, the
  // free-coins video of the main menu, and "later" on the rate prompt.
  void X2Coin();
  void Get100Coin();
  void WatchVideo();
  void LaterRate();
  // At every end of a run: one more for the rate prompt, which shows after
  // the fifth while the player has not rated.
  void CountEndOfRun();

  // Background music on/off. STAND-IN: no music until the menu showcase exists.
  void PlaySoundNhacNen(bool play, bool fade);

  // Slow time: 0.25 s of game time from now the time scale drops to 0.01 and
  // stays there until a run starts or resets (or the force bar swings).
  void ChangeSlowTime();
  // Stops every pending slow-time task (at the start and every reset of a run).
  void StopSlowTime();
  bool SlowTimePending() const;
  engine::TaskHandle CoroSlowTime_;  // the latest slow-time task

  // The play area of the current map, or null (no map, or it declares none).
  PlayArea* CurrentPlayArea() const;
  // This run ended because the figure left the play area (cleared by every reset).
  bool LeftPlayArea() const { return leftPlayArea_; }

  // The count-down is running.
  bool CountingDown() const { return TaskRunning(CoroCountDown_); }

  // A figure that a hazard keeps moving (a piston tossing it, a conveyor
  // carrying it) never comes to rest: this many game seconds after the
  // launch the count-down starts anyway and rest reports no longer stop it.
  // The longest runs that come to rest take about 35 s.
  static constexpr double kMaxRunSeconds = 40;
  // This run reached kMaxRunSeconds (cleared by every reset).
  bool Overtime() const { return overtime_; }

 private:
  engine::Task LerpAtoB(float a, float b, float duration, float fiedCamA, float fiedCamB);
  void SetCamFlProps();
  engine::TaskHandle lerpTask_;
  engine::Task CountDown();
  engine::Task FinishRun();
  engine::Task CountTextTask();
  engine::Task CountLine(engine::Ref<engine::ui::UILabel> label, int total, int step, std::string suffix);
  engine::Task ShowVideoCoin(int coins);
  void OpenEndPanel();
  // The pose at numPose of the chosen vehicle's list, on the current figure.
  void ApplyChosenPose();
  engine::Task HideParticlesBriefly();
  engine::Task TimeChange();
  engine::Task LogCompleteLater();
  // The first character template whose ID is Func's chosen character; null when none.
  StickMan* FindStickTemplate() const;
  void CreateStick();
  void SetTimeScale(float scale);
  void ShowScoreText();

  std::vector<engine::TaskHandle> slowTimeTasks_;
  int runSerial_ = 0;  // counts resets: which run an end panel's count belongs to
  bool leftPlayArea_ = false;
  bool overtime_ = false;
  double launchTime_ = 0;  // game time of the launch
};
