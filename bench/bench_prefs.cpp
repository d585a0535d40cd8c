// Preference store latency on this machine's disk: one read and one write of
// a key in a store with a few hundred keys. Goals: read < 20 us, write < 200 us
// (each write is its own committed transaction). The write mean includes the
// automatic WAL checkpoints (one every ~1000 writes, with an fsync).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/PrefStore.h"

namespace {

namespace fs = std::filesystem;

// A store in a fresh folder under the system temp folder, removed afterwards.
class BenchStore {
 public:
  BenchStore() {
    dir_ = fs::temp_directory_path() / ("tw-bench-prefs-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    store_ = engine::PrefStore::Open((dir_ / "prefs.sqlite").string());
    for (int i = 0; i < 300; ++i) store_->SetString("filler_" + std::to_string(i), std::string(40, 'x'));
    store_->SetInt("Coin", 1);
    store_->SetString("DataPlayerSpin",
                      R"({"totalSpinFreeInDay":0,"totalSpinByAdsInDay":0,"totalSpinByCoinInDay":0})");
  }
  ~BenchStore() {
    store_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  engine::PrefStore& operator*() { return *store_; }

 private:
  fs::path dir_;
  std::unique_ptr<engine::PrefStore> store_;
};

void BM_PrefsReadInt(benchmark::State& state) {
  BenchStore store;
  for (auto _ : state) benchmark::DoNotOptimize((*store).GetInt("Coin"));
  state.SetLabel("goal < 20 us");
}
BENCHMARK(BM_PrefsReadInt)->Unit(benchmark::kMicrosecond);

void BM_PrefsReadString(benchmark::State& state) {
  BenchStore store;
  for (auto _ : state) benchmark::DoNotOptimize((*store).GetString("DataPlayerSpin"));
  state.SetLabel("goal < 20 us");
}
BENCHMARK(BM_PrefsReadString)->Unit(benchmark::kMicrosecond);

void BM_PrefsWriteInt(benchmark::State& state) {
  BenchStore store;
  int coins = 0;
  for (auto _ : state) (*store).SetInt("Coin", ++coins);
  state.SetLabel("goal < 200 us");
}
BENCHMARK(BM_PrefsWriteInt)->Unit(benchmark::kMicrosecond);

void BM_PrefsWriteString(benchmark::State& state) {
  BenchStore store;
  std::string record = R"({"totalSpinFreeInDay":0,"totalSpinByAdsInDay":0,"totalSpinByCoinInDay":0})";
  for (auto _ : state) {
    record[22] = static_cast<char>('0' + state.iterations() % 10);
    (*store).SetString("DataPlayerSpin", record);
  }
  state.SetLabel("goal < 200 us");
}
BENCHMARK(BM_PrefsWriteString)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
