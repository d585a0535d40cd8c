#include "engine/core/SceneManager.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Templates.h"

namespace engine {

struct SceneManager::Pending {
  int index = -1;
  std::shared_ptr<AsyncOperation> op;
  std::future<bool> work;
};

namespace {
// Collects every "template" path a document names.
void CollectTemplates(const Json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "template" && it.value().is_string()) out.insert(it.value().get<std::string>());
      CollectTemplates(it.value(), out);
    }
  } else if (j.is_array()) {
    for (auto& e : j) CollectTemplates(e, out);
  }
}
}  // namespace

SceneManager::SceneManager(World& world) : world_(world) {
  auto list = resources::LoadJson("Scenes/Scenes");
  if (!list || !list->is_array()) {
    Log::Error("Scene list 'Scenes/Scenes' is missing or not an array of scene paths");
    return;
  }
  for (auto& s : *list)
    if (s.is_string()) scenes_.push_back(s.get<std::string>());
}

SceneManager::~SceneManager() {
  for (auto& p : async_)
    if (p->work.valid()) p->work.wait();
}

SceneManager* SceneManager::Get() {
  World* w = World::Current();
  return w ? w->GetSystem<SceneManager>() : nullptr;
}

const std::string& SceneManager::ScenePath(int index) const {
  static const std::string empty;
  return index >= 0 && index < SceneCount() ? scenes_[index] : empty;
}

bool SceneManager::LoadScene(int index) {
  if (index < 0 || index >= SceneCount()) {
    Log::Error(Cat("Scene index ", index, " is out of range (", SceneCount(), " scenes)"));
    return false;
  }
  requested_ = index;
  return true;
}

bool SceneManager::LoadSceneNow(int index) {
  if (index < 0 || index >= SceneCount()) {
    Log::Error(Cat("Scene index ", index, " is out of range (", SceneCount(), " scenes)"));
    return false;
  }
  return Build(index);
}

bool SceneManager::Build(int index) {
  auto json = resources::LoadJson(scenes_[index]);
  if (!json) {
    Log::Error(Cat("Scene '", scenes_[index], "' could not be read"));
    return false;
  }
  world_.DestroySceneObjects();
  active_ = index;
  auto file = resources::Find(scenes_[index], {".json"});
  templates::BuildScene(world_, *json, file ? *file : scenes_[index]);
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
  auto op = std::make_shared<AsyncOperation>();
  if (index < 0 || index >= SceneCount()) {
    Log::Error(Cat("Scene index ", index, " is out of range (", SceneCount(), " scenes)"));
    op->failed_ = true;
    op->done_ = true;
    return op;
  }
  auto p = std::make_unique<Pending>();
  p->index = index;
  p->op = op;
  std::string path = scenes_[index];
  // The worker only reads and parses files (warming the parse cache); objects
  // are made on the main thread.
  p->work = std::async(std::launch::async, [path, op] {
    auto scene = resources::PreloadJson(path);
    if (!scene) return false;
    std::set<std::string> pending, seen;
    CollectTemplates(*scene, pending);
    size_t done = 0;
    while (!pending.empty()) {
      std::string t = *pending.begin();
      pending.erase(pending.begin());
      if (!seen.insert(t).second) continue;
      if (auto j = resources::PreloadJson(t)) {
        std::set<std::string> more;
        CollectTemplates(*j, more);
        for (auto& m : more)
          if (!seen.count(m)) pending.insert(m);
      }
      ++done;
      op->progress_ = 0.9f * static_cast<float>(done) / static_cast<float>(done + pending.size() + 1);
    }
    // 0.9 ("loaded, waiting for activation") is set by the main thread once
    // this result can be taken, so activation allowed then builds the scene
    // on the next frame.
    return true;
  });
  async_.push_back(std::move(p));
  return op;
}

void SceneManager::PreFrame(World&) {
  if (requested_ >= 0) {
    int index = requested_;
    requested_ = -1;
    Build(index);
  }
  for (size_t i = 0; i < async_.size();) {
    Pending& p = *async_[i];
    bool ready = p.work.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (ready) p.op->progress_ = std::max(p.op->progress_.load(), 0.9f);
    if (!ready || !p.op->AllowSceneActivation()) {
      ++i;
      continue;
    }
    bool ok = p.work.get();
    if (ok) ok = Build(p.index);
    p.op->failed_ = !ok;
    p.op->progress_ = 1.f;
    p.op->done_ = true;
    async_.erase(async_.begin() + static_cast<long>(i));
  }
}

}  // namespace engine
