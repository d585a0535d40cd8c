#pragma once
// Helpers for the progress tests: a private content folder, a private
// preference store, an environment variable set for one test, and a scene
// object carrying a Func.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/PrefStore.h"
#include "engine/core/World.h"
#include "game/progress/Func.h"

namespace progress_test {

namespace fs = std::filesystem;

inline fs::path UniqueTempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  fs::path dir = fs::temp_directory_path() /
                 ("tw-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A content folder that replaces the content roots while it lives.
class TempContent {
 public:
  TempContent() : saved_(engine::paths::ContentRoots()), root_(UniqueTempDir("content")) {
    engine::paths::SetContentRoots({root_.string()});
  }
  ~TempContent() {
    engine::paths::SetContentRoots(saved_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  TempContent(const TempContent&) = delete;
  TempContent& operator=(const TempContent&) = delete;

  // Writes `text` at `relative` ("Data/Map.json"), making folders.
  void Write(const std::string& relative, const std::string& text) {
    fs::path file = root_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  // Small valid catalogs of every kind.
  void WriteMinimalCatalogs() {
    Write("Data/Pose.json", R"([{"Name": "None", "NameAnim": "1_Stand_NoVehicleNeck"}])");
    Write("Data/Map.json", R"([{"ID": 1, "LevelName": "Alpha", "Coin": 0}])");
    Write("Data/Props.json", R"([{"ID": 0, "Name": "Bomb", "Coin": 0, "Ads": 0}])");
    Write("Data/StickShop.json", R"([{"ID": 1, "NameDoll": "Stickman", "Coin": 0, "Ads": 0}])");
    Write("Data/VehicleShop.json", R"([{"ID": 0, "NameVehicle": "None", "Coin": 0, "Ads": 0}])");
  }
  const fs::path& Root() const { return root_; }

 private:
  std::vector<std::string> saved_;
  fs::path root_;
};

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Makes the Func object as a scene would; Destroy plays the end of a launch.
class FuncObject {
 public:
  explicit FuncObject(engine::World& world) : world_(world) {
    object_ = world.CreateObject("Func");
    func_ = object_->AddComponent<Func>();
  }
  ~FuncObject() { Destroy(); }
  FuncObject(const FuncObject&) = delete;
  FuncObject& operator=(const FuncObject&) = delete;

  Func& operator*() const { return *func_; }
  Func* operator->() const { return func_; }
  void Destroy() {
    if (!object_) return;
    world_.Destroy(object_);
    world_.FlushDestroyed();
    object_ = nullptr;
    func_ = nullptr;
  }

 private:
  engine::World& world_;
  engine::GameObject* object_ = nullptr;
  Func* func_ = nullptr;
};

}  // namespace progress_test
