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
//   "_ButtonPropDone", "_PnlVehicle", "_PnlStickShop", "_PnlEndGame",
//   "_ParticleMng", "BtnReplay", "_BtnBackToMenu", "_BtnX2CoinEndGame", "iconX2Coin"
//   "_TxtScore", "_TxtBestScore", "_TxtCountDown" (labels)
//   "_TweenScaleCountDown", "_TweenPosCountDown" (tweens on the count-down label)
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"
#include "game/core/GameTypes.h"

namespace engine::ui {
class UILabel;
class TweenScale;
class TweenPosition;
}  // namespace engine::ui

class StickMan;
class Vehicle;
class Map;
class PlayArea;
class PropHolder;
class ForceBar;
class CameraFl;

class GamePlayCTL : public engine::Component {
 public:
  // The one controller; set when created, cleared when destroyed.
  static GamePlayCTL* _instance;

  // ---- Scene data ---------------------------------------------------------
  std::vector<StickMan*> ListStickMan_;  // character templates
  std::vector<Vehicle*> ListVehicle_;    // vehicle templates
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
  int CountRate_ = 0;

  static void Describe(engine::FieldTable<GamePlayCTL>& t);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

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
  // A prop holder was tapped. STAND-IN until prop placement exists: it only
  // logs the tap (GamePlayCTL_Prop.cpp).
  void GetPosiSetProp(PropHolder* holder);

  // Scoring: adds `amount` to Score and AllScores[type] and shows the total;
  // nothing while the menu showcase runs. The map's best score is not
  // stored yet (that comes with the end-of-run rewards).
  void AddScore(int amount, ScoreEnum type);
  // End-of-run hand-over of the totals to missions and achievements, and the
  // end panel's counting. STAND-IN until the end-of-run rewards exist:
  // SetScoreEndGame does nothing and CountText only shows the panel's exit
  // button (replay, or back to the menu after a test play).
  void SetScoreEndGame();
  void CountText();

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

 private:
  engine::Task CountDown();
  engine::Task FinishRun();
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
  bool leftPlayArea_ = false;  // every slow-time task started, pruned as they end
};
