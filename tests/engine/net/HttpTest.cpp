// The HTTP GET against local servers: what comes back, every failure the
// game must survive, and the rules of delivery (main thread, once, never
// after a cancel, never after the owner is gone).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"
#include "tests/engine/net/TestServer.h"

namespace {

using namespace std::chrono_literals;
using engine::MainThreadQueue;
using engine::net::HttpCall;
using engine::net::HttpClient;
using engine::net::HttpClientOptions;
using engine::net::HttpError;
using engine::net::HttpRequest;
using engine::net::HttpResponse;
using net_test::PumpUntil;
using net_test::TestServer;

// Uses one limit for both the whole request and its connect phase, so a test that passes 300ms is
// bounded by it even if connecting is what stalls. Fields left alone here, such as maxBodyBytes
// and maxRedirects, keep their defaults until a test changes them.
HttpRequest Req(std::string url, std::chrono::milliseconds timeout = 3000ms) {
  HttpRequest r;
  r.url = std::move(url);
  r.timeout = timeout;
  r.connectTimeout = timeout;
  return r;
}

// Serves the plain HTTP tests from one local server. Responses wait in queue_ until the test
// thread runs it, so a test decides when delivery happens. The member order matters: client_ is
// built from queue_, and on teardown it goes first, while the queue and the server still exist.
class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.Http();
    s.Get("/text", [](const httplib::Request& q, httplib::Response& r) {
      // Sends the request header back in the response, which lets a test see what really arrived
      // at the server.
      r.set_header("X-Echo", q.get_header_value("X-Test"));
      r.set_content("hello", "text/plain");
    });
    s.Get("/bytes", [](const httplib::Request&, httplib::Response& r) {
      // The length 5 is passed because the body starts with a zero byte and has another inside; a
      // string built from the bare literal would be empty.
      r.set_content(std::string("\0\x01\xff\0z", 5), "application/octet-stream");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("nope", "text/plain");
    });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
      // Three seconds is longer than the limits the tests put on giving up (300ms timeout, 1500ms
      // shutdown, 2s cancel), so finishing within those limits can't be the server having
      // answered.
      server_.SleepUnlessStopping(3000ms);
      r.set_content("late", "text/plain");
    });
    // 100 MB, streamed in pieces so the server never holds it.
    s.Get("/huge", [](const httplib::Request&, httplib::Response& r) {
      // 100u << 20 is 104857600 bytes, declared up front as the content length. The library then
      // calls the provider repeatedly with the current offset and the bytes still to send.
      r.set_content_provider(100u << 20, "application/json",
                             [](size_t offset, size_t length, httplib::DataSink& sink) {
                               static const std::string piece(64 * 1024, ' ');
                               // Taking the smaller of the two sizes keeps the last piece from
                               // running past the declared length. Full pieces are 65536 bytes, so
                               // the whole body takes 1600 of them.
                               sink.write(piece.data(), std::min(length, piece.size()));
                               (void)offset;
                               // Returning true lets the transfer go on; false would abort it.
                               return true;
                             });
    });
    // The first hop gives an absolute address and the second a bare path, so following the chain
    // to /text covers both forms of Location.
    s.Get("/hop1",
          [this](const httplib::Request&, httplib::Response& r) { r.set_redirect(server_.Url("/hop2")); });
    s.Get("/hop2", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/text"); });
    // Redirects to itself, so only the client's own redirect limit can end it.
    s.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
    s.Get("/to-file",
          [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
    server_.Start();
    // A fatal failure in SetUp skips the test body, so no test runs against a server that did not
    // start.
    ASSERT_TRUE(server_.Ok());
  }

  // Runs the queue until the call is delivered.
  bool Deliver(const HttpCall& call, std::chrono::milliseconds timeout = 5000ms) {
    // Done() turns true only while this thread runs the queue, so waiting without pumping would
    // never finish. The result is false on timeout, and callers assert on it before reading
    // Response().
    return PumpUntil(
        *queue_, [&] { return call.Done(); }, timeout);
  }

  // Declared first and so destroyed last, after the client that talks to it.
  TestServer server_;
  std::shared_ptr<MainThreadQueue> queue_ = std::make_shared<MainThreadQueue>();
  HttpClient client_{queue_};
};

TEST_F(HttpTest, ReturnsStatusHeadersAndBodyAsTextOrBytes) {
  struct Case {
    const char* path;
    int status;
    bool ok;
    std::string body;
  };
  // The 404 row separates two ideas: error stays None because an answer came back, while Ok() is
  // false because of the status.
  const Case cases[] = {
      {"/text", 200, true, "hello"},
      {"/bytes", 200, true, std::string("\0\x01\xff\0z", 5)},
      {"/missing", 404, false, "nope"},  // an answer, not a transport failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HttpRequest r = Req(server_.Url(c.path));
    r.headers.push_back({"X-Test", "sent"});
    HttpCall call = client_.Get(r);
    ASSERT_TRUE(Deliver(call));
    const HttpResponse& resp = call.Response();
    EXPECT_EQ(resp.error, HttpError::None) << resp.Describe();
    EXPECT_EQ(resp.status, c.status);
    EXPECT_EQ(resp.Ok(), c.ok);
    EXPECT_EQ(resp.body, c.body);
    // Compares sizes as well, so a body cut at its first zero byte would show up in the /bytes
    // row.
    EXPECT_EQ(resp.Bytes().size(), c.body.size());
    ASSERT_NE(resp.Header("content-type"), nullptr) << "header names ignore case";
    EXPECT_NE(resp.Header("Content-Type")->find('/'), std::string::npos);
  }
  // The lambda is called on the spot; it only builds a request with one extra header in a single
  // expression.
  HttpCall echo = client_.Get([&] {
    HttpRequest r = Req(server_.Url("/text"));
    r.headers.push_back({"X-Test", "sent"});
    return r;
  }());
  ASSERT_TRUE(Deliver(echo));
  ASSERT_NE(echo.Response().Header("x-echo"), nullptr);
  EXPECT_EQ(*echo.Response().Header("x-echo"), "sent") << "request headers reach the server";
}

TEST_F(HttpTest, CallbackRunsOnceOnTheThreadThatRunsTheQueue) {
  int calls = 0;
  std::thread::id where;
  HttpCall call = client_.Get(Req(server_.Url("/text")), [&](const HttpResponse& r) {
    ++calls;
    where = std::this_thread::get_id();
    EXPECT_EQ(r.body, "hello");
  });
  // Without anyone running the queue, nothing is delivered.
  auto end = std::chrono::steady_clock::now() + 3s;
  while (client_.InFlight() > 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  // InFlight() has dropped to zero, so the transfer is over, yet the response is still one pending
  // queue entry: no callback has run and the call is not done.
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(call.Done());
  EXPECT_EQ(queue_->Pending(), 1u);
  queue_->RunPending();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_TRUE(call.Done());
  EXPECT_FALSE(call.Active());
  // A second run finds nothing left for this call, which shows that delivery takes the entry out
  // of the queue.
  queue_->RunPending();
  EXPECT_EQ(calls, 1);
}

TEST_F(HttpTest, FailuresAreReportedNotThrownAndNeverHang) {
  // A port with nobody listening: bind one, then close it.
  int closedPort = 0;
  {
    // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname
    // reads it back. Closing the socket then leaves a port that refuses connections.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    closedPort = ntohs(addr.sin_port);
    close(probe);
  }
  struct Case {
    const char* name;
    HttpRequest request;
    HttpError expected;
    // None here means that no second outcome is accepted; the check in the loop depends on that
    // meaning.
    HttpError alsoFine = HttpError::None;  // where the machine decides
  };
  HttpRequest huge = Req(server_.Url("/huge"));
  // A limit of 1 MiB against a 100 MiB body, so the transfer has to be given up early.
  huge.maxBodyBytes = 1u << 20;
  HttpRequest tooManyHops = Req(server_.Url("/loop"));
  tooManyHops.maxRedirects = 3;
  HttpRequest injected = Req(server_.Url("/text"));
  // A line break inside a value would let the rest be read as a header of its own, so the request
  // is expected to be refused as BadRequest.
  injected.headers.push_back({"X-Bad", "a\r\nHost: elsewhere"});
  HttpRequest fileWhenNotAllowed = Req("file:///etc/hostname");
  const Case cases[] = {
      {"no server", Req("http://127.0.0.1:" + std::to_string(closedPort) + "/"), HttpError::Connect},
      {"server never answers in time", Req(server_.Url("/slow"), 300ms), HttpError::Timeout},
      {"100 MB body", huge, HttpError::TooLarge},
      {"redirect loop", tooManyHops, HttpError::Redirects},
      {"redirect to a file", Req(server_.Url("/to-file")), HttpError::Redirects},
      {"not an address", Req("no scheme at all"), HttpError::BadRequest},
      {"a scheme we do not speak", Req("ftp://127.0.0.1/x"), HttpError::BadRequest},
      {"file without permission", fileWhenNotAllowed, HttpError::BadRequest},
      {"header with a line break", injected, HttpError::BadRequest},
      // A machine whose name server cannot be reached times out instead.
      {"unknown host", Req("http://no-such-host.invalid/", 1500ms), HttpError::Resolve, HttpError::Timeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    HttpCall call = client_.Get(c.request);
    // Eight seconds is well above the longest request timeout used here, 3 seconds, so running out
    // of time means the call hung.
    ASSERT_TRUE(Deliver(call, 8s));
    const HttpResponse& r = call.Response();
    // Skips the check only when the accepted alternative occurred. For the unknown host, Timeout
    // passes and anything else must equal Resolve. Without the second half, a request that wrongly
    // succeeded with error None would match the default alsoFine and go unchecked.
    if (r.error != c.alsoFine || c.alsoFine == HttpError::None) {
      EXPECT_EQ(r.error, c.expected) << r.Describe();
    }
    EXPECT_FALSE(r.Ok());
    EXPECT_TRUE(r.body.empty());
    EXPECT_FALSE(r.Describe().empty());
    // Both cases must end by the client's own decision, before the 3 seconds that /slow takes to
    // answer and that the /huge request has as its timeout.
    if (c.expected == HttpError::Timeout || c.expected == HttpError::TooLarge) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms) << "gave up late";
    }
  }
}

// A server that promises 1000 bytes, sends five and hangs up.
TEST_F(HttpTest, ConnectionClosedMidBodyIsInterrupted) {
  // Raw sockets are used because the reply has to break its own Content-Length. Port 0 again lets
  // the kernel choose.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  // The accept blocks, so it needs its own thread; this thread must stay free to run the queue.
  std::thread peer([listener] {
    int c = accept(listener, nullptr, nullptr);
    if (c < 0) return;
    char buffer[2048];
    // The request is read before replying because closing a socket with unread input can reset the
    // connection, and the client might then lose the reply.
    [[maybe_unused]] auto got = read(c, buffer, sizeof buffer);
    const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nshort";
    // The minus one leaves out the literal's terminating zero.
    [[maybe_unused]] auto sent = write(c, reply, sizeof reply - 1);
    close(c);
  });
  HttpCall call = client_.Get(Req("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/"));
  ASSERT_TRUE(Deliver(call));
  // The thread is joined before the listener is closed, since it uses that descriptor.
  peer.join();
  close(listener);
  EXPECT_EQ(call.Response().error, HttpError::Interrupted) << call.Response().Describe();
  // The five bytes that did arrive are not handed out as a partial body.
  EXPECT_TRUE(call.Response().body.empty());
}

TEST_F(HttpTest, RedirectsAreFollowedUpToTheLimitAndKeepTheLastHeaders) {
  HttpCall followed = client_.Get(Req(server_.Url("/hop1")));
  ASSERT_TRUE(Deliver(followed));
  EXPECT_EQ(followed.Response().status, 200);
  EXPECT_EQ(followed.Response().body, "hello");
  // The response carries the address that finally answered, not the one requested.
  EXPECT_EQ(followed.Response().url, server_.Url("/text"));
  EXPECT_EQ(followed.Response().Header("Location"), nullptr) << "headers of the redirect leaked";

  HttpRequest notFollowed = Req(server_.Url("/hop1"));
  // Zero means redirects are not followed at all: the 302 itself is returned with its Location
  // header.
  notFollowed.maxRedirects = 0;
  HttpCall raw = client_.Get(notFollowed);
  ASSERT_TRUE(Deliver(raw));
  EXPECT_EQ(raw.Response().status, 302);
  ASSERT_NE(raw.Response().Header("Location"), nullptr);

  HttpRequest oneHop = Req(server_.Url("/hop1"));
  // The one permitted hop is spent going from /hop1 to /hop2, so the next one, to /text, exceeds
  // the limit. Unlike a limit of zero, this gives an error.
  oneHop.maxRedirects = 1;
  HttpCall limited = client_.Get(oneHop);
  ASSERT_TRUE(Deliver(limited));
  EXPECT_EQ(limited.Response().error, HttpError::Redirects);
}

TEST_F(HttpTest, ACancelledOrDroppedCallNeverCallsBack) {
  int calls = 0;
  auto count = [&](const HttpResponse&) { ++calls; };
  // Cancelled after the response reached the queue, before it ran.
  HttpCall late = client_.Get(Req(server_.Url("/text")), count);
  auto end = std::chrono::steady_clock::now() + 5s;
  while (queue_->Pending() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(queue_->Pending(), 1u);
  // The response is already queued, so running the queue must notice the cancel and skip the
  // callback.
  late.Cancel();
  EXPECT_FALSE(late.Active());
  queue_->RunPending();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(late.Done());

  // The owner went away while the server was still thinking.
  {
    // The call is a local of this block, so its destructor does the cancelling. The short sleep
    // gives the request time to get under way first.
    HttpCall dropped = client_.Get(Req(server_.Url("/slow")), count);
    std::this_thread::sleep_for(20ms);
  }
  // Moving a call over another cancels the one it replaces.
  HttpCall moved = client_.Get(Req(server_.Url("/slow")), count);
  // The new request has no callback, so calls can stay at zero only if the replaced one never
  // reports.
  moved = client_.Get(Req(server_.Url("/text")));
  ASSERT_TRUE(Deliver(moved));
  // The 2 second limit is shorter than the delay of /slow, so reaching zero in time means the
  // cancelled transfers were cut short.
  EXPECT_TRUE(PumpUntil(
      *queue_, [&] { return client_.InFlight() == 0; }, 2s))
      << "cancelled transfers are still running";
  queue_->RunPending();
  EXPECT_EQ(calls, 0);
}

TEST_F(HttpTest, DestroyingTheClientStopsAtOnceAndDeliversNothing) {
  int calls = 0;
  HttpCall call;
  const auto start = std::chrono::steady_clock::now();
  {
    // The call is declared outside this block so that it outlives the client, while the shared
    // queue outlives both.
    HttpClient shortLived(queue_);
    call = shortLived.Get(Req(server_.Url("/slow")), [&](const HttpResponse&) { ++calls; });
    std::this_thread::sleep_for(20ms);
  }
  // Half of what /slow needs, so the client's destructor can't have waited for the answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  queue_->RunPending();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(call.Done());
  call.Cancel();  // harmless after the client is gone
}

TEST_F(HttpTest, ManyRequestsAtOnceEachArriveOnce) {
  // The test server's listen backlog holds six; more at once would only
  // measure the kernel's one-second retry of a dropped connect.
  constexpr int kCount = 6;
  // Sized up front because each callback writes to its own index: odd numbers fetch /text, even
  // ones /bytes. A lost or repeated delivery shows as a count other than 1.
  std::vector<int> seen(kCount, 0);
  std::vector<HttpCall> calls;
  for (int i = 0; i < kCount; ++i)
    calls.push_back(
        client_.Get(Req(server_.Url(i % 2 ? "/text" : "/bytes")), [&seen, i](const HttpResponse& r) {
          EXPECT_TRUE(r.Ok()) << r.Describe();
          ++seen[i];
        }));
  ASSERT_TRUE(PumpUntil(*queue_, [&] {
    return std::all_of(calls.begin(), calls.end(), [](const HttpCall& c) { return c.Done(); });
  }));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(seen[i], 1) << i;
}

// ------------------------------------------------------------------ HTTPS

class HttpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    dir_ = std::filesystem::temp_directory_path() / ("tw-https-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    cert_ = (dir_ / "cert.pem").string();
    key_ = (dir_ / "key.pem").string();
    // The files must exist before the server below is built from their paths.
    ASSERT_TRUE(net_test::WriteSelfSignedCertificate(cert_, key_));
    tls_ = std::make_unique<TestServer>(cert_, key_);
    tls_->Http().Get(
        "/secure", [](const httplib::Request&, httplib::Response& r) { r.set_content("tls", "text/plain"); });
    tls_->Http().Get("/down", [this](const httplib::Request&, httplib::Response& r) {
      // Url() is called when a request comes in, after both servers have started, so the handlers
      // can refer to each other whatever the order of registration.
      r.set_redirect(plain_.Url("/plain"));
    });
    plain_.Http().Get("/plain", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("plain", "text/plain");
    });
    plain_.Http().Get("/up", [this](const httplib::Request&, httplib::Response& r) {
      r.set_redirect(tls_->Url("/secure", true));
    });
    tls_->Start();
    plain_.Start();
    ASSERT_TRUE(tls_->Ok());
  }
  // Stops the server before deleting its certificate files. The error_code form keeps a failed
  // removal from throwing out of the teardown.
  void TearDown() override {
    tls_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  HttpResponse Fetch(HttpClient& client, const std::string& url) {
    HttpCall call = client.Get(Req(url));
    // EXPECT is needed here because ASSERT returns without a value and can't be used in a function
    // that returns one.
    EXPECT_TRUE(PumpUntil(*queue_, [&] { return call.Done(); }));
    return call.Response();
  }

  std::filesystem::path dir_;
  std::string cert_, key_;
  // Held by pointer because it can only be built once SetUp has written the certificate.
  std::unique_ptr<TestServer> tls_;
  TestServer plain_;
  std::shared_ptr<MainThreadQueue> queue_ = std::make_shared<MainThreadQueue>();
};

TEST_F(HttpsTest, AnUntrustedCertificateIsRefusedAndATrustedOneWorks) {
  HttpClient systemTrust(queue_);
  HttpResponse refused = Fetch(systemTrust, tls_->Url("/secure", true));
  EXPECT_EQ(refused.error, HttpError::Certificate) << refused.Describe();
  EXPECT_TRUE(refused.body.empty());

  // The certificate is self-signed, so naming it as the authority file is enough to make it
  // verify.
  HttpClient ownAuthority(queue_, HttpClientOptions{.caFile = cert_});
  HttpResponse trusted = Fetch(ownAuthority, tls_->Url("/secure", true));
  EXPECT_TRUE(trusted.Ok()) << trusted.Describe();
  EXPECT_EQ(trusted.body, "tls");
  // The certificate names the address 127.0.0.1 only: another name for the
  // same server fails the host check.
  HttpResponse wrongName =
      Fetch(ownAuthority, "https://localhost:" + std::to_string(tls_->Port()) + "/secure");
  EXPECT_EQ(wrongName.error, HttpError::Certificate) << wrongName.Describe();
}

TEST_F(HttpsTest, RedirectsMayGoUpToHttpsButNeverDownToHttp) {
  HttpClient client(queue_, HttpClientOptions{.caFile = cert_});
  HttpResponse down = Fetch(client, tls_->Url("/down", true));
  // Refused even though the certificate is trusted here, so the drop to plain HTTP is the only
  // reason to fail.
  EXPECT_EQ(down.error, HttpError::Redirects) << down.Describe();
  EXPECT_TRUE(down.body.empty());
  HttpResponse up = Fetch(client, plain_.Url("/up"));
  EXPECT_TRUE(up.Ok()) << up.Describe();
  EXPECT_EQ(up.body, "tls");
}

// ------------------------------------------------------------ frame tasks

// Fetches in a frame task with the call as a local of the task.
class Fetcher : public engine::Component {
 public:
  HttpClient* client = nullptr;
  std::string url;
  std::string got;
  bool finished = false;
  // The call lives in the coroutine's frame. If the task ends early, destroying the frame destroys
  // the call and so cancels the request, with no cleanup code in the component.
  engine::Task Run() {
    HttpCall call = client->Get(Req(url));
    co_await engine::net::UntilDone(call);
    // Response() is read only after Done() confirms a delivery; otherwise a marker text is stored
    // that no test expects.
    got = call.Done() ? call.Response().body : "(not done)";
    finished = true;
  }
};

TEST(HttpTaskTest, ATaskAwaitsARequestAndStoppingItCancelsTheRequest) {
  TestServer server;
  server.Http().Get(
      "/text", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
  server.Http().Get("/slow", [&](const httplib::Request&, httplib::Response& r) {
    server.SleepUnlessStopping(3000ms);
    r.set_content("late", "text/plain");
  });
  server.Start();
  engine::World world;
  // Built on the world's own queue, so the world's frames deliver the responses. Declared after
  // the world, the client is destroyed before it.
  HttpClient client(world.MainQueue());
  // Drives the world until the condition holds or 5 seconds pass. The sleep leaves time for the
  // network between frames, and the final check also counts a success in the last frame.
  auto frameUntil = [&](auto pred) {
    auto end = std::chrono::steady_clock::now() + 5s;
    while (!pred() && std::chrono::steady_clock::now() < end) {
      world.Frame(1.f / 60.f);
      std::this_thread::sleep_for(1ms);
    }
    return pred();
  };

  auto* ok = world.CreateObject("ok")->AddComponent<Fetcher>();
  ok->client = &client;
  ok->url = server.Url("/text");
  ok->StartTask(ok->Run(), "fetch");
  ASSERT_TRUE(frameUntil([&] { return ok->finished; }));
  EXPECT_EQ(ok->got, "hello");

  auto* gone = world.CreateObject("gone")->AddComponent<Fetcher>();
  gone->client = &client;
  gone->url = server.Url("/slow");
  gone->StartTask(gone->Run(), "fetch");
  // After this frame the task has sent its request; the count is exactly 1 because the first fetch
  // has already finished.
  world.Frame(1.f / 60.f);
  EXPECT_EQ(client.InFlight(), 1u);
  // Destroying the object ends its task, and with it the call. The pointer gone must not be used
  // after this.
  world.Destroy(&gone->gameObject());
  EXPECT_TRUE(frameUntil([&] { return client.InFlight() == 0; })) << "the request outlived its task";
}

}  // namespace
