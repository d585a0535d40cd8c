/*
 * Copies the cross-promotion switches from the remote configuration into plain fields and keeps
 * one manager alive across scenes. Awake settles which object is the instance, and SetUp can then
 * be run again after every fetch.
 */
#include "game/crosspromo/CrossPromotionManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"

namespace Corvane::CrossPromotion {

CrossPromotionManager* CrossPromotionManager::instance = nullptr;

void CrossPromotionManager::Awake() {
  // A duplicate leaves before it claims the instance or starts outliving its scene.
  if (instance && instance != this) {
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  if (!gameObject().Parent()) world().DontDestroyOnLoad(&gameObject());
}

void CrossPromotionManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void CrossPromotionManager::SetUp(const std::string& platform) {
  // Counted before the service check, so a call without a remote configuration counts too.
  ++setUps;
  auto* rc = engine::services::RemoteConfig();
  if (!rc) return;
  // A switch the fetch did not bring, or brought with another type, is off.
  auto read = [&](const char* key) {
    // With platform "p_" the key "menuShowIcon" is looked up as "p_menuShowIcon". A missing key is
    // off silently, while a value of another type is off with a warning.
    auto value = rc->GetValue(platform + key);
    auto b = value.AsBool();
    if (value.Present() && !b)
      engine::Log::Warning(
          engine::Cat("Remote config: ", platform, key, " is not true or false; it stays off"));
    return b.value_or(false);
  };
  // Every switch is written on each call, so one that an earlier fetch turned on goes off again
  // when the new values lack it.
  EnableCrossPromotion = read("enableCrossPromotion");
  EnableIconOnMenu = read("menuShowIcon");
  EnableIconOnEndgame = read("endgameShowIcon");
  EnableVideoOnStart = read("startShowVideo");
  EnableVideoOnEndgame = read("endgameShowVideo");
  EnableBannerOnSetting = read("settingShowBanner");
  EnableBannerOnEndGame = read("endgameShowBanner");
}

}  // namespace Corvane::CrossPromotion

TW_REGISTER_COMPONENT_AS(Corvane::CrossPromotion::CrossPromotionManager, "CrossPromotionManager")
