/*
 * Resolves host names on detached threads and hands each answer to the main-thread queue. Lookup
 * creates one shared state, held by the returned call and by the delivery closure, so either side
 * may go away first. Cancelling marks that state, and the delivery checks the mark before it
 * stores the result and runs the callback. SystemResolve is the blocking worker used when no other
 * resolver function is given.
 */
#include "engine/services/HostResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <exception>
#include <thread>

namespace engine::services {

namespace detail {

// Shared by the call (main thread), the look-up thread and the delivery
// posted to the main queue. Only `cancelled` is touched off the main thread.
struct HostLookupState {
  std::atomic<bool> cancelled{false};
  bool done = false;                // main thread
  HostLookup result;                // main thread, once done
  HostResolver::Callback callback;  // main thread
};

}  // namespace detail

namespace {

bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == ':';
}

}  // namespace

// ------------------------------------------------------------ HostLookupCall

HostLookupCall::HostLookupCall(HostLookupCall&& other) noexcept : state_(std::move(other.state_)) {}

// The old look-up is cancelled first because its delivery closure keeps its state alive and would
// still run the callback. Without the self check, a self-assignment would cancel its own look-up.
HostLookupCall& HostLookupCall::operator=(HostLookupCall&& other) noexcept {
  if (this != &other) {
    Cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

HostLookupCall::~HostLookupCall() { Cancel(); }

// Dropping the callback here, on the main thread, frees what it captured without waiting for the
// look-up to end. After delivery this does nothing, so the result stays readable.
void HostLookupCall::Cancel() {
  if (state_ && !state_->done && !state_->cancelled.exchange(true)) state_->callback = nullptr;
}

bool HostLookupCall::Active() const { return state_ && !state_->done && !state_->cancelled.load(); }

bool HostLookupCall::Done() const { return state_ && state_->done; }

// The reference to a delivered result lives only as long as the shared state, so copy it if it
// must outlast the call.
const HostLookup& HostLookupCall::Result() const {
  static const HostLookup kEmpty;
  return Done() ? state_->result : kEmpty;
}

HostLookupCall HostLookupCall::Answered(HostLookup result) {
  auto state = std::make_shared<detail::HostLookupState>();
  state->done = true;
  state->result = std::move(result);
  return HostLookupCall(std::move(state));
}

// -------------------------------------------------------------- HostResolver

HostResolver::HostResolver(std::shared_ptr<MainThreadQueue> queue, ResolveFunction resolve)
    : queue_(std::move(queue)), resolve_(resolve ? std::move(resolve) : ResolveFunction(&SystemResolve)) {}

HostLookupCall HostResolver::Lookup(std::string host, Callback done) {
  auto state = std::make_shared<detail::HostLookupState>();
  state->callback = std::move(done);
  HostLookupCall call(state);
  // Works in two stages: the outer function packs a result on whichever thread has it, and the
  // inner one, run by the queue, touches the main-thread fields.
  auto deliver = [state](HostLookup result) {
    return [state, result = std::move(result)]() mutable {
      if (state->cancelled.load() || state->done) return;
      state->done = true;
      state->result = std::move(result);
      // Moved to a local first, so the state no longer holds the callback's captures once it has
      // run.
      Callback callback = std::move(state->callback);
      if (callback) callback(state->result);
    };
  };
  // Here the call comes back already done and failed, and the callback is released without
  // running.
  if (!queue_) {
    state->done = true;
    state->result.error = "no main-thread queue to answer on";
    state->callback = nullptr;
    return call;
  }
  // fetch_add returns the count before the increment: with 7 running this becomes the eighth, with
  // 8 running it is refused and its slot given back.
  if (inFlight_->fetch_add(1) >= kMaxInFlight) {
    inFlight_->fetch_sub(1);
    queue_->Post(deliver({false, "busy: too many host-name look-ups still running", {}}));
    return call;
  }
  // Detached: a resolver that hangs must not hold up the game, not even
  // when it quits. The thread owns everything it touches.
  try {
    std::thread([queue = queue_, resolve = resolve_, inFlight = inFlight_, host = std::move(host),
                 deliver = std::move(deliver)]() mutable {
      HostLookup result;
      try {
        result = resolve(host);
      } catch (const std::exception& e) {
        result = {false, e.what(), {}};
      } catch (...) {
        result = {false, "the resolver failed", {}};
      }
      if (!result.ok && result.error.empty()) result.error = "not found";
      // Posted before the slot is released, so a look-up no longer counted in flight has already
      // handed over its answer.
      queue->Post(deliver(std::move(result)));
      inFlight->fetch_sub(1);
    }).detach();
  } catch (const std::exception& e) {
    inFlight_->fetch_sub(1);
    queue_->Post(deliver({false, std::string("cannot start a look-up thread: ") + e.what(), {}}));
  }
  return call;
}

HostLookup HostResolver::SystemResolve(const std::string& host) {
  HostLookup result;
  if (host.empty() || host.size() > 253) {
    result.error = host.empty() ? "empty host name" : "host name too long";
    return result;
  }
  // The colon lets numeric IPv6 addresses through, while a slash or a space is refused, so a whole
  // URL fails here.
  for (char c : host) {
    if (!IsHostCharacter(c)) {
      result.error = "not a host name: '" + host + "'";
      return result;
    }
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int code = getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (code != 0) {
    result.error = gai_strerror(code);
    return result;
  }
  for (addrinfo* a = list; a; a = a->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* where = nullptr;
    if (a->ai_family == AF_INET) where = &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr;
    if (a->ai_family == AF_INET6) where = &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr;
    if (where && inet_ntop(a->ai_family, where, text, sizeof text)) result.addresses.push_back(text);
  }
  freeaddrinfo(list);
  // A successful query can still leave no usable address, which counts as a failure.
  result.ok = !result.addresses.empty();
  if (!result.ok) result.error = "no address";
  return result;
}

}  // namespace engine::services
