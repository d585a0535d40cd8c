#pragma once
// The consent service: finds out whether and how the player must be asked
// for advertising consent, loads the form that asks, shows it, and keeps the
// player's answer from launch to launch (the ad networks read it when they
// start).
//
// Every answer (`done`) runs on the main thread at a later frame, never
// inside the call, with no error or with the reason it failed. Each call
// answers exactly once. Main thread only.
#include <functional>
#include <optional>
#include <string>

namespace engine::services {

enum class ConsentAnswer { Unknown, Granted, Denied };
// "unknown", "granted", "denied".
const char* ConsentAnswerName(ConsentAnswer answer);

struct ConsentError {
  int code = 0;
  std::string message;
};

using ConsentDone = std::function<void(const std::optional<ConsentError>& error)>;

class ConsentService {
 public:
  virtual ~ConsentService() = default;
  // Updates what is known of the player's consent situation;
  // `underAgeOfConsent` declares the player a child.
  virtual void RequestInfoUpdate(bool underAgeOfConsent, ConsentDone done) = 0;
  // Loads the form.
  virtual void LoadForm(ConsentDone done) = 0;
  // Shows the loaded form; `dismissed` runs when the player has answered,
  // or with an error when the form could not be shown.
  virtual void ShowForm(ConsentDone dismissed) = 0;
  // The player's latest answer.
  virtual ConsentAnswer Answer() const = 0;
};

}  // namespace engine::services
