#pragma once
// Remote configuration on this machine: a JSON document of key-value pairs
//   { "android_countShowAOA": 2, "android_showadsAOA": true, ... }
// fetched over HTTP(S), or read from a file, at every Fetch. The source is an
// address (http:// or https://), a file:// address or a file path; empty
// means no source, and every fetch fails as it does without a network.
//
// A document that cannot be fetched, is not JSON, is not an object or is
// larger than kMaxDocumentBytes fails the fetch with one warning naming the
// source and the reason; the values activated before stay. A fetch never
// blocks: the transfer runs on the HTTP worker, with a timeout.
//
// The dependency check always reports Available: nothing on this machine can
// be missing.
#include <chrono>
#include <memory>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/Http.h"
#include "engine/services/RemoteConfig.h"

namespace engine::services {

class LocalRemoteConfig final : public RemoteConfigService {
 public:
  static constexpr std::size_t kMaxDocumentBytes = 1u << 20;
  static constexpr std::chrono::milliseconds kTimeout{10000};

  // `timeout`: the whole fetch, connect to last byte.
  LocalRemoteConfig(std::shared_ptr<MainThreadQueue> queue, std::shared_ptr<net::HttpClient> http,
                    std::string source, std::chrono::milliseconds timeout = kTimeout);
  ~LocalRemoteConfig() override;

  void CheckDependencies(std::function<void(DependencyStatus)> done) override;
  void Fetch(std::chrono::seconds cacheExpiration, std::function<void(const FetchResult&)> done) override;
  void Activate(std::function<void(bool)> done) override;
  RemoteValue GetValue(std::string_view key) const override;

  const std::string& Source() const { return source_; }
  // The address asked for a source: file paths become file:// addresses.
  static std::string SourceUrl(const std::string& source);

 private:
  void Post(std::function<void()> work);
  void Complete(const net::HttpResponse& response);

  std::shared_ptr<MainThreadQueue> queue_;
  std::shared_ptr<net::HttpClient> http_;
  std::string source_;
  std::chrono::milliseconds timeout_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  net::HttpCall call_;
  std::function<void(const FetchResult&)> fetchDone_;
  std::chrono::steady_clock::time_point lastSuccess_{};
  bool haveSuccess_ = false;
  nlohmann::json fetched_;  // object, or null before a successful fetch
  nlohmann::json active_ = nlohmann::json::object();
  bool fetchedNew_ = false;  // fetched_ differs from what was last activated
};

}  // namespace engine::services
