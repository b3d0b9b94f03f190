// Node records of a work file as the time loop uses them: for every step,
// the previous step's record of each node is read and the current one
// written (record = step*NN + node, 8*NGL bytes), against the same loop over
// an array held in memory.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace {

constexpr int NGL = 3;
constexpr int NN = 10000;
constexpr int STEPS = 1000;
constexpr int U01 = 8;

using Motion = std::array<float, 2 * NGL>;  // displacements, then velocities

void advance(Motion& m) {
  for (int d = 0; d < NGL; ++d) m[d] = m[d] + 0.01f * m[NGL + d];
}

void BM_WorkFileRecords(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path start = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / "velkor_bench_workfiles";
  fs::create_directories(dir);
  fs::current_path(dir);
  for (auto _ : state) {
    fs::remove("u01.unf");
    fileio::open(U01, "u01.unf", fileio::Status::NEW, fileio::Access::DIRECT, fileio::Form::DEFAULT,
                 static_cast<int>(sizeof(Motion)));
    Motion m{};
    m.fill(1.0f);
    for (int n = 1; n <= NN; ++n) fileio::dwrite(U01, n, m.data(), sizeof m);
    for (int step = 1; step <= STEPS; ++step) {
      for (int n = 1; n <= NN; ++n) {
        fileio::dread(U01, (step - 1) * NN + n, m.data(), sizeof m);
        advance(m);
        fileio::dwrite(U01, step * NN + n, m.data(), sizeof m);
      }
    }
    fileio::close(U01);  // every buffered record on disk
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * 2LL * NN * STEPS);
  fs::current_path(start);
  fs::remove_all(dir);
}

void BM_MemoryArray(benchmark::State& state) {
  std::vector<Motion> history(static_cast<std::size_t>(STEPS + 1) * NN);
  for (auto _ : state) {
    Motion m{};
    m.fill(1.0f);
    for (int n = 1; n <= NN; ++n) history[n - 1] = m;
    for (int step = 1; step <= STEPS; ++step) {
      for (int n = 1; n <= NN; ++n) {
        m = history[static_cast<std::size_t>((step - 1) * NN + n - 1)];
        advance(m);
        history[static_cast<std::size_t>(step * NN + n - 1)] = m;
      }
    }
    benchmark::DoNotOptimize(history.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2LL * NN * STEPS);
}

BENCHMARK(BM_WorkFileRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MemoryArray)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
