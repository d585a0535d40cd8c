/*
 * Walks the consent steps as a chain of callbacks: Start asks for an information update, the reply
 * to it loads the form, and the loaded form is shown. A stored answer, a missing service or an
 * error at a step leads to Finish, which tells the scene's listeners first and the code's listener
 * after them.
 */
#include "game/ads/CMP.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/services/Services.h"

namespace Dorvu {

using engine::Cat;
using engine::Log;
namespace services = engine::services;

void CMP::Describe(engine::FieldTable<CMP>& t) { t.Field("consentCallback", &CMP::consentCallback); }

void CMP::Start() {
  if (engine::Prefs().HasKey(kConsentKey)) {
    Finish();
    return;
  }
  consent_ = services::Installed().consent;
  if (!consent_) {
    Log::Info("Consent: no consent service in this run; nothing is asked");
    Finish();
    return;
  }
  // The service may answer after this component is gone, so the callback holds a Ref and does
  // nothing when Get() returns null.
  consent_->RequestInfoUpdate(false, [self = engine::Ref<CMP>(this)](const auto& error) {
    if (CMP* me = self.Get()) me->OnInfoUpdated(error);
  });
}

void CMP::OnInfoUpdated(const std::optional<services::ConsentError>& error) {
  if (error) {
    Log::Error(Cat("Consent information update failed: ", error->message));
    Finish();
    return;
  }
  consent_->LoadForm([self = engine::Ref<CMP>(this)](const auto& loadError) {
    if (CMP* me = self.Get()) me->OnFormLoaded(loadError);
  });
}

void CMP::OnFormLoaded(const std::optional<services::ConsentError>& error) {
  if (error) {
    Log::Error(Cat("Consent form failed to load: ", error->message));
    Finish();
    return;
  }
  consent_->ShowForm([self = engine::Ref<CMP>(this)](const auto& formError) {
    // The answer is kept even when this object went away meanwhile.
    if (!formError)
      engine::Prefs().SetInt(kConsentKey, 1);
    else
      Log::Error(Cat("Consent form closed with an error: ", formError->message));
    if (CMP* me = self.Get()) me->Finish();
  });
}

void CMP::Finish() {
  if (done_) return;
  // Set before the callbacks run, so one that leads back into Finish stops at the check above.
  done_ = true;
  engine::ui::Messages::SendAll(consentCallback, gameObject());
  if (onConsentDone) onConsentDone();
}

}  // namespace Dorvu

TW_REGISTER_COMPONENT_AS(Dorvu::CMP, "CMP")
