#include "game/menus/MainMenuCTL.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/TweenTypes.h"
#include "engine/ui/UIMessage.h"
#include "game/run/GamePlayCTL.h"

MainMenuCTL* MainMenuCTL::_instance = nullptr;

void MainMenuCTL::Describe(engine::FieldTable<MainMenuCTL>& t) {
  t.Field("_AllTweenVehicleShop", &MainMenuCTL::AllTweenVehicleShop_)
      .Field("_AllTweenStickShop", &MainMenuCTL::AllTweenStickShop_)
      .Field("_AllTweenEndGamePlay", &MainMenuCTL::AllTweenEndGamePlay_);
}

void MainMenuCTL::Awake() { _instance = this; }

void MainMenuCTL::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void MainMenuCTL::ClickButton() {}

void MainMenuCTL::InterAds(const std::string& placement, std::function<void()> onClosed) {
  ++interstitialRequests;
  lastPlacement = placement;
  IsAdShow = true;
  IsAdShow = false;
  if (onClosed) onClosed();
}

void MainMenuCTL::RewardAds(const std::string& placement, std::function<void()> /*onRewarded*/,
                            std::function<void()> /*onClosed*/) {
  ++rewardedRequests;
  lastPlacement = placement;
  IsAdShow = true;
}

void MainMenuCTL::PlayTween(const std::vector<engine::Ref<engine::GameObject>>& objects) {
  for (const auto& ref : objects) {
    engine::GameObject* o = ref.Get();
    if (!o) continue;
    for (auto* tween : o->GetComponents<engine::ui::UITweener>()) {
      if (auto* p = dynamic_cast<engine::ui::TweenPosition*>(tween)) {
        if (!p->worldSpace)
          o->transform().SetLocalPosition(p->from);
        else
          o->transform().SetPosition(p->from);
      } else if (auto* s = dynamic_cast<engine::ui::TweenScale*>(tween)) {
        o->transform().SetLocalScale(s->from);
      }
      tween->ResetToBeginning();
      tween->PlayForward();
    }
  }
}

void MainMenuCTL::ShowGamePlay() {
  if (GamePlayCTL::_instance) GamePlayCTL::_instance->StartGame();
}

TW_REGISTER_COMPONENT(MainMenuCTL)
