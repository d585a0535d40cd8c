/*
 * Runs the launch sequence of the online services as a chain of callbacks: Start asks for the
 * dependency check, OnDependencies opens the way to InitializeServices, which starts the fetch,
 * and a successful fetch is activated before ApplyActivated passes the key prefix on. Each
 * callback holds a Ref and does nothing if the component has gone. A step that fails ends the
 * chain; nothing here retries.
 */
#include "game/analytics/RemoteConfig.h"

#include "engine/core/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "game/ads/BridgeController.h"
#include "game/crosspromo/CrossPromotionManager.h"

using engine::Cat;
using engine::Log;
namespace services = engine::services;

RemoteConfig* RemoteConfig::instance = nullptr;

void RemoteConfig::Awake() {
  if (instance && instance != this) {
    // Removes the whole object, not just this component, and leaves `instance` with the first one.
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  // Only an object without a parent is marked to outlive scene changes.
  if (!gameObject().Parent()) world().DontDestroyOnLoad(&gameObject());
}

void RemoteConfig::OnDestroy() {
  // A duplicate being destroyed must not clear the pointer to the first one.
  if (instance == this) instance = nullptr;
}

void RemoteConfig::Start() {
  // Keeps a duplicate from starting a second check and fetch.
  if (instance != this) return;
  auto* rc = services::RemoteConfig();
  if (!rc) {
    Log::Info("RemoteConfig: no remote-configuration service in this run; staying idle");
    return;
  }
  // The answer comes through the main-thread queue; this object may be gone by then.
  rc->CheckDependencies([self = engine::Ref<RemoteConfig>(this)](services::DependencyStatus status) {
    if (RemoteConfig* me = self.Get()) me->OnDependencies(status);
  });
}

void RemoteConfig::OnDependencies(services::DependencyStatus status) {
  dependencyStatus = status;
  if (status != services::DependencyStatus::Available) {
    Log::Error(Cat("Could not resolve all service dependencies: ", services::DependencyStatusName(status)));
    if (auto* app = engine::App::Current()) app->RequestQuit(1);
    return;
  }
  if (auto* analytics = services::Analytics()) analytics->LogEvent(services::AnalyticsService::kAppOpen);
  // Set before the fetch starts, so it means that the services are available, not that remote
  // values have arrived.
  if (auto* bridge = Corvane::Bridge::BridgeController::instance) bridge->isCheckFirebase = true;
  InitializeServices();
}

void RemoteConfig::InitializeServices() {
  Log::Info("Init Remote Config");
  if (auto* analytics = services::Analytics()) {
    analytics->SetCollectionEnabled(true);
    if (auto* device = services::Device()) analytics->SetUserId(device->UniqueIdentifier());
  }
  FetchDataAsync();
  Log::Info("Init Listener Remote Config");
}

void RemoteConfig::FetchDataAsync() {
  auto* rc = services::RemoteConfig();
  if (!rc) return;
  Log::Info("Fetching data...");
  rc->Fetch(std::chrono::seconds(0),
            [self = engine::Ref<RemoteConfig>(this)](const services::FetchResult& r) {
              if (RemoteConfig* me = self.Get()) me->FetchComplete(r);
            });
}

void RemoteConfig::FetchComplete(const services::FetchResult& result) {
  // Cancelled and faulted fetches count too.
  ++fetchesCompleted;
  if (result.cancelled)
    Log::Info("Fetch canceled.");
  else if (result.faulted)
    Log::Info("Fetch encountered an error.");
  else
    Log::Info("Fetch completed successfully!");
  Log::Info(Cat("Last fetch status: ", services::LastFetchStatusName(result.status)));
  // The next step goes by the status alone; the two flags above only choose the log text. Anything
  // but Success leaves the bridge and the cross-promotion manager uncalled.
  switch (result.status) {
    case services::LastFetchStatus::Success: {
      auto* rc = services::RemoteConfig();
      if (!rc) return;
      // The callback ignores its bool, so the values are handed on whichever answer activation
      // gives.
      rc->Activate([self = engine::Ref<RemoteConfig>(this)](bool) {
        if (RemoteConfig* me = self.Get()) me->ApplyActivated();
      });
      break;
    }
    case services::LastFetchStatus::Failure:
      if (result.reason == services::FetchFailureReason::Throttled)
        Log::Info(Cat("Fetch throttled until ", engine::FormatUtcIso8601(result.throttledEnd)));
      else if (result.reason == services::FetchFailureReason::Error)
        Log::Info("Fetch failed for unknown reason");
      break;
    case services::LastFetchStatus::Pending:
      Log::Info("Latest Fetch call still pending.");
      break;
  }
}

// Runs after every activation, so a later FetchDataAsync calls both receivers again. One that does
// not exist at that moment is skipped.
void RemoteConfig::ApplyActivated() {
  if (auto* bridge = Corvane::Bridge::BridgeController::instance) bridge->GetData(platform);
  if (auto* cross = Corvane::CrossPromotion::CrossPromotionManager::instance) cross->SetUp(platform);
}

TW_REGISTER_COMPONENT(RemoteConfig)
