#pragma once
// Advertising consent, asked once per install: when the preference key
// "googleconsent" exists the step is over at once; otherwise the consent
// service updates the player's consent information (not under the age of
// consent), loads its form and shows it. A dismissal without error stores
// "googleconsent" = 1, so the form returns at every launch until one such
// dismissal. Every outcome, failures included, ends in exactly one run of
// `consentCallback` (scene-wired messages; in the game scene it asks the
// bridge for the scene load, which Max leaves to this step for a player in
// the GDPR region without consent), so the start-up never waits on consent.
//
// Acts when its object starts. Main thread only.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTableFwd.h"
#include "engine/services/Consent.h"
#include "engine/ui/UIMessage.h"

namespace Dorvu {

class CMP : public engine::Component {
 public:
  static constexpr const char* kConsentKey = "googleconsent";
  static void Describe(engine::FieldTable<CMP>& t);

  std::vector<engine::ui::UIMessage> consentCallback;
  // The same moment, for code.
  std::function<void()> onConsentDone;

  void Start() override;
  bool Done() const { return done_; }

 private:
  void Finish();
  void OnInfoUpdated(const std::optional<engine::services::ConsentError>& error);
  void OnFormLoaded(const std::optional<engine::services::ConsentError>& error);

  std::shared_ptr<engine::services::ConsentService> consent_;
  bool done_ = false;
};

}  // namespace Dorvu
