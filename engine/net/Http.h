#pragma once
// HTTP GET off the main thread (libcurl). One worker thread drives every
// transfer through a curl multi handle, so a dozen downloads cost one thread
// and cancelling one is a flag the worker sees at its next turn. Results come
// back through the world's main-thread queue: a callback runs on the main
// thread at the start of a frame, never on the worker.
//
// Safety that callers cannot switch off: certificates and host names are
// always verified (libcurl's defaults, set explicitly); only http and https
// are spoken (plus file when a request asks for it), a redirect never leaves
// https for http and never reaches a file; request headers with line breaks
// are refused; the body is capped; redirects are limited.
//
//   call_ = client.Get({.url = address}, [this](const net::HttpResponse& r) { Use(r); });
//
// In a frame task the call can be a local: the response stays in the call's
// shared state, not in the frame, and stopping the task cancels the request.
//
//   net::HttpCall call = client.Get({.url = address});
//   co_await net::UntilDone(call);
//   if (call.Response().Ok()) Use(call.Response().Text());
//
// Lifetimes: a callback runs at most once, and never after its HttpCall was
// cancelled or destroyed, nor after the client was destroyed. Everything but
// the worker is main-thread only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Tasks.h"

namespace engine::net {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string url;
  std::vector<HttpHeader> headers;  // extra request headers
  // The whole request, connect to last byte; a server that never answers or
  // trickles its body ends here.
  std::chrono::milliseconds timeout{15000};
  std::chrono::milliseconds connectTimeout{10000};
  // Bodies longer than this (after content decoding) fail with TooLarge.
  std::size_t maxBodyBytes = 8u << 20;
  // Redirects followed; 0 returns the 3xx response itself.
  int maxRedirects = 5;
  // Accept file:// addresses (bundled documents, tests). Redirects never
  // lead to files either way.
  bool allowFile = false;
};

enum class HttpError : std::uint8_t {
  None,
  BadRequest,   // not a URL, a scheme we don't speak, or a header with a line break
  Resolve,      // host name not found
  Connect,      // refused or unreachable
  Timeout,      // connect or total time ran out
  Certificate,  // the server's certificate or host name did not verify
  TooLarge,     // body or headers over the cap
  Redirects,    // more redirects than allowed, or one to a scheme not allowed
  Interrupted,  // the connection broke or closed mid-response
  File,         // a file:// address that cannot be read
  Other,
};
const char* HttpErrorName(HttpError error);

struct HttpResponse {
  HttpError error = HttpError::None;
  std::string message;              // libcurl's detail when error != None
  int status = 0;                   // HTTP status of the last response; 0 for files and failures
  std::vector<HttpHeader> headers;  // of the last response (after redirects), in order
  std::string body;                 // the bytes received
  std::string url;                  // the address answered, after redirects

  // No transport error and a 2xx status (or a file that was read).
  bool Ok() const { return error == HttpError::None && (status == 0 || (status >= 200 && status < 300)); }
  // The first header of that name, ignoring case; null when absent.
  const std::string* Header(std::string_view name) const;
  std::string_view Text() const { return body; }
  std::span<const std::uint8_t> Bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
  }
  // "Timeout: Operation timed out after 200 milliseconds" or "HTTP 404".
  std::string Describe() const;
};

namespace detail {
struct HttpState;
}

// One request, owned by whoever waits for it. Destroying or cancelling it
// means its callback will never run. Move-only; an empty call is never done.
class HttpCall {
 public:
  HttpCall() = default;
  HttpCall(HttpCall&& other) noexcept;
  HttpCall& operator=(HttpCall&& other) noexcept;  // cancels the call it held
  HttpCall(const HttpCall&) = delete;
  HttpCall& operator=(const HttpCall&) = delete;
  ~HttpCall();

  void Cancel();
  // Started, not yet delivered, not cancelled.
  bool Active() const;
  // The response has been delivered (on the main thread).
  bool Done() const;
  // The delivered response; an empty one while not Done.
  const HttpResponse& Response() const;

 private:
  friend class HttpClient;
  explicit HttpCall(std::shared_ptr<detail::HttpState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::HttpState> state_;
};

struct HttpClientOptions {
  // Extra trust: a PEM file of certificate authorities to use instead of the
  // system's (tests with their own authority). Verification stays on.
  std::string caFile;
  std::string userAgent = "Tumblewreck";
};

class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;

  explicit HttpClient(std::shared_ptr<MainThreadQueue> queue, HttpClientOptions options = {});
  // Stops the worker; requests not yet delivered never call back.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET. `done` (optional) runs once on the main thread with the
  // response, unless the call is cancelled or destroyed first. Keep the call.
  [[nodiscard]] HttpCall Get(HttpRequest request, Callback done = {});

  // Transfers the worker holds (tests, diagnostics; any thread).
  std::size_t InFlight() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// A frame-task wait for a call: resumes once it is done, or at once when it
// never will be (cancelled or empty); check Done() after it.
inline auto UntilDone(const HttpCall& call) {
  return Until([c = &call] { return c->Done() || !c->Active(); });
}

}  // namespace engine::net
