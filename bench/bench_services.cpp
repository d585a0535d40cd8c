// What an analytics event costs the main thread: building the record and
// handing it to the writer (the file is written on the writer's thread).
// Goal: under 20 us per event, through the game's AnalyticsManager with the
// debug log line it writes. Every 500 events the clock stops while the
// writer catches up, so the queue never fills and the drop path (cheaper) is
// never what is measured.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/Services.h"
#include "game/analytics/AnalyticsManager.h"

namespace {

namespace fs = std::filesystem;
namespace services = engine::services;

class BenchFolder {
 public:
  BenchFolder() : dir_(fs::temp_directory_path() / ("tw-bench-services-" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Info lines go to the log file, as in the game; stderr stays quiet.
    engine::Log::SetQuiet(true);
    engine::Log::OpenFile((dir_ / "log.txt").string());
  }
  ~BenchFolder() {
    engine::Log::CloseFile();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string File(const char* name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
};

template <typename LogOne>
void RunEvents(benchmark::State& state, services::LocalAnalytics& analytics, LogOne logOne) {
  int sinceFlush = 0;
  for (auto _ : state) {
    logOne();
    if (++sinceFlush == 500) {
      state.PauseTiming();
      analytics.Flush();
      sinceFlush = 0;
      state.ResumeTiming();
    }
  }
  analytics.Flush();
  state.counters["dropped"] = static_cast<double>(analytics.Writer().Dropped());
}

void BM_LocalAnalyticsEvent(benchmark::State& state) {
  BenchFolder folder;
  services::LocalAnalytics analytics(folder.File("analytics.jsonl"));
  analytics.SetUserId("0123456789abcdef0123456789abcdef");
  RunEvents(state, analytics, [&] {
    analytics.LogEvent("spend_virtual_currency", {{"virtual_currency_name", std::string("coin")},
                                                  {"value", std::int64_t{250}},
                                                  {"item_name", std::string("level3")}});
  });
}
BENCHMARK(BM_LocalAnalyticsEvent)->Unit(benchmark::kMicrosecond);

void BM_AnalyticsManagerEvent(benchmark::State& state) {
  BenchFolder folder;
  auto analytics = std::make_shared<services::LocalAnalytics>(folder.File("analytics.jsonl"));
  services::ServiceSet set;
  set.analytics = analytics;
  services::ScopedServices installed(std::move(set));
  engine::World world;
  auto* manager = world.CreateObject("AnalyticsManager")->AddComponent<AnalyticsManager>();
  RunEvents(state, *analytics, [&] {
    manager->LogGameEvent(
        "spend_virtual_currency",
        AnalyticsParams{{"virtual_currency_name", "coin"}, {"value", 250}, {"item_name", "level3"}});
  });
}
BENCHMARK(BM_AnalyticsManagerEvent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
