#pragma once
// The consent service of headless runs and tests: no form is drawn, and each
// step ends as set in advance (by default: every step succeeds and the form
// is answered "granted" one frame after it is shown). With `holdForm` the
// form stays until Dismiss.
#include <memory>
#include <optional>

#include "engine/core/MainThreadQueue.h"
#include "engine/services/Consent.h"

namespace engine::services {

class ScriptedConsent final : public ConsentService {
 public:
  explicit ScriptedConsent(std::shared_ptr<MainThreadQueue> queue) : queue_(std::move(queue)) {}

  std::optional<ConsentError> updateError, loadError, formError;
  ConsentAnswer formAnswer = ConsentAnswer::Granted;
  bool holdForm = false;

  void RequestInfoUpdate(bool underAgeOfConsent, ConsentDone done) override;
  void LoadForm(ConsentDone done) override;
  void ShowForm(ConsentDone dismissed) override;
  ConsentAnswer Answer() const override { return answer; }
  // Answers the held form; false when none is held.
  bool Dismiss(ConsentAnswer given, std::optional<ConsentError> error = std::nullopt);

  ConsentAnswer answer = ConsentAnswer::Unknown;
  int updateCalls = 0, loadCalls = 0, showCalls = 0;
  std::optional<bool> lastUnderAge;

 private:
  void Reply(ConsentDone done, std::optional<ConsentError> error);
  std::shared_ptr<MainThreadQueue> queue_;
  ConsentDone held_;
};

}  // namespace engine::services
