/*
 * Sets up the process-wide services, builds the world on top of them and drives it frame by frame
 * until a quit request or the frame limit. The data folder is set first because the log and the
 * preference store are opened inside it.
 */
#include "engine/core/App.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"

namespace engine {
namespace {
App* gApp = nullptr;
}

void InitializeRuntime(const AppOptions& options) {
  paths::SetDataDir(options.dataDir.empty() ? paths::DefaultDataDir("tumblewreck") : options.dataDir);
  Log::OpenFile(paths::Join(paths::DataDir(), "log.txt"));
  if (!options.contentDir.empty()) {
    std::vector<std::string> roots{options.contentDir};
    // The given folder stays first; of the default roots, only those with "generated" in their
    // path are added after it.
    for (auto& r : paths::DefaultContentRoots(options.executablePath))
      if (r != options.contentDir && r.find("generated") != std::string::npos) roots.push_back(r);
    paths::SetContentRoots(roots);
  } else {
    paths::SetContentRoots(paths::DefaultContentRoots(options.executablePath));
  }
  InstallPrefs(PrefStore::Open(paths::Join(paths::DataDir(), "prefs.sqlite")));
  Random::Seed(options.seedGiven ? options.seed : Random::kDefaultSeed);
}

App::App(AppOptions options) : options_(std::move(options)) {
  InitializeRuntime(options_);
  world_ = std::make_unique<World>();
  gApp = this;
}

App::~App() {
  // The world goes first, so code run by its teardown can still reach this object through
  // App::Current().
  world_.reset();
  if (gApp == this) gApp = nullptr;
}

App* App::Current() { return gApp; }

void App::RequestQuit(int exitCode) {
  quit_ = true;
  exitCode_ = exitCode;
}

void App::Step(float realDelta) { world_->Frame(realDelta); }

int App::Run() {
  SteadyClock clock;
  double last = clock.Now();
  long long frame = 0;
  while (!quit_) {
    if (options_.frames >= 0 && frame >= options_.frames) break;
    if (beforeFrame) beforeFrame();
    // Checked again so that a quit requested in beforeFrame doesn't run another frame; onExit is
    // still called.
    if (quit_) break;
    float dt = kHeadlessStep;
    if (!options_.headless) {
      double now = clock.Now();
      dt = static_cast<float>(now - last);
      last = now;
    }
    world_->Frame(dt);
    if (afterFrame) afterFrame();
    ++frame;
  }
  if (onExit) onExit();
  return exitCode_;
}

}  // namespace engine
