/*
 * Runs HTTP GETs on one worker thread and hands the outcomes back to the main thread. Get() wraps
 * the request in a Transfer, queues it under the mutex and wakes the worker. The worker configures
 * a curl handle per Transfer, drives them together, and Finish() turns the result into an
 * HttpResponse and posts it to the main queue. That posted step sets `done` and runs the callback,
 * unless the call was cancelled or the client is gone. HttpCall and Transfer share one HttpState,
 * whose atomic `cancelled` flag lets the main thread stop a transfer.
 */
#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

namespace engine::net {

namespace detail {

// Shared by the call (main thread), the worker's transfer and the delivery
// posted to the main queue. Only `cancelled` is touched off the main thread.
struct HttpState {
  std::atomic<bool> cancelled{false};
  std::weak_ptr<HttpClient::Impl> client;  // to wake the worker on cancel
  bool done = false;                       // main thread
  HttpResponse response;                   // main thread, once done
  HttpClient::Callback callback;           // main thread
};

}  // namespace detail

namespace {

// Headers beyond this many bytes in one response fail as TooLarge.
constexpr std::size_t kMaxHeaderBytes = 256 * 1024;

// libcurl and the two dozen libraries under it are opened when the first
// request is sent (on the worker), not when the process starts: most runs
// of the game (simulations, balance workers, tests) never send one.
struct CurlApi {
  bool loaded = false;
  std::string error;
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
  CURLMcode (*multi_wakeup)(CURLM*);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// Opened once per process, on first use (any thread); never closed.
const CurlApi& Curl() {
  // A static local is initialised once even when threads race here. A failed load is remembered
  // too: `error` stays set and later calls don't try again.
  static const CurlApi api = [] {
    CurlApi a{};
    SharedLibrary lib("libcurl.so.4", "the HTTP library");
    lib.Bind(a.global_init, "curl_global_init");
    lib.Bind(a.easy_init, "curl_easy_init");
    lib.Bind(a.easy_cleanup, "curl_easy_cleanup");
    lib.Bind(a.easy_setopt, "curl_easy_setopt");
    lib.Bind(a.easy_getinfo, "curl_easy_getinfo");
    lib.Bind(a.easy_strerror, "curl_easy_strerror");
    lib.Bind(a.multi_init, "curl_multi_init");
    lib.Bind(a.multi_cleanup, "curl_multi_cleanup");
    lib.Bind(a.multi_add_handle, "curl_multi_add_handle");
    lib.Bind(a.multi_remove_handle, "curl_multi_remove_handle");
    lib.Bind(a.multi_perform, "curl_multi_perform");
    lib.Bind(a.multi_info_read, "curl_multi_info_read");
    lib.Bind(a.multi_poll, "curl_multi_poll");
    lib.Bind(a.multi_wakeup, "curl_multi_wakeup");
    lib.Bind(a.slist_append, "curl_slist_append");
    lib.Bind(a.slist_free_all, "curl_slist_free_all");
    if (!lib.Complete()) {
      a.error = lib.Error();
      return a;
    }
    a.global_init(CURL_GLOBAL_DEFAULT);
    a.loaded = true;
    return a;
  }();
  return api;
}

// The size check comes first because std::equal reads as many characters from b as a has. The cast
// keeps bytes above 127 from reaching std::tolower as negative values, which it doesn't accept.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// One transfer on the worker.
struct Transfer {
  std::shared_ptr<detail::HttpState> state;
  HttpRequest request;
  HttpResponse response;
  CURL* easy = nullptr;
  // libcurl keeps the pointer without copying the list, so it has to live as long as the transfer.
  curl_slist* headerList = nullptr;
  // Counts across the whole transfer: a new status line clears the stored headers but not this
  // total.
  std::size_t headerBytes = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (headerList) Curl().slist_free_all(headerList);
    if (easy) Curl().easy_cleanup(easy);
  }
};

// Called repeatedly with decoded bytes, so the cap is tested before each append. Reaching it
// exactly is allowed: with the default of 8388608, a body of 8388600 takes 8 more bytes, while 9
// more stop the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->response.body.size() + n > t->request.maxBodyBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->response.body.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->headerBytes += n;
  if (t->headerBytes > kMaxHeaderBytes) {
    t->tooLarge = true;
    return 0;
  }
  std::string_view line(data, n);
  // A status line starts a new response (a redirect, "100 Continue"): only
  // the headers of the last one are kept.
  if (StartsWithIgnoreCase(line, "HTTP/")) {
    t->response.headers.clear();
    return n;
  }
  // Splits at the first colon, so a value may contain more of them: "X-Time: 10:30" gives the name
  // "X-Time" and the value "10:30", with blanks and the line end trimmed off.
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return n;  // the blank end line, or junk
  t->response.headers.push_back(
      {std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
  return n;
}

// tooLarge is tested first because a callback that returns 0 makes libcurl report a write error,
// which would otherwise end up as Other.
HttpError MapError(CURLcode code, const Transfer& t, long redirects) {
  if (t.tooLarge) return HttpError::TooLarge;
  switch (code) {
    case CURLE_OK:
      return HttpError::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
      // A redirect to a scheme we refuse reads as unsupported.
      return redirects > 0 ? HttpError::Redirects : HttpError::BadRequest;
    case CURLE_URL_MALFORMAT:
      return HttpError::BadRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpError::Resolve;
    case CURLE_COULDNT_CONNECT:
      return HttpError::Connect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::Timeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return HttpError::Certificate;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpError::TooLarge;
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpError::Redirects;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_BAD_CONTENT_ENCODING:
      return HttpError::Interrupted;
    case CURLE_FILE_COULDNT_READ_FILE:
    case CURLE_READ_ERROR:
      return HttpError::File;
    default:
      return HttpError::Other;
  }
}

}  // namespace

const char* HttpErrorName(HttpError error) {
  switch (error) {
    case HttpError::None:
      return "None";
    case HttpError::BadRequest:
      return "BadRequest";
    case HttpError::Resolve:
      return "Resolve";
    case HttpError::Connect:
      return "Connect";
    case HttpError::Timeout:
      return "Timeout";
    case HttpError::Certificate:
      return "Certificate";
    case HttpError::TooLarge:
      return "TooLarge";
    case HttpError::Redirects:
      return "Redirects";
    case HttpError::Interrupted:
      return "Interrupted";
    case HttpError::File:
      return "File";
    case HttpError::Other:
      return "Other";
  }
  return "?";
}

const std::string* HttpResponse::Header(std::string_view name) const {
  for (auto& h : headers)
    if (EqualsIgnoreCase(h.name, name)) return &h.value;
  return nullptr;
}

std::string HttpResponse::Describe() const {
  if (error != HttpError::None) return Cat(HttpErrorName(error), message.empty() ? "" : ": ", message);
  return Cat("HTTP ", status);
}

// ------------------------------------------------------------------ HttpCall

HttpCall::HttpCall(HttpCall&& other) noexcept : state_(std::move(other.state_)) {}

// The held call is cancelled before its state is replaced, otherwise its callback could still run
// with no owner left to stop it. Without the self check, a self-assignment would cancel the call.
HttpCall& HttpCall::operator=(HttpCall&& other) noexcept {
  if (this != &other) {
    Cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

HttpCall::~HttpCall() { Cancel(); }

bool HttpCall::Active() const { return state_ && !state_->done && !state_->cancelled.load(); }

bool HttpCall::Done() const { return state_ && state_->done; }

// Check Done() first: the shared empty response has error None and status 0, which Ok() accepts.
const HttpResponse& HttpCall::Response() const {
  static const HttpResponse kEmpty;
  return Done() ? state_->response : kEmpty;
}

// ---------------------------------------------------------------- the worker

struct HttpClient::Impl {
  std::shared_ptr<MainThreadQueue> queue;
  HttpClientOptions options;
  // Read and written on the main thread only; deliveries check it so that
  // nothing calls back after the client is gone.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  // Made by the worker once the library is open; read by Wake() on any thread.
  std::atomic<CURLM*> multi{nullptr};
  std::thread worker;  // started by the first request (main thread)
  mutable std::mutex mutex;
  std::condition_variable wakeup;                   // without the library, the worker waits here
  std::vector<std::unique_ptr<Transfer>> incoming;  // guarded by mutex
  bool stopping = false;                            // guarded by mutex
  std::atomic<std::size_t> inFlight{0};

  void Wake() {
    {
      std::lock_guard lock(mutex);  // pairs with the wait, so no wake-up is lost
    }
    wakeup.notify_all();
    // `multi` is null until the library is open, and that keeps this call from loading it on the
    // main thread. A wake-up sent while the worker is busy isn't lost: it makes the next
    // multi_poll return at once.
    if (CURLM* m = multi.load()) Curl().multi_wakeup(m);
  }
  void Run();
  // Without the library every request fails, with the reason.
  void RunWithoutLibrary(const std::string& why);
  bool Configure(Transfer& t);
  void Finish(std::unique_ptr<Transfer> t, CURLcode code);
};

// Returns false before anything is sent when a header is malformed or no handle can be made; the
// caller then reports BadRequest. On success the handle holds pointers to t itself, so t must not
// move in memory; the worker keeps it behind a unique_ptr.
bool HttpClient::Impl::Configure(Transfer& t) {
  for (auto& h : t.request.headers) {
    // A line break would let one entry become several header lines, and a colon in the name would
    // move the point where name and value are split.
    if (h.name.empty() || HasLineBreak(h.name) || HasLineBreak(h.value) ||
        h.name.find(':') != std::string::npos) {
      return false;
    }
  }
  t.easy = Curl().easy_init();
  if (!t.easy) return false;
  CURL* e = t.easy;
  const bool https = StartsWithIgnoreCase(t.request.url, "https://");
  // easy_setopt copies string options, so the c_str() pointers need to last only for the call. It
  // is variadic and called through a plain function pointer: numeric arguments must have the exact
  // type libcurl reads, hence 1L and the casts.
  Curl().easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
  Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, t.request.allowFile ? "http,https,file" : "http,https");
  // Once on https, stay there; never redirect into a file.
  Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
  Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, t.request.maxRedirects > 0 ? 1L : 0L);
  // libcurl takes -1 as no limit, so negative values are raised to 0.
  Curl().easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, t.request.maxRedirects)));
  Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) Curl().easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
  Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
  // A transfer still resolving its host name when the client goes (the game
  // quits while offline) must not hold the quit until the look-up times out.
  Curl().easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
  // At least 1 ms, because 0 would mean no total limit to libcurl, and its built-in default for
  // the connect phase.
  Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, t.request.timeout.count())));
  Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, t.request.connectTimeout.count())));
  Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.request.maxBodyBytes));
  Curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
  Curl().easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str());
  Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  Curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
  Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
  Curl().easy_setopt(e, CURLOPT_HEADERDATA, &t);
  Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  Curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
  for (auto& h : t.request.headers)
    t.headerList = Curl().slist_append(t.headerList, (h.name + ": " + h.value).c_str());
  if (t.headerList) Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
  return true;
}

// Takes over a transfer that has ended or never started. Its handle must already be off the multi,
// since ~Transfer cleans it up when this returns. Without a handle, the caller has filled in the
// error and `code` is ignored.
void HttpClient::Impl::Finish(std::unique_ptr<Transfer> t, CURLcode code) {
  HttpResponse& r = t->response;
  if (t->easy) {
    long status = 0, redirects = 0;
    char* url = nullptr;
    Curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    Curl().easy_getinfo(t->easy, CURLINFO_REDIRECT_COUNT, &redirects);
    Curl().easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &url);
    // Set for failures as well: a 200 whose body passes the cap ends with status 200 and error
    // TooLarge.
    r.status = static_cast<int>(status);
    r.url = url ? url : t->request.url;
    r.error = MapError(code, *t, redirects);
    if (r.error != HttpError::None) {
      r.message = t->errorBuffer[0] ? t->errorBuffer : Curl().easy_strerror(code);
      if (r.error == HttpError::TooLarge)
        r.message = Cat("more than ", t->request.maxBodyBytes, " bytes (or headers over the cap)");
    }
  }
  if (r.error != HttpError::None) r.body.clear();
  // The main thread decides whether anyone still wants it.
  queue->Post([state = std::move(t->state), alive = alive, response = std::move(r)]() mutable {
    // Runs on the main thread, as do Cancel() and the client's destructor, so none of these can
    // change between the check and the callback.
    if (!*alive || state->cancelled.load() || state->done) return;
    // Set before the callback runs, so Response() works inside it and a Cancel() from there does
    // nothing.
    state->done = true;
    state->response = std::move(response);
    // Moved out so that what it captured is released once it has run. The lambda's own `state`
    // keeps the response alive even if the callback destroys its HttpCall.
    HttpClient::Callback callback = std::move(state->callback);
    if (callback) callback(state->response);
  });
}

// Replaces the main loop when the library can't be opened. It sleeps on the condition variable,
// since there is no multi to poll, and still delivers through Finish(), so callers get a normal
// failed response.
void HttpClient::Impl::RunWithoutLibrary(const std::string& why) {
  Log::Error(Cat("HttpClient: ", why, "; every request fails"));
  std::vector<std::unique_ptr<Transfer>> fresh;
  while (true) {
    {
      std::unique_lock lock(mutex);
      wakeup.wait(lock, [&] { return stopping || !incoming.empty(); });
      if (stopping) break;
      fresh.swap(incoming);
    }
    for (auto& t : fresh) {
      if (!t->state->cancelled.load()) {
        t->response.error = HttpError::Other;
        t->response.message = why;
        t->response.url = t->request.url;
        Finish(std::move(t), CURLE_OK);
      }
      --inFlight;
    }
    fresh.clear();
  }
  std::lock_guard lock(mutex);
  incoming.clear();
  inFlight = 0;
}

void HttpClient::Impl::Run() {
  const CurlApi& api = Curl();
  if (!api.loaded) {
    RunWithoutLibrary(api.error);
    return;
  }
  // Published only after the library is loaded. A request queued before this store is picked up by
  // the first swap below, so a Wake() that saw null loses nothing.
  multi = api.multi_init();
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
  std::vector<std::unique_ptr<Transfer>> fresh;
  while (true) {
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      fresh.swap(incoming);
    }
    for (auto& t : fresh) {
      if (t->state->cancelled.load()) {
        --inFlight;
        continue;
      }
      if (!Configure(*t)) {
        t->response.error = HttpError::BadRequest;
        t->response.message = "bad request: a header with a line break or a colon in its name";
        t->response.url = t->request.url;
        Finish(std::move(t), CURLE_OK);
        --inFlight;
        continue;
      }
      CURL* easy = t->easy;
      Curl().multi_add_handle(multi, easy);
      active.emplace(easy, std::move(t));
    }
    fresh.clear();
    // Cancelled transfers are dropped without a word.
    for (auto it = active.begin(); it != active.end();) {
      if (it->second->state->cancelled.load()) {
        // Removal has to come before the erase, which destroys the Transfer and cleans up its
        // handle.
        Curl().multi_remove_handle(multi, it->first);
        it = active.erase(it);
        --inFlight;
      } else {
        ++it;
      }
    }
    int running = 0;
    Curl().multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = Curl().multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // Both fields are copied now because msg is no longer valid after multi_remove_handle.
      CURL* easy = msg->easy_handle;
      const CURLcode code = msg->data.result;
      Curl().multi_remove_handle(multi, easy);
      auto it = active.find(easy);
      if (it == active.end()) continue;
      std::unique_ptr<Transfer> t = std::move(it->second);
      active.erase(it);
      Finish(std::move(t), code);
      --inFlight;
    }
    // Sleeps until a socket is ready, a timer of libcurl is due, or Wake().
    Curl().multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  for (auto& [easy, t] : active) Curl().multi_remove_handle(multi, easy);
  active.clear();
  std::lock_guard lock(mutex);
  // Requests left in the queue are dropped without a delivery, so the count is reset instead of
  // stepped down.
  incoming.clear();
  inFlight = 0;
}

// ---------------------------------------------------------------- HttpClient

HttpClient::HttpClient(std::shared_ptr<MainThreadQueue> queue, HttpClientOptions options)
    : impl_(std::make_shared<Impl>()) {
  impl_->queue = std::move(queue);
  impl_->options = std::move(options);
}

// Order matters: `alive` goes false first so deliveries already queued do nothing, then the stop
// flag is set and the worker woken and joined, and only then is the multi cleaned up, when nothing
// uses it any more. The lock is released before Wake(), which takes the same mutex.
HttpClient::~HttpClient() {
  *impl_->alive = false;
  if (!impl_->worker.joinable()) return;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->Wake();
  impl_->worker.join();
  if (CURLM* m = impl_->multi.exchange(nullptr)) Curl().multi_cleanup(m);
}

HttpCall HttpClient::Get(HttpRequest request, Callback done) {
  auto state = std::make_shared<detail::HttpState>();
  state->client = impl_;
  state->callback = std::move(done);
  auto t = std::make_unique<Transfer>();
  t->state = state;
  t->request = std::move(request);
  // Raised before the request is queued; otherwise the worker could lower it first and the
  // unsigned count would wrap.
  ++impl_->inFlight;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->incoming.push_back(std::move(t));
  }
  // The raw pointer is enough because ~HttpClient joins the thread before it lets go of the Impl.
  if (!impl_->worker.joinable()) impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
  impl_->Wake();
  return HttpCall(std::move(state));
}

// A cancelled request still counts until the worker notices the flag and drops it.
std::size_t HttpClient::InFlight() const { return impl_->inFlight.load(); }

// After delivery this does nothing, and the response stays readable. Before it, the exchange lets
// only the first cancel through; a posted delivery sees the flag and drops its result, while a
// running transfer is removed at the worker's next turn.
void HttpCall::Cancel() {
  if (!state_) return;
  if (!state_->done && !state_->cancelled.exchange(true)) {
    state_->callback = nullptr;  // release what it captured now
    if (auto client = state_->client.lock()) client->Wake();
  }
}

}  // namespace engine::net
