// The content checker also builds the panels of the local ad network and the
// consent dialog, and checks that each has the component that drives it.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/services/LocalAdView.h"
#include "engine/services/LocalAds.h"
#include "engine/services/LocalConsent.h"
#include "game/core/CheckContent.h"

namespace {

namespace services = engine::services;

template <typename View>
void CheckPanel(engine::World& world, const char* path) {
  engine::GameObject* panel = engine::templates::Load(world, path);
  if (!panel) return;  // the loader wrote the error line
  if (!panel->GetComponent<View>()) engine::Log::Error(engine::Cat(path, ": the root has no view component"));
}

[[maybe_unused]] const bool kRegistered = [] {
  ContentChecks().push_back([](engine::World& world) {
    CheckPanel<services::LocalAdView>(world, services::LocalAds::kInterstitialPanel);
    CheckPanel<services::LocalAdView>(world, services::LocalAds::kRewardedPanel);
    CheckPanel<services::LocalAdView>(world, services::LocalAds::kBannerPanel);
    CheckPanel<services::LocalConsentDialog>(world, services::LocalConsent::kDialogPanel);
  });
  return true;
}();

}  // namespace
