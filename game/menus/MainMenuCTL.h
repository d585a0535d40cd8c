#pragma once
// The screen controller, as far as the run needs it: the click sound, the two
// ad wrappers, tween groups and the screen switch into the run. The screen
// state machine, coins and the rest of the menus come later; until then the
// ads are answered at once (see InterAds and RewardAds).
//
// Lifetime: one lives in the game scene; _instance is set when it is created
// and cleared when it is destroyed. Main thread only.
//
// Scene fields: "_AllTweenVehicleShop", "_AllTweenStickShop",
// "_AllTweenEndGamePlay" (objects whose tweens play together).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class MainMenuCTL : public engine::Component {
 public:
  static MainMenuCTL* _instance;

  std::vector<engine::Ref<engine::GameObject>> AllTweenVehicleShop_;
  std::vector<engine::Ref<engine::GameObject>> AllTweenStickShop_;
  std::vector<engine::Ref<engine::GameObject>> AllTweenEndGamePlay_;
  // Set while an ad request is out; cleared when its callback runs.
  bool IsAdShow = false;

  static void Describe(engine::FieldTable<MainMenuCTL>& t);
  void Awake() override;
  void OnDestroy() override;

  // The click sound of every button (silent until the menus bring their clip).
  void ClickButton();
  // Interstitial under `placement`: no ad network yet, so the ad "closes" at
  // once and `onClosed` (may be empty) runs before this returns.
  void InterAds(const std::string& placement, std::function<void()> onClosed);
  // Rewarded video under `placement`: none can be shown yet, so nothing is
  // granted and neither callback runs.
  void RewardAds(const std::string& placement, std::function<void()> onRewarded,
                 std::function<void()> onClosed);
  // Every tween on each object restarts: position and scale tweens first put
  // the object at their start, then each is reset and played forward.
  void PlayTween(const std::vector<engine::Ref<engine::GameObject>>& objects);
  // Enters the run screen and opens the run.
  void ShowGamePlay();

  // Counts for tests: ad requests seen.
  int interstitialRequests = 0, rewardedRequests = 0;
  std::string lastPlacement;
};
