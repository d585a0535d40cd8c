#pragma once
// The menus headless: an App with input, interface and physics (no renderer,
// no audio), a private data folder, and the game scene with its panel files.
// Frames are 1/60 s of real time, so real-time waits run on this clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/PrefStore.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISystem.h"
#include "game/localization/GameLanguage.h"
#include "game/menus/MainMenuCTL.h"
#include "game/menus/MenuServices.h"
#include "game/progress/Func.h"
#include "game/run/SimulateRun.h"

namespace menus_test {

constexpr float kFrame = 1.f / 60.f;

inline std::filesystem::path FreshDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("tw-menus-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Ad answers a test controls: interstitials close at once (or are held until
// CloseAll), rewarded requests are kept until Grant.
class RecordingServices : public MenuServices {
 public:
  struct Request {
    std::string placement;
    std::function<void()> callback;
  };
  bool holdInterstitials = false;
  bool resumeFromAds = false;
  bool rewardRate = false;
  std::vector<std::string> interstitials, rewarded;
  std::vector<Request> heldInterstitials, pendingRewards;

  void ShowInterstitial(const std::string& placement, std::function<void()> onClosed) override {
    interstitials.push_back(placement);
    if (holdInterstitials)
      heldInterstitials.push_back({placement, std::move(onClosed)});
    else if (onClosed)
      onClosed();
  }
  void ShowRewarded(const std::string& placement, std::function<void()> onRewarded) override {
    rewarded.push_back(placement);
    pendingRewards.push_back({placement, std::move(onRewarded)});
  }
  bool ResumeFromAds() override { return resumeFromAds; }
  bool IsRewardRateGame() override { return rewardRate; }
  void RateGame(std::function<void()> onRated) override {
    ++rateRequests;
    if (onRated) onRated();
  }
  int rateRequests = 0;
  bool firstLoginNewDay = false;
  std::vector<std::pair<std::string, std::string>> properties;
  bool IsFirstLoginNewDay() override { return firstLoginNewDay; }
  bool showAdsPlay = false;
  bool IsShowAdsPlay() override { return showAdsPlay; }
  struct Spend {
    std::string type;
    int amount;
    std::string item;
  };
  std::vector<Spend> spends;
  void LogSpendCurrency(const std::string& type, int amount, const std::string& item) override {
    spends.push_back({type, amount, item});
  }
  std::vector<int> nativeLoads;
  void LoadNative(int id) override { nativeLoads.push_back(id); }
  void SetUserProperty(const std::string& name, const std::string& value) override {
    properties.emplace_back(name, value);
  }

  // Grants the oldest pending reward; false when none is pending.
  bool Grant() {
    if (pendingRewards.empty()) return false;
    auto r = std::move(pendingRewards.front());
    pendingRewards.erase(pendingRewards.begin());
    if (r.callback) r.callback();
    return true;
  }
  void CloseAll() {
    auto held = std::move(heldInterstitials);
    heldInterstitials.clear();
    for (auto& r : held)
      if (r.callback) r.callback();
  }
};

class MenuScene : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoots_ = engine::paths::ContentRoots();
    savedData_ = engine::paths::DataDir();
    dir_ = FreshDir("scene");
    MakeApp();
    MenuServices::SetForTests(&ads);
  }
  void MakeApp() {
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = dir_.string();
    o.seed = 5;
    o.seedGiven = true;
    app_ = std::make_unique<engine::App>(o);
    InstallSimulationSystems(*app_);
    GameLanguage::Reset();
  }
  // Quits and starts the application again on the same data folder; OpenMenus
  // then loads the game scene again.
  void Restart() {
    app_.reset();
    engine::InstallPrefs(nullptr);
    MakeApp();
  }
  void TearDown() override {
    MenuServices::SetForTests(nullptr);
    app_.reset();
    GameLanguage::Reset();
    engine::InstallPrefs(nullptr);
    engine::Log::CloseFile();
    engine::paths::SetContentRoots(savedRoots_);
    engine::paths::SetDataDir(savedData_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Loads the game scene and plays one frame (every Start runs): the main menu.
  void OpenMenus() {
    auto* scenes = World().AddSystem(std::make_unique<engine::SceneManager>(World()));
    int index = -1;
    for (int i = 0; i < scenes->SceneCount(); ++i)
      if (scenes->ScenePath(i) == "Scenes/Game") index = i;
    ASSERT_GE(index, 0);
    engine::LogCapture log;
    ASSERT_TRUE(scenes->LoadSceneNow(index));
    for (const auto& line : log.Lines())
      if (line.level == engine::LogLevel::Error) ADD_FAILURE() << "loading the game scene: " << line.text;
    menu = MainMenuCTL::_instance;
    ASSERT_NE(menu, nullptr);
    Frame();
  }

  void Frame() { app_->Step(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Plays frames for `seconds` of real time.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
  engine::World& World() { return app_->world(); }
  engine::Input& Input() { return *World().GetSystem<engine::Input>(); }
  // An object by path from a scene root, shown or not.
  engine::GameObject* Find(const std::string& path) {
    const std::size_t slash = path.find('/');
    for (auto& root : World().Roots())
      if (!root->IsDestroyed() && root->Name() == path.substr(0, slash))
        return slash == std::string::npos ? root.get() : root->Find(path.substr(slash + 1));
    return nullptr;
  }
  bool Shown(const std::string& path) {
    engine::GameObject* o = Find(path);
    return o && o->ActiveInHierarchy();
  }
  std::string Text(const std::string& path) {
    engine::GameObject* o = Find(path);
    auto* label = o ? o->GetComponent<engine::ui::UILabel>() : nullptr;
    return label ? label->Text() : "<no label at " + path + ">";
  }
  // Taps the centre of an interface object, as a player would, and plays the frame.
  void Tap(const std::string& path) {
    engine::GameObject* o = Find(path);
    ASSERT_TRUE(o && o->ActiveInHierarchy()) << path << " is not shown";
    auto* rect = o->GetComponent<engine::ui::UIRect>();
    ASSERT_NE(rect, nullptr) << path;
    engine::ui::Canvas* canvas = rect->GetCanvas();
    ASSERT_NE(canvas, nullptr) << path;
    Input().InjectTap(canvas->CanvasToScreen(rect->ToCanvas().Apply({0, 0})));
    Frame();
  }

  RecordingServices ads;
  MainMenuCTL* menu = nullptr;

 private:
  std::vector<std::string> savedRoots_;
  std::string savedData_;
  std::filesystem::path dir_;
  std::unique_ptr<engine::App> app_;
};

}  // namespace menus_test
