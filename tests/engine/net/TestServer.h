#pragma once
// A local HTTP server for tests (cpp-httplib on 127.0.0.1, any free port), a
// self-signed certificate for an HTTPS one, and a loop that runs a
// main-thread queue until something holds.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/MainThreadQueue.h"

namespace net_test {

class TestServer {
 public:
  // Plain HTTP.
  TestServer() : server_(std::make_unique<httplib::Server>()) { Bind(); }
  // HTTPS with the given certificate and key files.
  TestServer(const std::string& certFile, const std::string& keyFile)
      : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())) {
    Bind();
  }
  ~TestServer() { Stop(); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  httplib::Server& Http() { return *server_; }
  // Registers handlers before Start.
  // Returns once the server accepts: a stop() that came before its loop ran
  // would be lost, and the join in Stop() would wait forever.
  void Start() {
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    stopping = true;
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }
  int Port() const { return port_; }
  std::string Url(const std::string& path, bool https = false) const {
    return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  bool Ok() const { return port_ > 0; }

  // Slow handlers sleep in small steps and give up when the server stops.
  void SleepUnlessStopping(std::chrono::milliseconds total) const {
    auto end = std::chrono::steady_clock::now() + total;
    while (!stopping && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  std::atomic<bool> stopping{false};

 private:
  void Bind() {
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
  }
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;
};

// Runs the queue (as frames would) until `done` holds or `timeout` passes;
// returns whether it held.
inline bool PumpUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    queue.RunPending();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Writes a self-signed certificate for the address 127.0.0.1 only (and its key)
// as PEM files; false when OpenSSL refused.
bool WriteSelfSignedCertificate(const std::string& certFile, const std::string& keyFile);

}  // namespace net_test
