#pragma once
// A headless app with the launch's service objects built by code as the
// scene builds them (the bridge with its AnalyticsManager and AdjustManager,
// the remote-configuration object, the cross-promotion manager), a private
// data folder, recording analytics and attribution, and a remote
// configuration of the test's choosing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/PrefStore.h"
#include "engine/services/LocalDevice.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/Services.h"
#include "game/ads/BridgeController.h"
#include "game/analytics/AdjustManager.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/RemoteConfig.h"
#include "game/crosspromo/CrossPromotionManager.h"

namespace analytics_test {

using Corvane::Bridge::BridgeController;
using Corvane::CrossPromotion::CrossPromotionManager;
namespace services = engine::services;

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    savedRoots_ = engine::paths::ContentRoots();
    savedData_ = engine::paths::DataDir();
    dir_ = std::filesystem::temp_directory_path() /
           ("tw-services-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = dir_.string();
    app_ = std::make_unique<engine::App>(o);
  }
  void TearDown() override {
    app_.reset();
    installed_.reset();
    engine::InstallPrefs(nullptr);
    engine::Log::CloseFile();
    engine::paths::SetContentRoots(savedRoots_);
    engine::paths::SetDataDir(savedData_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  engine::World& World() { return app_->world(); }
  const std::shared_ptr<engine::MainThreadQueue>& Queue() { return World().MainQueue(); }

  // Installs the recording services plus `remote` (may be null) and `http`.
  void InstallServices(std::shared_ptr<services::RemoteConfigService> remote,
                       std::shared_ptr<engine::net::HttpClient> http = nullptr) {
    services::ServiceSet set;
    set.analytics = analytics;
    set.attribution = attribution;
    set.device = device;
    set.remoteConfig = std::move(remote);
    set.http = std::move(http);
    installed_.reset();  // first, or it would put back the set it replaced over the new one
    installed_ = std::make_unique<services::ScopedServices>(std::move(set));
  }

  // The objects of a launch, in scene order (the bridge first).
  void BuildServiceObjects() {
    engine::GameObject* root = World().CreateObject("BridgeController");
    engine::GameObject* manager = World().CreateObject("AnalyticsManager", root);
    analyticsManager = manager->AddComponent<AnalyticsManager>();
    adjust = World().CreateObject("AdjustManager", root)->AddComponent<AdjustManager>();
    bridge = root->AddComponent<BridgeController>();
    bridge->analytics = analyticsManager;
    remote = World().CreateObject("RemoteConfig")->AddComponent<RemoteConfig>();
    cross = World().CreateObject("CrossPromotionManager")->AddComponent<CrossPromotionManager>();
  }

  void Frame() { app_->Step(1.f / 60.f); }
  // Plays frames until `done` holds or `timeout` of real time passes; the
  // longest frame is kept in `longestFrame`.
  bool FramesUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(8)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      auto start = std::chrono::steady_clock::now();
      Frame();
      longestFrame = std::max(longestFrame, std::chrono::steady_clock::now() - start);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::shared_ptr<services::RecordingAnalytics> analytics = std::make_shared<services::RecordingAnalytics>();
  std::shared_ptr<services::RecordingAttribution> attribution =
      std::make_shared<services::RecordingAttribution>();
  std::shared_ptr<services::RecordingDevice> device = std::make_shared<services::RecordingDevice>();

  BridgeController* bridge = nullptr;
  AnalyticsManager* analyticsManager = nullptr;
  AdjustManager* adjust = nullptr;
  RemoteConfig* remote = nullptr;
  CrossPromotionManager* cross = nullptr;
  std::chrono::steady_clock::duration longestFrame{};

  std::unique_ptr<engine::App> app_;
  std::filesystem::path dir_;

 private:
  std::unique_ptr<services::ScopedServices> installed_;
  std::vector<std::string> savedRoots_;
  std::string savedData_;
};

}  // namespace analytics_test
