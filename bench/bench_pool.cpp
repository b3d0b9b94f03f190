// The program's pool on jobs like those of the band reduction: many small
// parts of equal work, the caller doing work of its own between the start of
// a job and its wait. Reports the time per job against the work per job.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

#include "platform/pool.h"

namespace {

// About `ns` nanoseconds of work that the compiler keeps.
void busy(int ns) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::nanoseconds(ns);
  while (std::chrono::steady_clock::now() < end) {
  }
}

// Arg 0: parts per job; arg 1: nanoseconds per part; arg 2: nanoseconds of
// the caller's own work per job.
void BM_PoolJob(benchmark::State& state) {
  platform::Pool& pool = platform::pool();
  const int parts = static_cast<int>(state.range(0)), ns = static_cast<int>(state.range(1)),
            own = static_cast<int>(state.range(2));
  const auto part = [ns](int, int) { busy(ns); };
  for (auto _ : state) {
    platform::Pool::Job job(pool, 0, parts, part);
    busy(own);
  }
  state.counters["threads"] = pool.threads();
  state.counters["work_us"] = (parts * static_cast<double>(ns) + own) / 1000.0;
}
BENCHMARK(BM_PoolJob)->Args({90, 300, 10000})->Args({90, 1000, 10000})->Args({400, 1000, 0})->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
