#pragma once
// The remote-configuration service: fetch a set of key-value pairs from a
// server, activate them, read them with the type the caller expects. Also
// the availability check of the platform library that analytics and remote
// configuration share.
//
// Every callback runs later, on the main thread (never inside the call), and
// never after the service is destroyed. Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::services {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
const char* LastFetchStatusName(LastFetchStatus status);

struct FetchResult {
  bool cancelled = false;  // the fetch task was cancelled
  bool faulted = false;    // the fetch task failed
  LastFetchStatus status = LastFetchStatus::Failure;
  FetchFailureReason reason = FetchFailureReason::Error;  // when status is Failure
  std::chrono::system_clock::time_point throttledEnd{};   // when reason is Throttled
  std::string message;                                    // what went wrong, for the log
};

// One value as fetched. Absent when the active values do not hold the key.
// The typed readers give nullopt for a value of another type:
//   bool   - true/false, the texts "true"/"false", or the numbers 1/0;
//   double - any number, or a text holding one ("1.5");
//   long   - any number within the 64-bit range, truncated toward zero
//            (1.9 reads 1), or such a text;
//   text   - a text as is; any other value as its JSON text.
class RemoteValue {
 public:
  RemoteValue() = default;
  explicit RemoteValue(nlohmann::json value) : value_(std::move(value)), present_(true) {}

  bool Present() const { return present_; }
  std::optional<bool> AsBool() const;
  std::optional<double> AsDouble() const;
  std::optional<std::int64_t> AsLong() const;
  std::optional<std::string> AsString() const;
  const nlohmann::json& Json() const { return value_; }

 private:
  nlohmann::json value_;
  bool present_ = false;
};

class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;

  // Checks (and where it can, repairs) what the services need; `done` gets
  // the outcome.
  virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
  // Fetches the values; with `cacheExpiration` 0 every call asks the server.
  // Fetched values take effect at Activate.
  virtual void Fetch(std::chrono::seconds cacheExpiration, std::function<void(const FetchResult&)> done) = 0;
  // Makes the last fetched values the active ones; `done(true)` when that
  // changed them.
  virtual void Activate(std::function<void(bool)> done) = 0;
  // A value of the active set.
  virtual RemoteValue GetValue(std::string_view key) const = 0;
};

}  // namespace engine::services
