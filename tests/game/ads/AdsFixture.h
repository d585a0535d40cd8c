#pragma once
// A headless launch with the ad layer: the platform (input and a 1280 x 720
// software screen, or input alone), a private data folder, recording analytics, attribution
// and remote configuration, the scripted ad network and consent service, and
// the launch's objects as the scenes build them (the bridge with its
// AnalyticsManager, AdjustManager, MaxController, AdmobController and,
// optionally, CMP; the remote-configuration object, the clock and the
// connectivity checker).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/PrefStore.h"
#include "engine/render/Input.h"
#include "engine/render/Platform.h"
#include "engine/services/LocalDevice.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/RecordingRemoteConfig.h"
#include "engine/services/ScriptedAds.h"
#include "engine/services/ScriptedConsent.h"
#include "engine/services/Services.h"
#include "game/ads/AdmobController.h"
#include "game/ads/BridgeController.h"
#include "game/ads/CMP.h"
#include "game/ads/MaxController.h"
#include "game/analytics/AdjustManager.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/RemoteConfig.h"
#include "game/device/ConnectInternetManager.h"
#include "game/timeservice/MyTime.h"

namespace ads_test {

using Corvane::Bridge::BridgeController;
using Dorvu::CMP;
using PeltoMobileAds::AdmobController;
using PeltoMobileAds::MaxController;
namespace services = engine::services;
using services::AdFormat;
using Ending = services::ScriptedAds::Ending;

class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    savedRoots_ = engine::paths::ContentRoots();
    savedData_ = engine::paths::DataDir();
    dir_ = std::filesystem::temp_directory_path() /
           ("tw-ads-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = dir_.string();
    app_ = std::make_unique<engine::App>(o);
    if (WithPlatform())
      ASSERT_TRUE(engine::InstallPlatform(*app_));
    else
      app_->world().AddSystem(std::make_unique<engine::Input>());
    device = std::make_shared<services::RecordingDevice>(Queue());
    device->resolve = [](const std::string&) { return services::HostLookup{true, "", {"192.0.2.1"}}; };
    ads = std::make_shared<services::ScriptedAds>(Queue());
    consent = std::make_shared<services::ScriptedConsent>(Queue());
    remote = std::make_shared<services::RecordingRemoteConfig>(Queue());
    Install();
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

  // Installs the services of the fixture; `withAds` false leaves the ad
  // network out.
  void Install(bool withAds = true) {
    services::ServiceSet set;
    set.analytics = analytics;
    set.attribution = attribution;
    set.device = device;
    set.remoteConfig = remote;
    set.consent = consent;
    if (withAds) set.ads = ads;
    installed_.reset();
    installed_ = std::make_unique<services::ScopedServices>(std::move(set));
  }

  // Without the platform the world has input but no screen (faster frames).
  virtual bool WithPlatform() const { return true; }

  engine::World& World() { return app_->world(); }
  const std::shared_ptr<engine::MainThreadQueue>& Queue() { return World().MainQueue(); }
  double Now() { return World().time().GameTime(); }

  // The launch's objects. With `withConsent` the consent step runs too, and
  // its end asks the bridge for the scene load, as the scenes wire it.
  void Launch(bool withConsent = false) {
    engine::GameObject* root = World().CreateObject("BridgeController");
    analyticsManager = World().CreateObject("AnalyticsManager", root)->AddComponent<AnalyticsManager>();
    adjust = World().CreateObject("AdjustManager", root)->AddComponent<AdjustManager>();
    max = World().CreateObject("MaxController", root)->AddComponent<MaxController>();
    admob = World().CreateObject("AdmobController", root)->AddComponent<AdmobController>();
    if (withConsent) {
      cmp = World().CreateObject("CMP", root)->AddComponent<CMP>();
      cmp->consentCallback.push_back({engine::Ref<engine::GameObject>(root), "LoadScene"});
    }
    bridge = root->AddComponent<BridgeController>();
    bridge->analytics = analyticsManager;
    bridge->Max = max;
    bridge->Admob = admob;
    bridge->sceneLoader = [this] { ++sceneLoads; };
    remoteObject = World().CreateObject("RemoteConfig")->AddComponent<RemoteConfig>();
    // The clock settles on the device's time (no server), then the checker
    // finds the device online.
    clock = World().CreateObject("MyTime")->AddComponent<MyTime>();
    clock->isAllowGetTimeOnline = false;
    World().CreateObject("Connect Internet Manager")->AddComponent<Qeru::ConnectInternetManager>();
  }
  // The launch's objects go (a restart of the application keeps the store).
  void Quit() {
    std::vector<engine::GameObject*> roots;
    for (const auto& r : World().Roots()) roots.push_back(r.get());
    for (engine::GameObject* o : roots) World().Destroy(o);
    World().FlushDestroyed();
    clock = nullptr;
    bridge = nullptr;
    max = nullptr;
    admob = nullptr;
    cmp = nullptr;
    remoteObject = nullptr;
  }

  void Frame(float dt = 1.f / 60.f) { app_->Step(dt); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames of 1/60 s for `seconds` of real time.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
  // Plays frames until `done` holds, at most `limit` of them.
  bool FramesUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) Frame();
    return done();
  }
  // The launch is up: the services came, the network started, both
  // full-screen formats are loaded, and the capping interval is off.
  void LaunchReady(bool withConsent = false) {
    Launch(withConsent);
    ASSERT_TRUE(FramesUntil([&] {
      return bridge->isCheckFirebase && max->initialized && max->IsInterstitialAvailable() &&
             max->IsRewardVideoAvailable();
    }));
    bridge->SetTimeShowAds(0);
  }
  // Plays frames, a millisecond of wall time apart, until the connectivity
  // checker has answered once (its look-ups run on threads; frames without
  // a pause would use up its 5 s of game real time before they answer).
  bool AwaitConnectivity() {
    for (int i = 0; i < 3000; ++i) {
      auto* checker = Qeru::ConnectInternetManager::instance;
      if (checker && checker->ChecksDone() > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Frame();
    }
    return false;
  }
  engine::Input& Input() { return *engine::Input::Current(); }

  std::shared_ptr<services::RecordingAnalytics> analytics = std::make_shared<services::RecordingAnalytics>();
  std::shared_ptr<services::RecordingAttribution> attribution =
      std::make_shared<services::RecordingAttribution>();
  std::shared_ptr<services::RecordingDevice> device;
  std::shared_ptr<services::ScriptedAds> ads;
  std::shared_ptr<services::ScriptedConsent> consent;
  std::shared_ptr<services::RecordingRemoteConfig> remote;

  BridgeController* bridge = nullptr;
  MaxController* max = nullptr;
  AdmobController* admob = nullptr;
  CMP* cmp = nullptr;
  AnalyticsManager* analyticsManager = nullptr;
  AdjustManager* adjust = nullptr;
  RemoteConfig* remoteObject = nullptr;
  MyTime* clock = nullptr;
  int sceneLoads = 0;

  std::unique_ptr<engine::App> app_;
  std::filesystem::path dir_;

 private:
  std::unique_ptr<services::ScopedServices> installed_;
  std::vector<std::string> savedRoots_;
  std::string savedData_;
};

}  // namespace ads_test
