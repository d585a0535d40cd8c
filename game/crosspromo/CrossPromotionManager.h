#pragma once
// Cross promotion of the maker's other apps, as far as the remote
// configuration reaches it today: after each successful fetch, SetUp reads
// the seven switches. The creative lists, their daily rotation and the image
// downloads come with the cross-promotion work; until then the lists stay
// empty and nothing is shown.
//
// Lifetime: the first one created publishes itself in `instance` and lives
// across scene changes; a later one destroys its own object at creation.
// Main thread only.
#include <string>

#include "engine/core/Component.h"

namespace Corvane::CrossPromotion {

class CrossPromotionManager : public engine::Component {
 public:
  static CrossPromotionManager* instance;

  void Awake() override;
  void OnDestroy() override;

  // After each successful fetch; `platform` is the remote keys' prefix.
  void SetUp(const std::string& platform);

  // Memory only: false until the first successful set-up of a launch.
  bool EnableCrossPromotion = false;
  bool EnableIconOnMenu = false;
  bool EnableIconOnEndgame = false;
  bool EnableVideoOnStart = false;
  bool EnableVideoOnEndgame = false;
  bool EnableBannerOnSetting = false;
  bool EnableBannerOnEndGame = false;

  int setUps = 0;  // set-ups in this launch
};

}  // namespace Corvane::CrossPromotion
