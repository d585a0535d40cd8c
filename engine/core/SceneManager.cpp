/*
 * Turns a scene index into a built world: the old scene objects are destroyed and new ones made
 * from parsed JSON. Every route ends in Build: LoadSceneNow calls it directly, LoadScene leaves an
 * index for PreFrame, and LoadSceneAsync queues a worker whose result PreFrame polls. Workers only
 * fill the parse cache in resources and update the operation's atomic progress. Within one
 * PreFrame the plain request is built first, then asynchronous loads that are ready, in the order
 * they were started.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Templates.h"

namespace engine {

// One asynchronous load in flight. The caller shares op, while work yields false when the scene
// file could not be read or parsed.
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
      // The value is searched even after a match, so a "template" key at any depth counts,
      // component fields included.
      if (it.key() == "template" && it.value().is_string()) out.insert(it.value().get<std::string>());
      CollectTemplates(it.value(), out);
    }
  } else if (j.is_array()) {
    for (auto& e : j) CollectTemplates(e, out);
  }
}

// The templates that building a node tree instantiates: the "template" of
// each node down "objects" and "children". Templates that component fields
// name are left out (those load when first used).
void CollectNodeTemplates(const Json& node, std::set<std::string>& out) {
  if (node.is_array()) {
    for (auto& n : node) CollectNodeTemplates(n, out);
    return;
  }
  if (!node.is_object()) return;
  if (auto it = node.find("template"); it != node.end() && it->is_string())
    out.insert(it->get<std::string>());
  for (const char* key : {"objects", "children"})
    if (auto it = node.find(key); it != node.end()) CollectNodeTemplates(*it, out);
}

// Parses the template files a scene will instantiate on worker threads
// beside this one, so building it finds them parsed. Returns the paths
// parsed here (what building does not take is dropped afterwards).
std::vector<std::string> PreloadSceneTemplates(World& world, const Json& scene) {
  const unsigned cores = std::thread::hardware_concurrency();
  // The calling thread parses too, so one core is left for it: 8 cores give 3 helpers, 2 give 1.
  // With 1 core, or 0 when the count is unknown, nothing is preloaded.
  const size_t helpers = cores > 1 ? std::min<size_t>(cores - 1, 3) : 0;
  std::vector<std::string> parsed;
  if (helpers == 0) return parsed;
  std::set<std::string> seen;
  CollectNodeTemplates(scene, seen);
  std::vector<std::string> round;
  for (auto& t : seen)
    if (!world.TemplateCache().count(t)) round.push_back(t);
  std::mutex mutex;
  // Goes level by level, since nested templates are known only once their parent is parsed. If a
  // scene names A and B, and A contains C, the first round is {A, B} and the second {C}. The seen
  // set keeps a path from being queued twice, so templates that name each other still let the loop
  // end.
  while (!round.empty()) {
    std::set<std::string> found;
    std::atomic<size_t> next{0};
    auto work = [&] {
      // The shared counter hands each index to one thread, so no file is parsed twice in a round.
      for (size_t i = next++; i < round.size(); i = next++) {
        std::set<std::string> inner;
        resources::PreloadJsonWith(round[i], [&](const Json& j) { CollectNodeTemplates(j, inner); });
        std::lock_guard lock(mutex);
        found.insert(inner.begin(), inner.end());
      }
    };
    std::vector<std::thread> threads;
    for (size_t k = 0; k < std::min(helpers, round.size() - 1); ++k) threads.emplace_back(work);
    work();
    // The helpers must be joined before round and found are used again, because work captures them
    // by reference.
    for (auto& t : threads) t.join();
    parsed.insert(parsed.end(), round.begin(), round.end());
    round.clear();
    for (auto& t : found)
      if (seen.insert(t).second && !world.TemplateCache().count(t)) round.push_back(t);
  }
  return parsed;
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
  // Only the index is kept, so a second call before the next PreFrame replaces the first.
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
  // Read before anything is destroyed, so an unreadable scene leaves the current one and active_
  // as they were.
  auto json = resources::LoadJson(scenes_[index]);
  if (!json) {
    Log::Error(Cat("Scene '", scenes_[index], "' could not be read"));
    return false;
  }
  world_.DestroySceneObjects();
  active_ = index;
  auto file = resources::Find(scenes_[index], {".json"});
  const std::vector<std::string> preloaded = PreloadSceneTemplates(world_, *json);
  templates::BuildScene(world_, *json, file ? *file : scenes_[index]);
  // Parsed values that building did not take would otherwise stay cached and be given to a later
  // LoadJson in place of the file.
  for (const auto& path : preloaded) resources::DropPreloaded(path);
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
      // The 1 in the divisor keeps this below 0.9: with one template done and two pending it is
      // 0.9 * 1 / 4 = 0.225. The value can drop when a template brings in many new ones.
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
    // Cleared before building, so a LoadScene call made during the build is kept for the next
    // frame.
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
    // The next element moves into place i, so i is not advanced.
    async_.erase(async_.begin() + static_cast<long>(i));
  }
}

}  // namespace engine
