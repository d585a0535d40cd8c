#pragma once
// The application loop around one world: start-up of the data folder, log,
// preference store and content roots; then frames until quit or --frames.
// Headless runs use a fixed 1/60 s step and never sleep, so they are
// deterministic and as fast as the machine allows; windowed runs follow the
// real clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"

namespace engine {

struct AppOptions {
  bool headless = false;
  long long frames = -1;  // stop after this many frames (exit 0); -1 runs until quit
  std::uint64_t seed = 0;
  bool seedGiven = false;
  std::string dataDir;     // empty: the player's own data folder
  std::string contentDir;  // empty: found next to the executable
  std::string screenshot;  // PNG written after the last frame (render layer)
  std::string executablePath;
  int width = 1280, height = 720;
  bool fullscreen = false;
  std::string title = "Tumblewreck";
};

class App {
 public:
  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The running application, or null.
  static App* Current();

  World& world() { return *world_; }
  const AppOptions& Options() const { return options_; }

  // Runs frames until RequestQuit or the frame limit; returns the exit code.
  int Run();
  // Runs exactly one frame of `realDelta` seconds (tests, tools).
  void Step(float realDelta);
  void RequestQuit(int exitCode = 0);
  bool QuitRequested() const { return quit_; }

  // Hooks for the platform layer: called once per loop iteration before the
  // frame (events) and after it (present, pacing).
  std::function<void()> beforeFrame;
  std::function<void()> afterFrame;
  // Called once after the last frame (e.g. to write --screenshot).
  std::function<void()> onExit;

  static constexpr float kHeadlessStep = 1.f / 60.f;

 private:
  AppOptions options_;
  std::unique_ptr<World> world_;
  bool quit_ = false;
  int exitCode_ = 0;
};

// Sets up the data folder, log file, preference store, content roots and the
// random seed from the options (done by App's constructor; separate for tools).
void InitializeRuntime(const AppOptions& options);

}  // namespace engine
