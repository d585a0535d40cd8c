// Objects: creating and destroying a 20-object template copy with one
// component each (goal: under 50 us).
#include <benchmark/benchmark.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

struct BenchPart : Component {
  float mass = 1;
  int hits = 0;
  // Stays null on the root; MakeTemplate sets it on the other 19 parts.
  BenchPart* parentPart = nullptr;
  static void Describe(FieldTable<BenchPart>& t) {
    t.Field("mass", &BenchPart::mass)
        .Field("hits", &BenchPart::hits)
        .Field("parentPart", &BenchPart::parentPart);
  }
};
TW_REGISTER_COMPONENT(BenchPart)

GameObject* MakeTemplate(World& world) {
  GameObject* root = world.CreateTemplateObject("Figure");
  root->AddComponent<BenchPart>();
  GameObject* parent = root;
  for (int i = 1; i < 20; ++i) {
    // Every fourth part hangs from the root and the rest from the part before, so the root gets
    // five chains: Part1 to Part3, then four parts each from Part4, Part8, Part12 and Part16.
    GameObject* o = world.CreateObject("Part" + std::to_string(i), i % 4 == 0 ? root : parent);
    auto* p = o->AddComponent<BenchPart>();
    // Links to the part made just before, not always the hierarchy parent: Part4 sits under the
    // root but points to Part3.
    p->parentPart = parent->GetComponent<BenchPart>();
    parent = o;
  }
  return root;
}

void BM_InstantiateAndDestroy20(benchmark::State& state) {
  World world;
  GameObject* t = MakeTemplate(world);
  for (auto _ : state) {
    GameObject* copy = world.Instantiate(*t);
    benchmark::DoNotOptimize(copy);
    world.Destroy(copy);
    // Flushed inside the timed loop, so removal counts towards the cost and destroyed copies do
    // not pile up between iterations.
    world.FlushDestroyed();
  }
  state.SetLabel("20 objects, 1 component each; goal < 50 us");
}
BENCHMARK(BM_InstantiateAndDestroy20)->Unit(benchmark::kMicrosecond);

void BM_FrameWith500Components(benchmark::State& state) {
  World world;
  GameObject* t = MakeTemplate(world);
  // 25 copies of 20 parts make the 500 components, built before timing starts.
  for (int i = 0; i < 25; ++i) world.Instantiate(*t);
  for (auto _ : state) world.Frame(1.f / 60);
  state.SetLabel("one fixed step + update + late update, 500 components");
}
BENCHMARK(BM_FrameWith500Components)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
