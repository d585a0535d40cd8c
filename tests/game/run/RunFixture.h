#pragma once
// The real game scene, headless: an App with input, interface and physics
// (no renderer, no audio), a private data folder, the scene started (on its
// main menu), then a run on the first map as its button opens it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/PrefStore.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Input.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"
#include "game/progress/Func.h"
#include "game/props/Map.h"
#include "game/ragdoll/StickMan.h"
#include "game/run/GamePlayCTL.h"
#include "game/run/SimulateRun.h"

namespace run_test {

constexpr float kFrame = 1.f / 60.f;

// A test road under Level/Test (in no catalog): the first map's old layout,
// a ramp and a stone wall at x = 24 on a flat road, kept as it was so tests
// that need those exact colliders do not pin the shipped map. Played with
// SimulateRequest::mapTemplate.
constexpr const char* kCrashRoad = "Test/Crash Road";

inline std::filesystem::path FreshDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("tw-run-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class RunScene : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoots_ = engine::paths::ContentRoots();
    savedData_ = engine::paths::DataDir();
    dir_ = FreshDir("scene");
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = dir_.string();
    o.seed = seed_;
    o.seedGiven = seedGiven_;
    app_ = std::make_unique<engine::App>(o);
    InstallSimulationSystems(*app_);
    scenes_ = app_->world().AddSystem(std::make_unique<engine::SceneManager>(app_->world()));
  }
  void TearDown() override {
    app_.reset();
    engine::InstallPrefs(nullptr);
    engine::Log::CloseFile();
    engine::paths::SetContentRoots(savedRoots_);
    engine::paths::SetDataDir(savedData_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Loads the game scene and plays frames until the first map is built.
  void OpenRun() {
    int index = -1;
    for (int i = 0; i < scenes_->SceneCount(); ++i)
      if (scenes_->ScenePath(i) == "Scenes/Game") index = i;
    ASSERT_GE(index, 0);
    ASSERT_TRUE(scenes_->LoadSceneNow(index));
    gp = GamePlayCTL::_instance;
    ASSERT_NE(gp, nullptr);
    // The scene starts on the main menu; the first map's button opens the run.
    Frame();
    ASSERT_NE(LevelCTL::_instance, nullptr);
    ASSERT_TRUE(LevelCTL::_instance->PlayMap(1));
    Frames(2);  // the run screen lays out
    ASSERT_TRUE(gp->MapCurrent) << "the first map did not open";
  }

  void Frame() { app_->Step(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  double GameTime() { return app_->world().time().GameTime(); }
  engine::World& World() { return app_->world(); }
  engine::Input& Input() { return *World().GetSystem<engine::Input>(); }
  StickMan* Stick() { return gp->StickManCurrent_.Get(); }

  engine::App* app() { return app_.get(); }

  // A fresh app, as a new process of the game would make it: seeded like
  // the command line without --seed (the same runs as the simulate command).
  void ReopenWithDefaultSeed() {
    TearDown();
    seedGiven_ = false;
    SetUp();
  }

  GamePlayCTL* gp = nullptr;

 private:
  std::vector<std::string> savedRoots_;
  std::string savedData_;
  std::filesystem::path dir_;
  std::unique_ptr<engine::App> app_;
  engine::SceneManager* scenes_ = nullptr;
  unsigned seed_ = 7;
  bool seedGiven_ = true;
};

}  // namespace run_test
