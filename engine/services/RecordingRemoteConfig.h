#pragma once
// Remote configuration for tests: the test says what the dependency check
// and each fetch answer and which values a fetch brings; the calls are
// counted. Callbacks go through the given main-thread queue, as the real
// ones do.
#include <memory>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/services/RemoteConfig.h"

namespace engine::services {

class RecordingRemoteConfig final : public RemoteConfigService {
 public:
  explicit RecordingRemoteConfig(std::shared_ptr<MainThreadQueue> queue) : queue_(std::move(queue)) {}
  ~RecordingRemoteConfig() override { *alive_ = false; }

  void CheckDependencies(std::function<void(DependencyStatus)> done) override;
  void Fetch(std::chrono::seconds cacheExpiration, std::function<void(const FetchResult&)> done) override;
  void Activate(std::function<void(bool)> done) override;
  RemoteValue GetValue(std::string_view key) const override;

  // What the next calls answer.
  DependencyStatus dependencyStatus = DependencyStatus::Available;
  FetchResult fetchResult = Succeeded();
  nlohmann::json serverValues = nlohmann::json::object();  // fetched on success

  // What was asked.
  int dependencyChecks = 0;
  std::vector<std::chrono::seconds> fetches;  // the cache expiration of each
  int activations = 0;
  nlohmann::json active = nlohmann::json::object();

  static FetchResult Succeeded();

 private:
  void Post(std::function<void()> work);
  std::shared_ptr<MainThreadQueue> queue_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  nlohmann::json fetched_;
  bool fetchedNew_ = false;
};

}  // namespace engine::services
