/*
 * Fetches a JSON object of settings from a web address or a file and serves values from it by key.
 * Fetched values are first held aside; GetValue sees them only after Activate copies them over, so
 * a fetch alone never changes what the game reads. A failed fetch touches neither copy. Answers
 * known at once go through the main-thread queue, guarded by a shared flag that the destructor
 * clears, while a finished transfer answers from its own completion callback.
 */
#include "engine/services/LocalRemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine::services {
namespace {

bool HasScheme(const std::string& text, std::string_view scheme) {
  if (text.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
  return true;
}

bool IsWebAddress(const std::string& s) { return HasScheme(s, "http://") || HasScheme(s, "https://"); }

// For log lines: an address without its query, which may carry a key.
std::string ForLog(const std::string& source) {
  if (!IsWebAddress(source)) return source;
  return source.substr(0, source.find_first_of("?#"));
}

}  // namespace

LocalRemoteConfig::LocalRemoteConfig(std::shared_ptr<MainThreadQueue> queue,
                                     std::shared_ptr<net::HttpClient> http, std::string source,
                                     std::chrono::milliseconds timeout)
    : queue_(std::move(queue)), http_(std::move(http)), source_(std::move(source)), timeout_(timeout) {}

// Callbacks still queued hold their own pointer to this flag, so they can test it after the object
// is gone and do nothing.
LocalRemoteConfig::~LocalRemoteConfig() { *alive_ = false; }

std::string LocalRemoteConfig::SourceUrl(const std::string& source) {
  if (IsWebAddress(source) || HasScheme(source, "file://")) return source;
  std::error_code ec;
  // A relative path is resolved against the current folder, and "." and ".." are folded by text
  // alone, without following links.
  std::string path = std::filesystem::absolute(source, ec).lexically_normal().string();
  if (ec) path = source;
  static const char* kHex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 15]);
    }
  }
  return url;
}

void LocalRemoteConfig::Post(std::function<void()> work) {
  queue_->Post([alive = alive_, work = std::move(work)] {
    if (*alive) work();
  });
}

void LocalRemoteConfig::CheckDependencies(std::function<void(DependencyStatus)> done) {
  if (done) Post([done = std::move(done)] { done(DependencyStatus::Available); });
}

void LocalRemoteConfig::Fetch(std::chrono::seconds cacheExpiration,
                              std::function<void(const FetchResult&)> done) {
  // Takes `done` by reference and moves it out, so it may run once at most and only before Fetch
  // returns; each use below is followed by a return.
  auto answer = [this, &done](FetchResult result) {
    if (done) Post([done = std::move(done), result = std::move(result)] { done(result); });
  };
  // There is one slot for a waiting callback, so a second fetch is turned away rather than
  // replacing the first one's.
  if (call_.Active()) {
    FetchResult r;
    r.status = LastFetchStatus::Pending;
    r.message = "a fetch is still running";
    answer(std::move(r));
    return;
  }
  // An expiration of zero skips the cache. With 3600 s and a success 600 s ago, no transfer
  // starts; the values may still be waiting for Activate.
  if (cacheExpiration.count() > 0 && haveSuccess_ &&
      std::chrono::steady_clock::now() - lastSuccess_ < cacheExpiration) {
    FetchResult r;
    r.status = LastFetchStatus::Success;
    r.message = "values from the cache";
    answer(std::move(r));
    return;
  }
  if (source_.empty() || !http_) {
    FetchResult r;
    r.faulted = true;
    r.message = source_.empty() ? "no remote-config address is set" : "no HTTP client";
    Log::Info(Cat("Remote config: ", r.message, "; nothing fetched"));
    answer(std::move(r));
    return;
  }
  net::HttpRequest request;
  request.url = SourceUrl(source_);
  // File access is granted only when the configured source is not a web address.
  request.allowFile = !IsWebAddress(source_);
  request.timeout = timeout_;
  request.connectTimeout = std::min(timeout_, request.connectTimeout);
  request.maxBodyBytes = kMaxDocumentBytes;
  request.headers.push_back({"Accept", "application/json"});
  fetchDone_ = std::move(done);
  // The call is a member: when this service goes, the callback goes with it.
  call_ = http_->Get(std::move(request), [this](const net::HttpResponse& r) { Complete(r); });
}

void LocalRemoteConfig::Complete(const net::HttpResponse& response) {
  // The slot is emptied before `done` runs, so a callback stored by a new Fetch from inside it is
  // not wiped here.
  auto done = std::move(fetchDone_);
  fetchDone_ = nullptr;
  FetchResult result;
  auto fail = [&](std::string why) {
    result.faulted = true;
    result.status = LastFetchStatus::Failure;
    result.reason = FetchFailureReason::Error;
    result.message = std::move(why);
    Log::Warning(Cat("Remote config: ", ForLog(source_), ": ", result.message, "; the stored settings stay"));
  };
  if (!response.Ok()) {
    fail(Cat("fetch failed (", response.Describe(), ")"));
  } else {
    nlohmann::json doc;
    try {
      doc = nlohmann::json::parse(response.body);
    } catch (const nlohmann::json::parse_error& e) {
      // The parse failure is already reported; the `faulted` tests below keep this null document
      // from being reported again as a non-object.
      doc = nlohmann::json();
      fail(Cat("not a JSON document (near byte ", e.byte, ")"));
    }
    if (!result.faulted && !doc.is_object()) {
      fail("the document must be a JSON object of keys and values");
    } else if (!result.faulted) {
      fetched_ = std::move(doc);
      fetchedNew_ = true;
      haveSuccess_ = true;
      lastSuccess_ = std::chrono::steady_clock::now();
      result.status = LastFetchStatus::Success;
    }
  }
  if (done) done(result);
}

void LocalRemoteConfig::Activate(std::function<void(bool)> done) {
  bool changed = false;
  if (fetchedNew_) {
    // Reports a difference in content, not a new fetch: fetching and activating the same document
    // twice gives true, then false, if the first differed from the active values.
    changed = fetched_ != active_;
    active_ = fetched_;
    fetchedNew_ = false;
  }
  if (done) Post([done = std::move(done), changed] { done(changed); });
}

RemoteValue LocalRemoteConfig::GetValue(std::string_view key) const {
  auto it = active_.find(std::string(key));
  if (it == active_.end()) return RemoteValue();
  return RemoteValue(*it);
}

}  // namespace engine::services
