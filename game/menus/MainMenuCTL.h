#pragma once
// The screen controller: switches between the main menu, the map selection,
// the run and the pause screen and keeps the GAMESTATE; runs the settings
// toggles for sound and slow motion and the rating prompt; is the one gateway
// for ads (InterAds, RewardAds) and the click sound; plays tween groups; and
// owns the coin balance (SetCoin) and the coin effects (the reward panel and
// the coin shower), in MainMenuCTL_Coin.cpp.
//
// Lifetime: one lives in the game scene; _instance is set when it is created
// and cleared when it is destroyed. Main thread only.
//
// Scene fields (content keys in quotes):
//   screens "_PnlMainMenu", "_PnlAnimShowMainMenu", "_PnlSelectStage",
//     "_BGTron", "_PnlGamePlay", "_PnlUiGamePlay", "_PnlPause", "_PnlSetting",
//     "_Pnlrate"
//   tween groups (objects whose tweens play together) "_AnimMainMenu",
//     "_AnimLevelSelect", "_AnimGamePlay", "_AnimGamePause", "_AnimSetting",
//     "_AnimRate", "_AllTweenEndGamePlay", "_AllTweenVehicleShop",
//     "_AllTweenStickShop", "_AllTweenPropShop"
//   settings "sprSound", "_TxtSoundOn", "_TxtSoundOff", "_CircleMoveSound",
//     "sprSlow", "_TxtSlowOn", "_TxtSlowOff", "_CircleMoveSlow",
//     "_ColorSetOn", "_ColorSetOff" (the toggle track's colour when on / off)
//   "_AudioClick", "_TxtRate", "_TxtLikeus", "alphaDisableButton"
//   coins "_LabelListCoin", "_tranSpriteCoin", "_PrefabEffectCoin",
//     "_ParentSinhCoinEffect", "_PnlCoin", "_TxtNumCoin", "_EffectTakeCoin"
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Tasks.h"
#include "game/core/GameTypes.h"

namespace engine {
class AudioSource;
}
namespace engine::ui {
class UILabel;
class UISprite;
class UIPanel;
class TweenPosition;
}  // namespace engine::ui

class EffectCoin;

class MainMenuCTL : public engine::Component {
 public:
  static MainMenuCTL* _instance;

  using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

  // ---- Scene data ---------------------------------------------------------
  engine::Ref<engine::GameObject> PnlMainMenu_, PnlAnimShowMainMenu_, PnlSelectStage_, BGTron_;
  engine::Ref<engine::GameObject> PnlGamePlay_, PnlUiGamePlay_, PnlPause_, PnlSetting_, Pnlrate_;
  ObjectList AnimMainMenu_, AnimLevelSelect_, AnimGamePlay_, AnimGamePause_, AnimSetting_, AnimRate_;
  ObjectList AllTweenEndGamePlay_, AllTweenVehicleShop_, AllTweenStickShop_, AllTweenPropShop_;

  engine::Ref<engine::ui::UISprite> sprSound, sprSlow;
  engine::Ref<engine::GameObject> TxtSoundOn_, TxtSoundOff_, TxtSlowOn_, TxtSlowOff_;
  engine::Ref<engine::ui::TweenPosition> CircleMoveSound_, CircleMoveSlow_;
  engine::Color ColorSetOn_{0.26f, 0.63f, 0.28f, 1};   // "Set_on": green track
  engine::Color ColorSetOff_{0.62f, 0.62f, 0.62f, 1};  // "Set_off": grey track
  engine::Ref<engine::AudioSource> AudioClick_;
  engine::Ref<engine::GameObject> TxtRate_, TxtLikeus_;
  // Tint of a claim button that cannot be pressed (missions, achievements).
  engine::Color alphaDisableButton{1, 1, 1, 100.f / 255.f};

  // Coins (MainMenuCTL_Coin.cpp).
  std::vector<engine::Ref<engine::ui::UILabel>> LabelListCoin_;  // every label showing the balance
  engine::Ref<engine::GameObject> tranSpriteCoin_;               // where flying coins land
  engine::Ref<EffectCoin> PrefabEffectCoin_;                     // template of one flying coin
  engine::Ref<engine::GameObject> ParentSinhCoinEffect_;         // parent of new coins
  std::vector<engine::Ref<EffectCoin>> ListEffectCoin_;          // the pool; inactive coins are free
  engine::Ref<engine::GameObject> PnlCoin_;
  engine::Ref<engine::ui::UILabel> TxtNumCoin_;
  engine::Ref<engine::GameObject> EffectTakeCoin;  // played when a coin arrives

  // ---- State --------------------------------------------------------------
  bool isDayPLaying = false;
  // Set while an ad request is out; cleared when its wrapped callback runs.
  bool IsAdShow = false;

  static void Describe(engine::FieldTable<MainMenuCTL>& t);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  GAMESTATE State() const { return _currentState; }
  void SetState(GAMESTATE state) {
    if (state != _currentState) _currentState = state;
  }

  // ---- Screen actions (buttons) ---------------------------------------------
  void LevelSelectShow();  // main menu <-> map selection
  void ShowGamePlay();     // map selection -> run (the map buttons)
  void ActivePause();      // run <-> pause
  void BackToMenu();       // run (pause or end panel) -> map selection
  void ReplayAnimMenu();
  void ShowPnlMainMenuIfHaveDaily(bool havedailybonus);
  void ActiveSetting();
  void ChangeSoundOnOff();
  void ChangeSlowOnOff();
  void Rate();
  void Share();
  void OpenYoutube();
  void RateEndGame();
  void ActivePnlRate(bool active);
  // Reports the day played once, on the first launch of a new day (started
  // when the time service has settled the day).
  void CheckingDayPlaying();
  // The settings widgets from the stored "Sound" and "Slow".
  void StartShowInSetting();

  // ---- Shared routines ------------------------------------------------------
  // The click sound of every button, while "Sound" is 1.
  void ClickButton();
  // Interstitial under `placement`; `onClosed` (may be empty) runs once the
  // ad has closed, or at once when none is shown.
  void InterAds(const std::string& placement, std::function<void()> onClosed);
  // Rewarded video under `placement`; `onRewarded` runs when the reward is
  // granted. `onClosed` is not passed on: a video that is skipped, fails or
  // is unavailable calls nothing.
  void RewardAds(const std::string& placement, std::function<void()> onRewarded,
                 std::function<void()> onClosed = nullptr);
  // Every tween on each object restarts: position and scale tweens first put
  // the object at their start, then each is reset and played forward.
  void PlayTween(const ObjectList& objects);
  // 1 vehicle shop, 2 character shop, 3 prop shop; other numbers do nothing.
  void PlayTweenShop(int shop);
  void PlayTweenEndGame();
  // Fills a progress bar over one second of game time by sliding the clip
  // window of `panel`: process x max, at most 536 units.
  void SmoothProcess(engine::ui::UIPanel* panel, float process, int max);

  // ---- Coins (MainMenuCTL_Coin.cpp) ---------------------------------------
  static constexpr int kMaxCoin = 9999999;
  // Changes the balance by -coin (a positive coin spends, a negative one
  // credits) and stores it at once; the balance labels count to it `delay`
  // real seconds later. The stored balance stays in 0..9999999.
  void SetCoin(int coin, float delay = 0);
  // The stored balance as a whole number in 0..9999999; a damaged value
  // (not a number, negative, too large, text) reads as the nearest safe one
  // with a warning.
  static int StoredCoin();
  // The reward panel: "+N" counts up, then five coins fly to the balance.
  void ShowPnlCoin(int textCoin);
  void showPnlCoin(int textCoin) { ShowPnlCoin(textCoin); }
  // The coin shower from a point of the canvas (world units, as the
  // interface places effects): five coins jump to the balance, or with a
  // zone scatter around the point and fly straight.
  void StartAnimCoin(engine::Vec2 PosiStart, bool havezone, engine::Vec2 Zone);
  // A free coin of the pool (a new one when every coin is busy); null
  // without a coin template.
  EffectCoin* TakeCoin();
  // The local position, in the coins' parent, of the balance icon.
  engine::Vec3 CoinDestination() const;

  // ---- Test and tool support ------------------------------------------------
  // Ad requests seen, and the last placement asked for.
  int interstitialRequests = 0, rewardedRequests = 0;
  std::string lastPlacement;
  // The frame task handles of the latest label count and reward panel.
  engine::TaskHandle labelCountTask, coinPanelTask, coinShowerTask;

 private:
  engine::Task CountCoinLabels(int coin, int shown, float delay);
  engine::Task ShowPnlCoinTask(int Coin);
  engine::Task SpawnEffectCoin(engine::Vec2 PosiStart, bool havezone, engine::Vec2 Zone);
  engine::Task ReportDayPlayed();
  engine::Task SmoothProcessTask(engine::Ref<engine::ui::UIPanel> panel, float process, int max);
  void SetCoinLabels(int value);
  void OpenPause(bool click);
  void RestartShowcase();
  void SetTime(float scale);
  void SetToggle(engine::ui::UISprite* sprite, engine::GameObject* onLabel, engine::GameObject* offLabel,
                 bool on);

  GAMESTATE _currentState = GAMESTATE::MENU;
};
