// The band reduction on the effective matrices of the benchmark grids
// (gen_grid.py's space grid of N x N bays: mass plus CK times the bars'
// stiffness, as in a Newmark step), in the form VELKOR_KERNELS chooses. The
// rate counts the multiply-subtract updates the reduction performs, two
// operations each: for every reduced row i and every multiplier U(i, i+p)
// that is not an exact zero, the MB - p entries of row i+p it updates.
// BM_PeakMulSub is the processor's limit for separate multiplies and
// subtracts of single-precision vectors of the same form on one core.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/band.h"
#include "analysis/bandkernel.h"
#include "model/model.h"

namespace {

// The space grid: top nodes (N+1)^2, bottom nodes N^2 at the bay centres,
// numbered row by row with the layers of a row interleaved; the top edge
// nodes pinned; a mass of 10 at every free node.
struct Grid {
  std::vector<std::array<double, 3>> xyz;
  std::vector<std::array<int, 2>> bars;
  std::vector<bool> fixed;
};

Grid spaceGrid(int n) {
  Grid g;
  std::map<std::array<int, 3>, int> idx;  // (layer, i, j) -> node
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      idx[{0, i, j}] = static_cast<int>(g.xyz.size());
      g.xyz.push_back({1.0 * i, 1.0 * j, 0.7});
      g.fixed.push_back(i == 0 || i == n || j == 0 || j == n);
    }
    if (j == n) break;
    for (int i = 0; i < n; ++i) {
      idx[{1, i, j}] = static_cast<int>(g.xyz.size());
      g.xyz.push_back({i + 0.5, j + 0.5, 0.0});
      g.fixed.push_back(false);
    }
  }
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      if (i < n) g.bars.push_back({idx[{0, i, j}], idx[{0, i + 1, j}]});
      if (j < n) g.bars.push_back({idx[{0, i, j}], idx[{0, i, j + 1}]});
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int b = idx[{1, i, j}];
      if (i < n - 1) g.bars.push_back({b, idx[{1, i + 1, j}]});
      if (j < n - 1) g.bars.push_back({b, idx[{1, i, j + 1}]});
      for (int di = 0; di < 2; ++di)
        for (int dj = 0; dj < 2; ++dj) g.bars.push_back({idx[{0, i + di, j + dj}], b});
    }
  return g;
}

// The upper band of M + CK*K (lumped masses of 10, the bars' consistent
// masses, E*A/L0 stiffness along each bar), row i at [i*MB].
struct Band {
  int neq = 0, mb = 0;
  std::vector<float> a;
  analysis::BandPattern
      places;  // the neighbours of every equation (entries other than zero), as the program keeps them
  std::vector<float>
      byColumn;  // the entries of column c at [c*mb + c - r], in the order the reduction takes them
};

Band effectiveBand(int n) {
  const Grid g = spaceGrid(n);
  std::vector<int> eq(g.xyz.size(), -1);
  int neq = 0;
  for (std::size_t k = 0; k < g.xyz.size(); ++k)
    if (!g.fixed[k]) {
      eq[k] = neq;
      neq += 3;
    }
  int mb = 1;
  for (const auto& b : g.bars)
    if (eq[b[0]] >= 0 && eq[b[1]] >= 0) mb = std::max(mb, std::abs(eq[b[0]] - eq[b[1]]) + 3);
  Band band{neq, mb, std::vector<float>(static_cast<std::size_t>(neq) * mb, 0.0f), {}, {}};
  const auto add = [&](int r, int c, float v) {
    if (r < 0 || c < 0) return;
    if (c < r) std::swap(r, c);
    band.a[static_cast<std::size_t>(r) * mb + (c - r)] += v;
  };
  const float CK = 0.25f * 0.001f * 0.001f, EA = 2.1e8f * 1.0e-3f, RHOA = 7.85f * 1.0e-3f;
  for (std::size_t k = 0; k < g.xyz.size(); ++k)
    for (int d = 0; d < 3 && eq[k] >= 0; ++d) add(eq[k] + d, eq[k] + d, 10.0f);
  for (const auto& b : g.bars) {
    const auto &p = g.xyz[static_cast<std::size_t>(b[0])], &q = g.xyz[static_cast<std::size_t>(b[1])];
    const double L = std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
    const float k = CK * EA / static_cast<float>(L), m = RHOA * static_cast<float>(L);
    const int e0 = eq[static_cast<std::size_t>(b[0])], e1 = eq[static_cast<std::size_t>(b[1])];
    for (int d = 0; d < 3; ++d)
      for (int f = 0; f < 3; ++f) {
        const float kk = k * static_cast<float>((q[d] - p[d]) * (q[f] - p[f]) / (L * L));
        const float md = d == f ? m / 3.0f : 0.0f, mo = d == f ? m / 6.0f : 0.0f;
        if (e0 >= 0 && d <= f) add(e0 + d, e0 + f, kk + md);
        if (e1 >= 0 && d <= f) add(e1 + d, e1 + f, kk + md);
        if (e0 >= 0 && e1 >= 0) add(e0 + d, e1 + f, -kk + mo);
      }
  }
  // Every equation's neighbours on both sides of it, ascending.
  band.places.first.push_back(0);
  for (int c = 0; c < neq; ++c) {
    for (int r = std::max(0, c - mb + 1); r < std::min(neq, c + mb); ++r)
      if (band.a[static_cast<std::size_t>(std::min(r, c)) * mb + static_cast<std::size_t>(std::abs(c - r))] !=
          0.0f)
        band.places.eqs.push_back(r + 1);
    band.places.first.push_back(static_cast<int>(band.places.eqs.size()));
  }
  band.byColumn.assign(band.a.size(), 0.0f);
  for (int r = 0; r < neq; ++r)
    for (int k = 0; k < mb && r + k < neq; ++k)
      band.byColumn[static_cast<std::size_t>(r + k) * mb + k] = band.a[static_cast<std::size_t>(r) * mb + k];
  return band;
}

const Band& bandOf(int n) {
  static std::map<int, Band> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, effectiveBand(n)).first;
  return it->second;
}

// The entry function of a grid's band, as the reduction asks for entries.
std::function<float(int, int)> entriesOf(const Band& b) {
  return [&b](int r, int c) { return b.byColumn[static_cast<std::size_t>(c - 1) * b.mb + (c - r)]; };
}

// The entries of its places by column and by row, as the program gives them.
analysis::ColumnEntries columnsOf(const Band& b) {
  return [&b](int c, int k0, int n, float* out) {
    for (int k = k0; k < k0 + n; ++k)
      *out++ = b.byColumn[static_cast<std::size_t>(c - 1) * b.mb + (c - b.places.eqs[static_cast<std::size_t>(k)])];
  };
}
analysis::RowEntries rowsOf(const Band& b) {
  return [&b](int r, int k0, int n, float* out) {
    for (int k = k0; k < k0 + n; ++k)
      *out++ = b.a[static_cast<std::size_t>(r - 1) * b.mb + (b.places.eqs[static_cast<std::size_t>(k)] - r)];
  };
}

// The reduction of a grid's band as the program asks for it.
int reduce(const Band& b, float* U, float& d) {
  const analysis::ColumnEntries columns = columnsOf(b);
  const analysis::RowEntries rows = rowsOf(b);
  return analysis::blockedBandFactor(columns, b.neq, b.mb, U, d, b.places, &rows);
}

// The updates that the reduction performs, from its factor.
double updatesOf(const float* U, int neq, int mb) {
  double count = 0.0;
  for (int i = 0; i + 1 < neq; ++i)
    for (int p = 1; p < mb && i + p < neq; ++p)
      if (U[static_cast<std::size_t>(i) * mb + p] != 0.0f) count += mb - p;
  return count;
}

// The time of a reduction less that of its entries: each iteration also
// calls the entry function at the same places in the same order, alone.
void BM_BandReduction(benchmark::State& state) {
  const Band& b = bandOf(static_cast<int>(state.range(0)));
  model::Mat2<float> U(b.mb, b.neq);  // stored as the program stores its band
  const std::function<float(int, int)> E = entriesOf(b);
  float d = 0.0f;
  double whole = 0.0, entries = 0.0;
  using Clock = std::chrono::steady_clock;
  const std::clock_t cpu0 = std::clock();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const int fail = reduce(b, U.data(), d);
    const auto t1 = Clock::now();
    float sum = 0.0f;
    for (int c = 1; c <= b.neq; ++c)
      for (const int* r = b.places.begin(c); r != b.places.end(c) && *r <= c; ++r) sum += E(*r, c);
    benchmark::DoNotOptimize(sum);
    const auto t2 = Clock::now();
    if (fail != 0) state.SkipWithError("a pivot failed");
    const double w = std::chrono::duration<double>(t1 - t0).count(),
                 e = std::chrono::duration<double>(t2 - t1).count();
    whole += w;
    entries += e;
    state.SetIterationTime(w - e);
  }
  const double flops = 2.0 * updatesOf(U.data(), b.neq, b.mb) * static_cast<double>(state.iterations());
  state.counters["NEQ"] = b.neq;
  state.counters["MB"] = b.mb;
  state.counters["GFLOPs"] = flops / (whole - entries) * 1e-9;
  state.counters["GFLOPs_with_entries"] = flops / whole * 1e-9;
  state.counters["entries_ms"] = entries / static_cast<double>(state.iterations()) * 1e3;
  // The CPU time of the whole process (every thread) per iteration, the
  // separate loop of the entries included.
  state.counters["cpu_ms"] = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC /
                             static_cast<double>(state.iterations()) * 1e3;
  state.SetLabel(std::getenv("VELKOR_KERNELS") != nullptr ? std::getenv("VELKOR_KERNELS") : "widest");
}
BENCHMARK(BM_BandReduction)->Arg(20)->Arg(40)->Arg(60)->Unit(benchmark::kMillisecond)->UseManualTime();

// The reduction as the time loop asks for it: whichever way has been the
// fastest for the band (by groups, by small groups or block after block on
// all cores, or on one thread), the entries included.
void BM_FastestReduction(benchmark::State& state) {
  const Band& b = bandOf(static_cast<int>(state.range(0)));
  model::Mat2<float> U(b.mb, b.neq);
  const analysis::ColumnEntries columns = columnsOf(b);
  const analysis::RowEntries rows = rowsOf(b);
  float d = 0.0f;
  for (auto _ : state)
    if (analysis::fastestBandFactor(columns, rows, b.neq, b.mb, U.data(), d, b.places) != 0)
      state.SkipWithError("a pivot failed");
  state.counters["MB"] = b.mb;
  state.SetLabel(std::getenv("VELKOR_KERNELS") != nullptr ? std::getenv("VELKOR_KERNELS") : "widest");
}
BENCHMARK(BM_FastestReduction)->Arg(20)->Arg(40)->Arg(60)->Unit(benchmark::kMillisecond);

// The band solution with the grid's factor (forward elimination and back
// substitution, as a step's every iteration takes it), a right-hand side
// of ones; each iteration copies the right-hand side in first.
void BM_BandSolution(benchmark::State& state) {
  const Band& b = bandOf(static_cast<int>(state.range(0)));
  model::Mat2<float> U(b.mb, b.neq);
  float d = 0.0f;
  if (reduce(b, U.data(), d) != 0) {
    state.SkipWithError("a pivot failed");
    return;
  }
  model::M().NEQ = b.neq;
  model::M().MB = b.mb;
  const model::Vec1<float> ones(b.neq, 1.0f);
  model::Vec1<float> x;
  for (auto _ : state) {
    x = ones;
    analysis::BANDSOLVE(x, U);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["NEQ"] = b.neq;
  state.counters["MB"] = b.mb;
  state.SetLabel(std::getenv("VELKOR_KERNELS") != nullptr ? std::getenv("VELKOR_KERNELS") : "widest");
}
BENCHMARK(BM_BandSolution)->Arg(20)->Arg(40)->Arg(60)->Unit(benchmark::kMillisecond);

// acc[k] = acc[k] - p * u over 12 independent vectors: one multiply and
// one subtract each, nothing fused. Returns the operations of an iteration.
// (A macro, so that each form's function compiles it for its own set.)
#define VELKOR_MULSUB_LOOP(V, set1, mul, sub, lanes)            \
  constexpr int K = 12;                                         \
  const V p = set1(1e-7f), u = set1(0.999f);                    \
  V acc[K];                                                     \
  for (int k = 0; k < K; ++k) acc[k] = set1(1.0f + k);          \
  for (auto _ : state)                                          \
    for (int it = 0; it < 1000; ++it)                           \
      for (int k = 0; k < K; ++k) {                             \
        V q = mul(p, u);                                        \
        asm("" : "+v"(q));                                      \
        acc[k] = sub(acc[k], q);                                \
      }                                                         \
  for (int k = 0; k < K; ++k) benchmark::DoNotOptimize(acc[k]); \
  return 2.0 * K * 1000 * (lanes)

[[gnu::target("avx512f")]] double peak512(benchmark::State& state) {
  VELKOR_MULSUB_LOOP(__m512, _mm512_set1_ps, _mm512_mul_ps, _mm512_sub_ps, 16);
}
[[gnu::target("avx2")]] double peak256(benchmark::State& state) {
  VELKOR_MULSUB_LOOP(__m256, _mm256_set1_ps, _mm256_mul_ps, _mm256_sub_ps, 8);
}
double peak128(benchmark::State& state) {
  VELKOR_MULSUB_LOOP(__m128, _mm_set1_ps, _mm_mul_ps, _mm_sub_ps, 4);
}

void BM_PeakMulSub(benchmark::State& state) {
  const char* k = std::getenv("VELKOR_KERNELS");
  const std::string form = k != nullptr ? k : "";
  double flops = 0.0;
  if (form == "baseline") {
    flops = peak128(state);
  } else if (form == "avx2" || !__builtin_cpu_supports("avx512f")) {
    flops = peak256(state);
  } else {
    flops = peak512(state);
  }
  state.counters["GFLOPs"] = benchmark::Counter(flops * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PeakMulSub)->UseRealTime();

// The instructions of the AVX2 group kernel's update of a whole strip, and
// nothing else: 3 rows of 3 vectors; per update three multipliers
// broadcast from a row above, three vectors of its next 24 places loaded,
// nine multiplies and nine subtracts. The 240 rows above lie 239 places
// apart, as the band's rows at N = 40 (230 KB: from the second-level
// cache). The bound of that loop's rate on the processor it runs on.
// Returns a sum of the accumulators, which stay in registers.
constexpr int MIX_ROWS = 240, MIX_STRIDE = 239, MIX_PASSES = 16, MIX_R = 3, MIX_C = 3;
[[gnu::target("avx2"), gnu::noinline]] float updateMix256(const float* above) {
  constexpr int R = MIX_R, C = MIX_C;
  __m256 acc[R][C];
  for (int k = 0; k < R; ++k)
    for (int c = 0; c < C; ++c) acc[k][c] = _mm256_set1_ps(1.0f);
  for (int pass = 0; pass < MIX_PASSES; ++pass)
    for (int t = 0; t < MIX_ROWS; ++t) {
      const float* mu = above + static_cast<std::size_t>(t) * MIX_STRIDE;
      __m256 u[R];
      for (int k = 0; k < R; ++k) u[k] = _mm256_broadcast_ss(mu + k);
      for (int c = 0; c < C; ++c) {
        const __m256 s = _mm256_loadu_ps(mu + 8 + 8 * c);
        for (int k = 0; k < R; ++k) acc[k][c] = _mm256_sub_ps(acc[k][c], _mm256_mul_ps(s, u[k]));
      }
    }
  __m256 sum = _mm256_setzero_ps();
  for (int k = 0; k < R; ++k)
    for (int c = 0; c < C; ++c) sum = _mm256_add_ps(sum, acc[k][c]);
  return sum[0];
}

void BM_UpdateMixAvx2(benchmark::State& state) {
  if (!__builtin_cpu_supports("avx2")) {
    state.SkipWithError("no AVX2");
    return;
  }
  const std::vector<float> above(static_cast<std::size_t>(MIX_ROWS) * MIX_STRIDE + 32, 1e-9f);
  for (auto _ : state) benchmark::DoNotOptimize(updateMix256(above.data()));
  const double flops = 2.0 * MIX_PASSES * MIX_ROWS * MIX_R * MIX_C * 8;
  state.counters["GFLOPs"] = benchmark::Counter(flops * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_UpdateMixAvx2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
