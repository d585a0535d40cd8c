/*
 * Plays a remote-config server whose answers a test sets in advance. As with a real one, fetched
 * values become readable only after Activate, and callbacks arrive later through the queue.
 */
#include "engine/services/RecordingRemoteConfig.h"

namespace engine::services {

FetchResult RecordingRemoteConfig::Succeeded() {
  FetchResult r;
  r.status = LastFetchStatus::Success;
  return r;
}

void RecordingRemoteConfig::Post(std::function<void()> work) {
  // The flag is shared with the queued work, so a callback that outlives this object is skipped.
  queue_->Post([alive = alive_, work = std::move(work)] {
    if (*alive) work();
  });
}

void RecordingRemoteConfig::CheckDependencies(std::function<void(DependencyStatus)> done) {
  ++dependencyChecks;
  if (done) Post([done = std::move(done), status = dependencyStatus] { done(status); });
}

void RecordingRemoteConfig::Fetch(std::chrono::seconds cacheExpiration,
                                  std::function<void(const FetchResult&)> done) {
  // The expiration is only recorded; no fetch is answered from a cache.
  fetches.push_back(cacheExpiration);
  FetchResult result = fetchResult;
  if (result.status == LastFetchStatus::Success && !result.faulted && !result.cancelled) {
    // A snapshot taken at the call: later edits to `serverValues` need another fetch, and a failed
    // result leaves the earlier snapshot.
    fetched_ = serverValues;
    fetchedNew_ = true;
  }
  if (done) Post([done = std::move(done), result] { done(result); });
}

void RecordingRemoteConfig::Activate(std::function<void(bool)> done) {
  ++activations;
  bool changed = false;
  if (fetchedNew_) {
    changed = fetched_ != active;
    active = fetched_;
    fetchedNew_ = false;
  }
  if (done) Post([done = std::move(done), changed] { done(changed); });
}

RemoteValue RecordingRemoteConfig::GetValue(std::string_view key) const {
  auto it = active.find(std::string(key));
  if (it == active.end()) return RemoteValue();
  return RemoteValue(*it);
}

}  // namespace engine::services
