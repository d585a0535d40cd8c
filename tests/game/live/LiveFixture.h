#pragma once
// The live features headless, on the game clock under test control (a fake
// device clock and a local time server, tests/game/timeservice/ClockFixture.h):
// each Launch is a start of the game on the same data folder, with the
// progress store, a bare menu controller (coins, click, ads through recorded
// services) and the controllers a test asks for. Catalogs are the shipped
// ones unless a test writes its own into Content() (that folder is searched
// first).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Paths.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"
#include "game/live/AchievementManager.h"
#include "game/live/MissionSet.h"
#include "game/live/SpinCtrll.h"
#include "game/localization/GameLanguage.h"
#include "game/menus/LevelCTL.h"
#include "game/menus/MainMenuCTL.h"
#include "game/menus/MenuServices.h"
#include "game/progress/DeviceLanguage.h"
#include "game/progress/Func.h"
#include "tests/game/menus/MenuFixture.h"
#include "tests/game/timeservice/ClockFixture.h"

namespace live_test {

using clock_test::LocalAt;
using clock_test::sys_seconds;

// Which controllers a launch makes (the clock, the store and the menu always).
struct Parts {
  bool missions = false;
  bool achievements = false;
  bool spin = false;
  bool level = false;
};

class LiveTest : public clock_test::ClockTest {
 protected:
  void SetUp() override {
    setenv(DeviceLanguage::kOverrideVariable, "English", 1);
    clock_test::ClockTest::SetUp();
    content_ = dir_ / "content";
    std::filesystem::create_directories(content_);
    PutContentFirst();
    GameLanguage::Reset();
    MenuServices::SetForTests(&ads);
  }
  void TearDown() override {
    MenuServices::SetForTests(nullptr);
    GameLanguage::Reset();
    clock_test::ClockTest::TearDown();
    unsetenv(DeviceLanguage::kOverrideVariable);
  }

  // Writes a file of the test's content ("Data/Mission.json").
  void Content(const std::string& relative, const std::string& text) {
    const auto file = content_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  // A start of the game at `localTime` in +07:00 (the server's Date says so):
  // the store, the menu and the asked-for controllers, played until the clock
  // has settled the day and the controllers are set up.
  // `wire` (may be empty) runs once the controllers exist, before the clock
  // starts: scene fields a test wants filled.
  void Launch(sys_seconds localTime, Parts parts, const std::function<void()>& wire = {}) {
    if (launches_ > 0) {
      Relaunch();
      PutContentFirst();  // a new App sets the content roots again
    }
    // Each start of the game seeds its random numbers afresh (from the clock).
    engine::Random::Seed(engine::Random::kDefaultSeed + static_cast<std::uint64_t>(launches_++));
    func = World().CreateObject("Func")->AddComponent<Func>();
    menu = World().CreateObject("MainMenuCTL")->AddComponent<MainMenuCTL>();
    missions = parts.missions ? World().CreateObject("MissionSet")->AddComponent<MissionSet>() : nullptr;
    achievements = parts.achievements
                       ? World().CreateObject("AchievementManager")->AddComponent<AchievementManager>()
                       : nullptr;
    spin = parts.spin ? World().CreateObject("SpinCtrll")->AddComponent<SpinCtrll>() : nullptr;
    level = parts.level ? World().CreateObject("LevelCTL")->AddComponent<LevelCTL>() : nullptr;
    if (wire) wire();
    StartClock(localTime, "+07:00");
    // The controllers' start-ups follow the clock (the missions wait 0.2 s more).
    Seconds(0.3);
  }
  // `y-m-d h:mi` on the clock of the first launch's zone (+07:00).
  static sys_seconds Day(int y, int m, int d, int h = 12, int mi = 0) {
    return LocalAt("+07:00", y, m, d, h, mi);
  }

  int Balance() const { return MainMenuCTL::StoredCoin(); }
  static std::string Stored(const char* key) { return engine::Prefs().GetString(key, "(none)"); }

  menus_test::RecordingServices ads;
  Func* func = nullptr;
  MainMenuCTL* menu = nullptr;
  MissionSet* missions = nullptr;
  AchievementManager* achievements = nullptr;
  SpinCtrll* spin = nullptr;
  LevelCTL* level = nullptr;

 private:
  void PutContentFirst() {
    std::vector<std::string> roots{content_.string()};
    for (const auto& r : engine::paths::ContentRoots())
      if (r != content_.string()) roots.push_back(r);
    engine::paths::SetContentRoots(roots);
  }
  std::filesystem::path content_;
  int launches_ = 0;
};

}  // namespace live_test
