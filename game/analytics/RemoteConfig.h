#pragma once
// Brings up the analytics and remote-configuration services at launch,
// fetches the remote values (every launch: cache expiration zero), activates
// them and hands them to the service bridge (the ad settings) and to the
// cross-promotion manager (its switches and lists). The bridge's
// isCheckFirebase, set here, is what the start-up code waits for.
//
// Unavailable services quit the application (after an error line). Without
// an installed remote-configuration service (a tool, a test scene) it stays
// idle.
//
// Lifetime: the first one created publishes itself in `instance` and lives
// across scene changes; a later one destroys its own object at creation.
// Main thread only; the services' answers arrive through the main-thread queue.
#include <string>

#include "engine/core/Component.h"
#include "engine/services/RemoteConfig.h"

class RemoteConfig : public engine::Component {
 public:
  static RemoteConfig* instance;

  // Put in front of every remote key.
  std::string platform = "android_";
  // The services' availability as last reported.
  engine::services::DependencyStatus dependencyStatus = engine::services::DependencyStatus::UnavailableOther;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void FetchDataAsync();
  void FetchComplete(const engine::services::FetchResult& result);

  // Fetches that completed in this launch (diagnostics, tests).
  int fetchesCompleted = 0;

 private:
  void OnDependencies(engine::services::DependencyStatus status);
  void InitializeServices();
  void ApplyActivated();
};
