// One frame on the headless software renderer at 1280x720: 300 turned
// sprites (a third of them tinted), 600 particles and 50 labels of about 25
// characters (goal: median under 12 ms). The counters give the median frame
// time and how many labels were rasterised per frame once warm (should be 0:
// unchanged text is never rendered again).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

struct Scene {
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<World> world;
  std::vector<ui::UILabel*> labels;

  Scene(int sprites, int particles, int labelCount) {
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    paths::SetContentRoots({TW_CONTENT_DIR, TW_GENERATED_DIR});
    RendererOptions o;
    o.headless = true;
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

void RunFrames(benchmark::State& state, int sprites, int particles, int labels) {
  Scene scene(sprites, particles, labels);
  if (!scene.renderer) {
    state.SkipWithError("no renderer");
    return;
  }
  for (int i = 0; i < 5; ++i) scene.world->Frame(1.f / 60.f);  // textures and labels are made here
  const int rendersBefore = scene.LabelRenders();
  std::vector<double> ms;
  std::uint64_t calls = scene.renderer->DrawCalls();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    scene.world->Frame(1.f / 60.f);
    scene.renderer->ReadPixel(0, 0);  // waits for the frame's drawing to finish
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  const double frames = static_cast<double>(ms.size());
  state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["draw_calls_per_frame"] = static_cast<double>(scene.renderer->DrawCalls() - calls) / frames;
  state.counters["label_renders_per_frame"] = (scene.LabelRenders() - rendersBefore) / frames;
}

void BM_FrameFull(benchmark::State& state) { RunFrames(state, 300, 600, 50); }
void BM_FrameSpritesOnly(benchmark::State& state) { RunFrames(state, 300, 0, 0); }
void BM_FrameParticlesOnly(benchmark::State& state) { RunFrames(state, 0, 600, 0); }
void BM_FrameLabelsOnly(benchmark::State& state) { RunFrames(state, 0, 0, 50); }

}  // namespace

BENCHMARK(BM_FrameFull)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FrameSpritesOnly)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_FrameParticlesOnly)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_FrameLabelsOnly)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_MAIN();
