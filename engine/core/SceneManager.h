#pragma once
// Scenes by index, from the list in content "Scenes/Scenes" (an array of
// scene paths). Loading replaces every root object that is not kept alive
// (DontDestroyOnLoad). An asynchronous load reads and parses the scene and
// the templates it names on a worker thread, reports progress up to 0.9, and
// holds activation until it is allowed; the new scene is then built on the
// main thread at the start of the next frame.
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {

class AsyncOperation {
 public:
  // 0..0.9 while reading, 0.9 while activation is held, 1 when done.
  float Progress() const { return progress_.load(); }
  bool IsDone() const { return done_.load(); }
  bool AllowSceneActivation() const { return allow_.load(); }
  void SetAllowSceneActivation(bool allow) { allow_.store(allow); }

 private:
  friend class SceneManager;
  std::atomic<float> progress_{0};
  std::atomic<bool> done_{false};
  std::atomic<bool> allow_{true};
  std::atomic<bool> failed_{false};
};

class SceneManager final : public System {
 public:
  explicit SceneManager(World& world);
  ~SceneManager() override;
  // The manager of the current world, or null.
  static SceneManager* Get();

  int SceneCount() const { return static_cast<int>(scenes_.size()); }
  const std::string& ScenePath(int index) const;
  int ActiveSceneIndex() const { return active_; }

  // Loads at the start of the next frame (so callers in a callback finish
  // first). False with an error line for an index out of range.
  bool LoadScene(int index);
  // Builds the scene now (start-up and tests; never from inside a callback).
  bool LoadSceneNow(int index);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);

  void PreFrame(World& world) override;

 private:
  struct Pending;
  bool Build(int index);
  World& world_;
  std::vector<std::string> scenes_;
  int active_ = -1;
  int requested_ = -1;
  std::vector<std::unique_ptr<Pending>> async_;
};

}  // namespace engine
