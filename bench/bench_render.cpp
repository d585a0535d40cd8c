// Drawing costs. Each frame benchmark runs on the headless software renderer
// (argument 0) and, when a display is there (DISPLAY set, e.g. a virtual one
// under Xvfb, and SDL_VIDEODRIVER not "dummy"), on the window's GL renderer
// (argument 1); without one the window runs are skipped with a message.
//
//   BM_Frame*             one frame at 1280x720: 300 turned sprites (a third
//                         tinted), 600 particles, 50 labels of about 25
//                         characters (goal: median under 12 ms software).
//                         label_renders_per_frame should be 0: unchanged text
//                         is never rendered again.
//   BM_FrameChangingLabels  50 labels whose text changes every frame (score
//                         counters): each is measured and rendered once a frame.
//   BM_VectorShapes       every vector drawing the content ships, rasterised:
//                         total and largest (the end panel's kind) in ms.
//   BM_GameFrames         the game itself: the game scene, a truck run on the
//                         first map from the frame that builds the map to the
//                         frames after the end panel opens, after two seconds
//                         of the menu (as a player waits). Counters: the
//                         frame that starts the run (map, vehicle and figure
//                         built and first drawn), the worst of the frames when
//                         the end panel opens, the worst and the median frame
//                         of the run, in ms (goal: none over 20 ms), where
//                         the worst one falls and how many are over 20 ms. Frames
//                         are timed to the end of drawing (the frame read back),
//                         without the present.
// Run with --benchmark_format=json for JSON.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeRaster.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISystem.h"
#include "game/run/GamePlayCTL.h"
#include "game/run/RunSystems.h"
#include "game/run/SimulateRun.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool WindowAvailable() {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return display && *display && !(driver && std::string(driver) == "dummy");
}

// Skips a window run without a display; true when the run may go on.
bool Backend(benchmark::State& state, bool& window) {
  window = state.range(0) != 0;
  if (window && !WindowAvailable()) {
    state.SkipWithError("no display for a window (set DISPLAY, e.g. to an Xvfb server)");
    return false;
  }
  return true;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Scene {
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<World> world;
  std::vector<ui::UILabel*> labels;

  Scene(int sprites, int particles, int labelCount, bool window) {
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    paths::SetContentRoots({TW_CONTENT_DIR, TW_GENERATED_DIR});
    RendererOptions o;
    o.headless = !window;
    o.vsync = false;
    renderer = Renderer::Create(o);
    world = std::make_unique<World>();
    world->AddSystem(std::make_unique<Input>());
    world->AddSystem(std::make_unique<RenderSystem>(*renderer));
    world->AddSystem(std::make_unique<ui::UISystem>());

    GameObject* cam = world->CreateObject("Camera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 8;

    Random::Seed(42);
    const char* pictures[] = {"Sprites/Prop/Crate",  "Sprites/Vehicle/Wheel", "Sprites/Figure/Torso",
                              "Sprites/Figure/Head", "Sprites/Prop/Bomb",     "Sprites/Figure/UpperLeg"};
    for (int i = 0; i < sprites; ++i) {
      GameObject* s = world->CreateObject("Sprite");
      s->transform().SetPosition({Random::Range(-13.f, 13.f), Random::Range(-7.f, 7.f), 0});
      s->transform().SetEulerAngles({0, 0, Random::Range(5.f, 355.f)});
      s->transform().SetLocalScale(Vec3::One() * Random::Range(0.6f, 1.2f));
      auto* sr = s->AddComponent<SpriteRenderer>();
      sr->SetSprite(pictures[i % 6]);
      if (i % 3 == 0) sr->color = {1, 0.6f, 0.6f, 0.8f};
    }
    const int systems = 3;
    for (int k = 0; k < systems && particles > 0; ++k) {
      GameObject* p = world->CreateObject("Fx");
      p->transform().SetPosition({-6.f + 6.f * k, 0, 0});
      auto* ps = p->AddComponent<ParticleSystem>();
      ps->Stop();
      ps->startLifetime = 1e6f;  // the count stays put while the benchmark runs
      ps->startSpeed = 0.3f;
      ps->startSize = 0.25f;
      ps->spreadAngle = 180;
      ps->radius = 5;
      ps->startColor = {1, 0.5f, 0.2f, 1};
      ps->fadeOut = false;
      ps->maxParticles = particles;
      ps->Emit(particles / systems);
    }
    GameObject* canvas = world->CreateObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    for (int i = 0; i < labelCount; ++i) {
      GameObject* l = world->CreateObject("Label", canvas);
      l->transform().SetLocalPosition({-700.f + 700.f * (i % 3), 480.f - 19.f * i, 0});
      auto* label = l->AddComponent<ui::UILabel>();
      label->fontSize = 28;
      label->SetText("Score " + std::to_string(1000 + i) + " - bone breaks x2");
      labels.push_back(label);
    }
  }
  ~Scene() {
    world.reset();
    renderer.reset();
  }
  int LabelRenders() const {
    int n = 0;
    for (auto* l : labels) n += l->RenderCount();
    return n;
  }
};

void RunFrames(benchmark::State& state, int sprites, int particles, int labels, bool changing = false) {
  bool window = false;
  if (!Backend(state, window)) return;
  Scene scene(sprites, particles, labels, window);
  if (!scene.renderer) {
    state.SkipWithError("no renderer");
    return;
  }
  for (int i = 0; i < 5; ++i) scene.world->Frame(1.f / 60.f);  // textures and labels are made here
  const int rendersBefore = scene.LabelRenders();
  std::vector<double> ms;
  std::uint64_t calls = scene.renderer->DrawCalls();
  int frame = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (changing)
      for (size_t i = 0; i < scene.labels.size(); ++i)
        scene.labels[i]->SetText("Score " + std::to_string(1000 + 37 * frame + static_cast<int>(i)));
    scene.world->Frame(1.f / 60.f);
    scene.renderer->ReadPixel(0, 0);  // waits for the frame's drawing to finish
    ms.push_back(Ms(Clock::now() - t0));
    ++frame;
  }
  const double frames = static_cast<double>(ms.size());
  state.counters["median_ms"] = Median(ms);
  state.counters["draw_calls_per_frame"] = static_cast<double>(scene.renderer->DrawCalls() - calls) / frames;
  state.counters["label_renders_per_frame"] = (scene.LabelRenders() - rendersBefore) / frames;
  state.SetLabel(scene.renderer->BackendName());
}

void BM_FrameFull(benchmark::State& state) { RunFrames(state, 300, 600, 50); }
void BM_FrameSpritesOnly(benchmark::State& state) { RunFrames(state, 300, 0, 0); }
void BM_FrameParticlesOnly(benchmark::State& state) { RunFrames(state, 0, 600, 0); }
void BM_FrameLabelsOnly(benchmark::State& state) { RunFrames(state, 0, 0, 50); }
void BM_FrameChangingLabels(benchmark::State& state) { RunFrames(state, 0, 0, 50, true); }

// ------------------------------------------------------------- vector shapes

// Every drawing in the content: inline "shape" fields and drawing files.
std::vector<Json> ShippedDrawings() {
  std::vector<Json> out;
  auto collect = [&](const Json& j, bool top, auto& self) -> void {
    if (j.is_object()) {
      if (top && (j.contains("kind") || j.contains("shapes"))) {
        out.push_back(j);
        return;
      }
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "shape" && it.value().is_object())
          out.push_back(it.value());
        else
          self(it.value(), false, self);
      }
    } else if (j.is_array()) {
      for (const Json& e : j) self(e, top, self);
    }
  };
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TW_CONTENT_DIR)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    Json j = Json::parse(in, nullptr, false);
    if (!j.is_discarded()) collect(j, true, collect);
  }
  return out;
}

void BM_VectorShapes(benchmark::State& state) {
  std::vector<shapes::Drawing> drawings;
  for (const Json& j : ShippedDrawings()) {
    shapes::Drawing d;
    std::string error;
    if (shapes::ParseDrawing(j, d, error)) drawings.push_back(std::move(d));
  }
  double total = 0, largest = 0, pixels = 0;
  for (auto _ : state) {
    total = largest = pixels = 0;
    for (const shapes::Drawing& d : drawings) {
      auto t0 = Clock::now();
      Image img = shapes::Rasterize(d);
      const double ms = Ms(Clock::now() - t0);
      benchmark::DoNotOptimize(img.rgba.data());
      total += ms;
      pixels += static_cast<double>(img.width) * img.height;
      if (img.width * img.height >= 400000) largest = std::max(largest, ms);
    }
  }
  state.counters["drawings"] = static_cast<double>(drawings.size());
  state.counters["megapixels"] = pixels / 1e6;
  state.counters["total_ms"] = total;
  state.counters["largest_ms"] = largest;
}

// --------------------------------------------------------------- the game

// Times every frame to the end of its drawing: the last system of the world.
class FrameClock : public System {
 public:
  void Render(World&, float) override {
    if (Renderer* r = Renderer::Current()) r->ReadPixel(0, 0);
    const auto now = Clock::now();
    if (started_) frames.push_back(Ms(now - last_));
    last_ = now;
    started_ = true;
  }
  void Restart() { started_ = false; }
  std::vector<double> frames;

 private:
  Clock::time_point last_;
  bool started_ = false;
};

void BM_GameFrames(benchmark::State& state) {
  bool window = false;
  if (!Backend(state, window)) return;
  Log::SetQuiet(true);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  const auto dir = std::filesystem::temp_directory_path() / ("tw-bench-frames-" + std::to_string(getpid()));
  double runStart = 0, endPanel = 0, worst = 0, median = 0, worstAt = 0, over20 = 0, frames = 0;
  std::string backend;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    AppOptions o;
    o.headless = !window;
    o.dataDir = dir.string();
    o.seed = 1;
    o.seedGiven = true;
    App app(o);
    if (!InstallGameSystems(app)) {
      state.SkipWithError("the platform could not start");
      break;
    }
    auto* clock = app.world().AddSystem(std::make_unique<FrameClock>());
    SimulateRequest request;
    request.vehicle = 17;  // the truck
    std::string error;
    // The menu is up for two seconds first, as it is before a player starts a
    // run; then the scene is loaded again, one frame runs, the map and vehicle
    // are built, and one more frame runs: the frame that starts the run.
    auto* scenes = app.world().AddSystem(std::make_unique<SceneManager>(app.world()));
    for (int i = 0; i < scenes->SceneCount(); ++i)
      if (scenes->ScenePath(i) == "Scenes/Game") scenes->LoadSceneNow(i);
    for (int i = 0; i < 120; ++i) app.Step(1.f / 60.f);
    GamePlayCTL* gp = PrepareRun(app, request, error);
    if (!gp) {
      state.SkipWithError(error.c_str());
      break;
    }
    runStart = clock->frames.empty() ? 0 : clock->frames.back();
    clock->frames.clear();
    PlayRun(app, *gp, request, [&](double) {
      if (app.beforeFrame) app.beforeFrame();  // window events; no present: vsync would pace the frames
    });
    std::vector<double> run = clock->frames;
    clock->frames.clear();
    for (int i = 0; i < 10; ++i) app.Step(1.f / 60.f);  // the end panel is on screen
    // The frame that opened the panel is the last of the run; the next ones draw it.
    endPanel = run.empty() ? 0 : run.back();
    for (double f : clock->frames) endPanel = std::max(endPanel, f);
    worst = run.empty() ? 0 : *std::max_element(run.begin(), run.end());
    worstAt = run.empty() ? 0 : static_cast<double>(std::max_element(run.begin(), run.end()) - run.begin());
    over20 = static_cast<double>(std::count_if(run.begin(), run.end(), [](double f) { return f > 20; }));
    frames = static_cast<double>(run.size());
    median = Median(run);
    if (Renderer* r = Renderer::Current()) backend = r->BackendName();
  }
  std::filesystem::remove_all(dir);
  state.counters["run_start_ms"] = runStart;
  state.counters["end_panel_ms"] = endPanel;
  state.counters["worst_frame_ms"] = worst;
  state.counters["median_frame_ms"] = median;
  state.counters["worst_frame_index"] = worstAt;
  state.counters["frames_over_20_ms"] = over20;
  state.counters["frames"] = frames;
  state.SetLabel(backend);
  std::fprintf(stderr,
               "game frames (%s): run start %.1f ms, end panel %.1f ms, worst %.1f ms (frame %.0f of %.0f), "
               "median %.1f ms, %.0f frames over 20 ms\n",
               backend.c_str(), runStart, endPanel, worst, worstAt, frames, median, over20);
}

}  // namespace

BENCHMARK(BM_FrameFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FrameSpritesOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_FrameParticlesOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_FrameLabelsOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_FrameChangingLabels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_VectorShapes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GameFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
