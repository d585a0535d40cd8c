#pragma once
// Starts the attribution service and reports the revenue of every paid ad
// impression of both ad networks to it. The app token and the social
// network's application id are settings of the build ("attribution.appToken",
// "attribution.socialAppId" in content/Settings.json); `isDebugger`, set on
// the scene object, selects the test environment.
//
// Publishes itself in `instance` when created; cleared when destroyed.
// Without an installed attribution service every call does nothing. Main
// thread only.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/services/Ads.h"

class AdjustManager : public engine::Component {
 public:
  static AdjustManager* instance;
  static void Describe(engine::FieldTable<AdjustManager>& t);

  bool isDebugger = false;

  void Awake() override;
  void OnDestroy() override;

  static std::string AppToken();
  static std::string SocialAppId();

  // Once per launch, after the mediation SDK has started.
  void InitSDK();
  // A paid impression of the second network; `adTypes` is "AOA" or "Inter".
  void AdjustTrackAdRevenueAdmob(const engine::services::AdapterResponseInfo& response,
                                 const engine::services::AdValue& value, std::string_view adTypes,
                                 std::string_view adUnit);
  // A paid impression of the mediation network.
  void AdjustTrackAdRevenueMAX(const engine::services::ImpressionInfo& info);
};
