/*
 * Imitates the consent flow with preset results. Each step counts its call and hands the preset
 * error, or none, to Reply, which posts the callback to the main-thread queue. A held form parks
 * its callback in held_ until Dismiss.
 */
#include "engine/services/ScriptedConsent.h"

#include <utility>

namespace engine::services {

void ScriptedConsent::Reply(ConsentDone done, std::optional<ConsentError> error) {
  if (!done || !queue_) return;
  queue_->Post([done = std::move(done), error] { done(error); });
}

void ScriptedConsent::RequestInfoUpdate(bool underAgeOfConsent, ConsentDone done) {
  ++updateCalls;
  lastUnderAge = underAgeOfConsent;
  Reply(std::move(done), updateError);
}

void ScriptedConsent::LoadForm(ConsentDone done) {
  ++loadCalls;
  Reply(std::move(done), loadError);
}

void ScriptedConsent::ShowForm(ConsentDone dismissed) {
  ++showCalls;
  // A preset form error wins over holdForm: the form fails at once and is not held.
  if (holdForm && !formError) {
    held_ = std::move(dismissed);
    return;
  }
  // Set before the callback is posted, so the callback already sees the new answer; an error
  // leaves the old one.
  if (!formError) answer = formAnswer;
  Reply(std::move(dismissed), formError);
}

bool ScriptedConsent::Dismiss(ConsentAnswer given, std::optional<ConsentError> error) {
  if (!held_) return false;
  if (!error) answer = given;
  // exchange surely empties held_, which a plain move does not promise, so a second Dismiss
  // returns false.
  Reply(std::exchange(held_, nullptr), error);
  return true;
}

}  // namespace engine::services
