#pragma once
// Host-name look-ups off the main thread. A look-up blocks for as long as the
// system's resolver wants (seconds when no name server answers), so each one
// runs on a thread of its own and its answer comes back through the world's
// main-thread queue, at the start of a frame. The main thread never waits.
//
//   lookup_ = resolver.Lookup("www.example.org", [this](const HostLookup& r) { Use(r); });
//
// In a frame task the call can be a local; destroying it cancels the answer:
//
//   HostLookupCall call = device->ResolveHostName(host);
//   co_await engine::Until([c = &call] { return c->Done() || !c->Active(); });
//
// A look-up cannot be interrupted once the system resolver has it: a
// cancelled or abandoned one runs to its end on its thread and its answer is
// dropped. At most kMaxInFlight run at once; beyond that a look-up fails at
// once ("busy"), so a resolver that hangs costs a bounded number of threads.
//
// Lifetimes: a callback runs at most once, on the main thread, and never
// after its call was cancelled or destroyed, nor once the queue is closed.
// Everything but the look-up itself is main-thread only.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"

namespace engine::services {

struct HostLookup {
  bool ok = false;
  std::string error;                   // why it failed (empty when ok)
  std::vector<std::string> addresses;  // numeric addresses, in the resolver's order
};

namespace detail {
struct HostLookupState;
}

// One look-up, owned by whoever waits for it. Move-only; an empty call is
// never done.
class HostLookupCall {
 public:
  HostLookupCall() = default;
  HostLookupCall(HostLookupCall&& other) noexcept;
  HostLookupCall& operator=(HostLookupCall&& other) noexcept;  // cancels the call it held
  HostLookupCall(const HostLookupCall&) = delete;
  HostLookupCall& operator=(const HostLookupCall&) = delete;
  ~HostLookupCall();

  void Cancel();
  // Started, not yet delivered, not cancelled.
  bool Active() const;
  // The answer has been delivered (on the main thread).
  bool Done() const;
  // The delivered answer; an empty (failed) one while not Done.
  const HostLookup& Result() const;

  // A call that is already done with `result` (stand-ins that answer at once).
  static HostLookupCall Answered(HostLookup result);

 private:
  friend class HostResolver;
  explicit HostLookupCall(std::shared_ptr<detail::HostLookupState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::HostLookupState> state_;
};

class HostResolver {
 public:
  using Callback = std::function<void(const HostLookup&)>;
  // Blocking resolution of one name; runs on a look-up thread, possibly on
  // several at once, so it must be safe to call concurrently.
  using ResolveFunction = std::function<HostLookup(const std::string& host)>;

  static constexpr std::size_t kMaxInFlight = 8;

  // `resolve` defaults to the system resolver (getaddrinfo).
  explicit HostResolver(std::shared_ptr<MainThreadQueue> queue, ResolveFunction resolve = {});
  HostResolver(const HostResolver&) = delete;
  HostResolver& operator=(const HostResolver&) = delete;

  // Starts a look-up. `done` (optional) runs once on the main thread with the
  // answer, unless the call is cancelled or destroyed first. Keep the call.
  [[nodiscard]] HostLookupCall Lookup(std::string host, Callback done = {});

  // Look-up threads still running, abandoned ones included (any thread).
  std::size_t InFlight() const { return inFlight_->load(); }

  // The system resolver: every address of `host` (IPv4 and IPv6), or the
  // resolver's error text. An empty name or one with a character a host name
  // never has fails without asking.
  static HostLookup SystemResolve(const std::string& host);

 private:
  std::shared_ptr<MainThreadQueue> queue_;
  ResolveFunction resolve_;
  std::shared_ptr<std::atomic<std::size_t>> inFlight_ = std::make_shared<std::atomic<std::size_t>>(0);
};

}  // namespace engine::services
