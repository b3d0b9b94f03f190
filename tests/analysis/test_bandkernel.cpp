// The blocked band reduction against the reduction row after row, bit for
// bit: the whole band array, the failing row and its pivot. Both run in the
// arithmetic mode of the factorisations (subnormals flushed); bands of
// POOL_MB and more are reduced on all cores. The tests run with the kernels
// of the table in use: tests/CMakeLists.txt runs them once more for every
// form that VELKOR_KERNELS forces (skipping a form the processor cannot
// run), and once with the wide form built on plain lane operations, which
// any processor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/band.h"
#include "analysis/bandforms.h"
#include "analysis/bandkernel.h"
#include "platform/fpmode.h"
#include "tests/casename.h"

namespace {

using model::Mat2;
using model::Vec1;

// The form that VELKOR_KERNELS forces where the processor does not run it:
// the tests of the kernels then have nothing of their own to test.
bool forcedFormMissing() {
  const char* forced = std::getenv("VELKOR_KERNELS");
  return forced != nullptr && *forced != '\0' && std::string(forced) != platform::isaName(platform::kernelIsa());
}

class KernelForm : public testing::Test {
 protected:
  void SetUp() override {
    if (forcedFormMissing()) GTEST_SKIP() << "the processor does not run this form";
  }
};

TEST_F(KernelForm, IsTheForcedOneOrTheWidest) {
  const char* forced = std::getenv("VELKOR_KERNELS");
  const std::string expected =
      forced != nullptr && *forced != '\0' ? forced : platform::isaName(platform::widestIsa());
  EXPECT_EQ(analysis::bandforms::kernels().family, expected);
}

// Every family has its own functions, named after it.
TEST(KernelTable, EachFamilyHasItsOwnForms) {
  using analysis::bandforms::kernelsOf;
  const platform::Isa all[] = {platform::Isa::Baseline, platform::Isa::Avx2, platform::Isa::Avx512};
  for (const platform::Isa a : all) {
    EXPECT_STREQ(kernelsOf(a).family, platform::isaName(a));
    for (const platform::Isa b : all) {
      if (a == b) continue;
      EXPECT_NE(kernelsOf(a).updateRows, kernelsOf(b).updateRows);
      EXPECT_NE(kernelsOf(a).eliminate, kernelsOf(b).eliminate);
    }
  }
}

// Values whose products and differences have edges: zeros of both signs,
// subnormals, infinities, a NaN.
std::vector<float> edgeValues(int n, unsigned seed) {
  const float special[] = {0.0f, -0.0f, 1.0E-40f, -1.0E-39f, std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::max(), 3.0f};
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  std::vector<float> v(static_cast<std::size_t>(n));
  for (auto& x : v) x = rng() % 3 == 0 ? special[rng() % std::size(special)] : u(rng);
  return v;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0);
}

// The forward elimination and the reduction of a row against their plain
// loops, over lengths that end inside and at the end of a vector.
TEST_F(KernelForm, EliminationAndDivisionEqualThePlainLoopsBitForBit) {
  const analysis::bandforms::Kernels& k = analysis::bandforms::kernels();
  for (int n = 0; n <= 70; ++n) {
    const std::vector<float> r = edgeValues(n, 7u * n + 1u), y0 = edgeValues(n, 7u * n + 2u);
    for (const float xi : {1.5f, -0.0f, std::numeric_limits<float>::infinity()}) {
      std::vector<float> y = y0, plain = y0;
      k.eliminate(xi, r.data(), y.data(), n);
      for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (r[at] != 0.0f) plain[at] = plain[at] - xi * r[at];
      }
      EXPECT_TRUE(sameBits(y, plain)) << "eliminate, n = " << n << ", xi = " << xi;
    }
    // A reduced row: divided, copied, and the bits of its exact zeros (bit
    // 5 set or cleared, the others kept).
    std::vector<float> x = y0, plain = y0, copy(static_cast<std::size_t>(n), 7.0f);
    std::vector<std::uint32_t> nz(static_cast<std::size_t>(n), 0xA5A5A5A5u), marked = nz;
    k.reduced(x.data(), n, 1.7f, copy.data(), nz.data(), 1u << 5);
    for (auto& v : plain) v = v / 1.7f;
    for (std::size_t i = 0; i < marked.size(); ++i)
      marked[i] = (marked[i] & ~32u) | (plain[i] != 0.0f ? 32u : 0u);
    EXPECT_TRUE(sameBits(x, plain)) << "divide, n = " << n;
    EXPECT_TRUE(sameBits(copy, plain)) << "copy, n = " << n;
    EXPECT_EQ(nz, marked) << "mark, n = " << n;
    // The eliminations of four rows together, against one after the other.
    const int stride = n + 3;
    const std::vector<float> rows = edgeValues(4 * stride, 7u * n + 3u);
    const float xs[4] = {1.5f, -0.0f, std::numeric_limits<float>::infinity(), -2.25f};
    std::vector<float> y = y0, each = y0;
    k.eliminateRows(xs, rows.data(), stride, y.data(), n);
    for (int g = 0; g < 4; ++g) k.eliminate(xs[g], rows.data() + g * stride, each.data(), n);
    EXPECT_TRUE(sameBits(y, each)) << "eliminateRows, n = " << n;
    // One row's update by one block row.
    std::vector<float> u = y0, ref = y0;
    k.updateRow(r.data(), -1.25f, u.data(), n);
    for (std::size_t i = 0; i < ref.size(); ++i) ref[i] = ref[i] - r[i] * -1.25f;
    EXPECT_TRUE(sameBits(u, ref)) << "updateRow, n = " << n;
    // The sums of products side by side: 16 sums while four products
    // remain, added pairwise, then the last three or fewer apart.
    std::vector<double> yd(y0.begin(), y0.end());
    double sum = 7.0, mag = 7.0, S[17] = {}, A[17] = {};
    k.productSums(r.data(), yd.data(), n, sum, mag);
    for (int i = 0; i < n; ++i) {
      const int lane = i < n / 4 * 4 ? i % 16 : 16;
      const double q = static_cast<double>(r[static_cast<std::size_t>(i)]) * yd[static_cast<std::size_t>(i)];
      S[lane] = S[lane] + q;
      A[lane] = A[lane] + std::fabs(q);
    }
    const auto pairwise = [](const double* L) {
      double T[4];
      for (int l = 0; l < 4; ++l) T[l] = (L[l] + L[4 + l]) + (L[8 + l] + L[12 + l]);
      return (T[0] + T[1]) + (T[2] + T[3]);
    };
    S[16] = pairwise(S) + S[16], A[16] = pairwise(A) + A[16];
    const auto same = [](double a, double b) {
      return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, 8) == 0;
    };
    EXPECT_TRUE(same(sum, S[16]) && same(mag, A[16])) << "productSums, n = " << n;
  }
}

// The band solution row after row: the forward elimination, each row's
// unknown divided by its pivot and eliminated from the later unknowns of
// its band where the factor is not an exact zero, then the back
// substitution.
void solveRowByRow(std::vector<float>& x, const std::vector<float>& band, int NEQ, int MB) {
  const auto R = [&](int i) { return band.data() + static_cast<std::size_t>(i - 1) * MB; };
  for (int i = 1; i <= NEQ - 1; ++i) {
    x[i - 1] = x[i - 1] / R(i)[0];
    for (int c = 2; c <= std::min(MB, NEQ - i + 1); ++c)
      if (R(i)[c - 1] != 0.0f) x[i + c - 2] = x[i + c - 2] - x[i - 1] * R(i)[c - 1];
  }
  for (int i = NEQ; i >= 1; --i) {
    double S = 0.0;
    for (int c = 2; c <= std::min(MB, NEQ - i + 1); ++c)
      S = S + static_cast<double>(R(i)[c - 1]) * x[i + c - 2];
    x[i - 1] = static_cast<float>((static_cast<double>(x[i - 1]) - S) / R(i)[0]);
  }
}

// A factor for the band solution that keeps the unknowns finite: pivots in
// 1..2, the other entries below 1/MB in size, a quarter of them zeros of
// either sign and some subnormal.
std::vector<float> factorBand(int NEQ, int MB, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> band(static_cast<std::size_t>(NEQ) * MB);
  for (std::size_t k = 0; k < band.size(); ++k) {
    if (k % MB == 0) {
      band[k] = 1.5f + 0.5f * u(rng);
      continue;
    }
    const unsigned pick = rng() % 16;
    band[k] = pick < 2 ? 0.0f : pick < 4 ? -0.0f : pick < 5 ? 1.0E-39f * u(rng) : u(rng) / MB;
  }
  return band;
}

// The band solution against the solution row after row, over bands
// narrower and wider than the rows that the elimination takes together,
// the last rows of a band in blocks and alone. A NaN takes one path
// through the same operations; the forms' eliminations are tested with it
// above.
TEST_F(KernelForm, BandSolutionEqualsTheSolutionRowByRowBitForBit) {
  const struct {
    int neq, mb;
  } shapes[] = {{1, 1},  {6, 1},  {9, 4},   {9, 5},    {10, 6},  {11, 5},
                {12, 5}, {40, 7}, {40, 17}, {100, 37}, {30, 64}, {203, 130}};
  auto& m = model::M();
  for (const auto& c : shapes) {
    m.NEQ = c.neq, m.MB = c.mb;
    const std::vector<float> values = factorBand(c.neq, c.mb, 31u * c.neq + c.mb);
    Mat2<float> band(c.mb, c.neq);
    std::copy(values.begin(), values.end(), band.data());
    const std::vector<float> b = factorBand(c.neq, 1, 17u * c.neq + c.mb);
    Vec1<float> rhs(c.neq);
    std::copy(b.begin(), b.end(), rhs.data());
    std::vector<float> plain = b, solved(b.size());
    analysis::BANDSOLVE(rhs, band);
    solveRowByRow(plain, values, c.neq, c.mb);
    std::copy(rhs.data(), rhs.data() + c.neq, solved.begin());
    for (const float v : solved) ASSERT_TRUE(std::isfinite(v));
    EXPECT_TRUE(sameBits(solved, plain)) << "NEQ " << c.neq << ", MB " << c.mb;
  }
}

// The reduction row after row: row i is divided by the root of its pivot,
// then each later row within the band takes its update from row i.
int rowByRow(const std::function<float(int, int)>& E, int NEQ, int MB, Mat2<float>& BAND, float& d) {
  const platform::SubnormalsFlushed flush;
  std::fill(BAND.data(), BAND.data() + BAND.count(), 0.0f);
  const auto col = [&](int i) { return BAND.data() + static_cast<std::size_t>(i - 1) * MB; };
  for (int r = 1; r <= std::min(MB, NEQ); ++r)
    for (int c = 1; c <= MB - r + 1 && r + c - 1 <= NEQ; ++c) col(r)[c - 1] = E(r, r + c - 1);
  for (int i = 1; i <= NEQ; ++i) {
    const int last = i + MB - 1;
    if (i > 1 && last <= NEQ)
      for (int r = 1; r <= MB; ++r) col(i + r - 1)[MB - r] = E(i + r - 1, last);
    float* U = col(i);
    d = U[0];
    if (!(d >= 1.0E-12f)) {
      std::fill(U, BAND.data() + BAND.count(), 0.0f);
      return i;
    }
    if (i == NEQ) break;
    const float s = std::sqrt(d);
    for (int c = 0; c < MB; ++c) U[c] = U[c] / s;
    for (int p = 1; p <= MB - 1 && i + p <= NEQ; ++p) {
      const float u = U[p];
      if (u != 0.0f) {
        float* dst = col(i + p);
        const float* src = U + p;
        for (int k = 0; k < MB - p; ++k) dst[k] = dst[k] - src[k] * u;
      }
    }
  }
  return 0;
}

using testcase::PrintTo;

enum class Kind { Dense, Zeros, Sparse, Tiny, Fails, NaN, Uncoupled };

struct Case {
  std::string name;
  int neq, mb;
  Kind kind;
};

// Upper band of a symmetric matrix, diagonally dominant unless the case
// makes a pivot fail: Zeros has a third of the entries +0 and a sixth -0,
// Sparse nine tenths zeros of both signs (many places stay -0, and a row
// skips the updates of its zero multipliers that the rows of its group
// take), Tiny has off-diagonal entries near 1E-20 whose products are
// subnormal,
// Fails a zero diagonal at two thirds of the rows, NaN one entry that is not
// a number above the diagonal, Uncoupled a row there with no entry but a
// subnormal diagonal: it takes no update (every multiplier of it is a zero,
// those of the rows beside it are not), so its pivot keeps its bits, where
// subtracting a zero product in the arithmetic mode of the factorisations
// would make it +0.
std::vector<float> band(const Case& c) {
  std::mt19937 rng(static_cast<unsigned>(c.neq * 131 + c.mb));
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> A(static_cast<std::size_t>(c.neq) * c.mb, 0.0f);
  for (int i = 0; i < c.neq; ++i)
    for (int k = 1; k < c.mb && i + k < c.neq; ++k) {
      float v = u(rng);
      if (c.kind == Kind::Zeros) {
        const float pick = u(rng);
        if (pick < -0.33f) v = 0.0f;
        if (pick > 0.66f) v = -0.0f;
      }
      if (c.kind == Kind::Sparse) {
        const float pick = u(rng);
        if (pick < 0.9f) v = pick < 0.0f ? 0.0f : -0.0f;
      }
      if (c.kind == Kind::Tiny) v *= 1.0E-20f;
      A[static_cast<std::size_t>(i) * c.mb + k] = v;
    }
  for (int i = 0; i < c.neq; ++i) {
    float s = 1.0f;
    for (int k = 1; k < c.mb; ++k) {
      if (i + k < c.neq) s += std::fabs(A[static_cast<std::size_t>(i) * c.mb + k]);
      if (i - k >= 0) s += std::fabs(A[static_cast<std::size_t>(i - k) * c.mb + k]);
    }
    A[static_cast<std::size_t>(i) * c.mb] = c.kind == Kind::Tiny ? 1.0f + u(rng) * 0.5f : s;
  }
  if (c.kind == Kind::Fails) A[static_cast<std::size_t>(2 * c.neq / 3) * c.mb] = 0.0f;
  if (c.kind == Kind::Uncoupled) {
    const int f = 2 * c.neq / 3;
    for (int k = 1; k < c.mb; ++k) {
      if (f + k < c.neq) A[static_cast<std::size_t>(f) * c.mb + k] = 0.0f;
      if (f - k >= 0) A[static_cast<std::size_t>(f - k) * c.mb + k] = 0.0f;
    }
    A[static_cast<std::size_t>(f) * c.mb] = 1.0E-40f;
  }
  if (c.kind == Kind::NaN && c.neq > 1)
    A[static_cast<std::size_t>(c.neq / 2) * c.mb + (c.mb > 1 && c.neq / 2 + 1 < c.neq ? 1 : 0)] =
        std::numeric_limits<float>::quiet_NaN();
  return A;
}

// The places of a band A (MB x NEQ, the upper band by rows) that do not
// hold +0, with the diagonal, row by row both sides of it, as a loading
// case's pattern lists them.
analysis::BandPattern patternOf(const std::vector<float>& A, const Case& c) {
  analysis::BandPattern p;
  const auto at = [&](int r, int col) {
    return A[static_cast<std::size_t>(r - 1) * c.mb + static_cast<std::size_t>(col - r)];
  };
  p.first.push_back(0);
  for (int i = 1; i <= c.neq; ++i) {
    for (int j = std::max(1, i - c.mb + 1); j <= std::min(c.neq, i + c.mb - 1); ++j) {
      const float v = at(std::min(i, j), std::max(i, j));
      if (i == j || v != 0.0f || std::signbit(v)) p.eqs.push_back(j);
    }
    p.first.push_back(static_cast<int>(p.eqs.size()));
  }
  return p;
}

class BlockedReduction : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (forcedFormMissing()) GTEST_SKIP() << "the processor does not run this form";
  }
};

TEST_P(BlockedReduction, EqualsTheRowByRowReductionBitForBit) {
  const Case& c = GetParam();
  const std::vector<float> A = band(c);
  int calls = 0;
  const auto E = [&](int r, int col) {
    ++calls;
    return A[static_cast<std::size_t>(r - 1) * c.mb + static_cast<std::size_t>(col - r)];
  };
  Mat2<float> blocked(c.mb, c.neq), plain(c.mb, c.neq);
  float d1 = 7.0f, d2 = 7.0f;
  const int r1 = analysis::bandFactor(E, c.neq, c.mb, blocked, d1);
  const int r2 = rowByRow(E, c.neq, c.mb, plain, d2);
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(std::memcmp(&d1, &d2, sizeof d1), 0) << d1 << " " << d2;
  EXPECT_EQ(std::memcmp(blocked.data(), plain.data(), sizeof(float) * plain.count()), 0);
  // The same with the entries of the places that are not +0 asked for by
  // column, each once, the columns in order.
  const analysis::BandPattern places = patternOf(A, c);
  long last = 0;
  bool inOrder = true;
  const analysis::ColumnEntries byColumn = [&](int col, int k0, int n, float* out) {
    for (int k = k0; k < k0 + n; ++k) {
      const int r = places.eqs[static_cast<std::size_t>(k)];
      const long at = static_cast<long>(col) * c.neq + r;
      inOrder = inOrder && at > last && r <= col;
      last = at;
      *out++ = E(r, col);
    }
  };
  Mat2<float> columns(c.mb, c.neq);
  float d3 = 7.0f;
  EXPECT_EQ(analysis::bandFactor(byColumn, c.neq, c.mb, columns, d3, places), r2);
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(std::memcmp(&d3, &d2, sizeof d3), 0) << d3 << " " << d2;
  EXPECT_EQ(std::memcmp(columns.data(), plain.data(), sizeof(float) * plain.count()), 0);
  // And with them by row as well, which the bands of all cores take by
  // groups of rows, on several threads: every entry of a row once, the
  // columns from its own.
  std::vector<std::atomic<int>> rowCalls(static_cast<std::size_t>(c.neq) + 1);
  std::atomic<bool> ownColumns{true};
  const analysis::RowEntries byRow = [&](int r, int k0, int n, float* out) {
    rowCalls[static_cast<std::size_t>(r)].fetch_add(1);
    for (int k = k0; k < k0 + n; ++k) {
      const int col = places.eqs[static_cast<std::size_t>(k)];
      if (col < r || col >= r + c.mb) ownColumns = false;
      *out++ = A[static_cast<std::size_t>(r - 1) * c.mb + static_cast<std::size_t>(col - r)];
    }
  };
  Mat2<float> rows(c.mb, c.neq, 5.0f);
  float d4 = 7.0f;
  EXPECT_EQ(analysis::bandFactor(byColumn, c.neq, c.mb, rows, d4, places, &byRow), r2);
  EXPECT_TRUE(ownColumns);
  EXPECT_EQ(std::memcmp(&d4, &d2, sizeof d4), 0) << d4 << " " << d2;
  EXPECT_EQ(std::memcmp(rows.data(), plain.data(), sizeof(float) * plain.count()), 0);
  for (const auto& calls : rowCalls) EXPECT_LE(calls.load(), 1);
  if (c.kind == Kind::Fails) {
    EXPECT_EQ(r1, 2 * c.neq / 3 + 1);
  } else if (c.kind == Kind::Uncoupled) {
    EXPECT_EQ(r1, 2 * c.neq / 3 + 1);
    EXPECT_EQ(d1, 1.0E-40f);
  } else if (c.kind == Kind::NaN) {
    EXPECT_GT(r1, 0);
  } else {
    EXPECT_EQ(r1, 0);
  }
}

// A case's band with its entries one by one, and at the places of its
// pattern by column and by row, as a loading case gives them.
struct Entries {
  explicit Entries(const Case& c)
      : c(c),
        A(band(c)),
        E([this](int r, int col) {
          return A[static_cast<std::size_t>(r - 1) * this->c.mb + static_cast<std::size_t>(col - r)];
        }),
        places(patternOf(A, c)),
        byColumn([this](int col, int k0, int n, float* out) {
          for (int k = k0; k < k0 + n; ++k) *out++ = E(places.eqs[static_cast<std::size_t>(k)], col);
        }),
        byRow([this](int r, int k0, int n, float* out) {
          for (int k = k0; k < k0 + n; ++k) *out++ = E(r, places.eqs[static_cast<std::size_t>(k)]);
        }) {}
  const Case c;
  const std::vector<float> A;
  const std::function<float(int, int)> E;
  const analysis::BandPattern places;
  const analysis::ColumnEntries byColumn;
  const analysis::RowEntries byRow;
};

// Many reductions one after another on all cores, the threads' jobs short
// and close together, block after block, by groups and by the way that has
// been the fastest: a job that took part of the next one's rows, or ran a
// row twice, would change the bits.
TEST(BlockedReductionOnAllCores, BackToBackReductionsGiveTheSameBits) {
  const Case c{"BackToBack", 3 * analysis::POOL_MB, analysis::POOL_MB, Kind::Zeros};
  const Entries e(c);
  const auto& E = e.E;
  const auto& places = e.places;
  const auto& byColumn = e.byColumn;
  const auto& byRow = e.byRow;
  Mat2<float> plain(c.mb, c.neq), blocked(c.mb, c.neq), grouped(c.mb, c.neq);
  float d = 0.0f;
  ASSERT_EQ(rowByRow(E, c.neq, c.mb, plain, d), 0);
  for (int k = 0; k < 60; ++k) {
    ASSERT_EQ(analysis::bandFactor(E, c.neq, c.mb, blocked, d), 0);
    ASSERT_EQ(std::memcmp(blocked.data(), plain.data(), sizeof(float) * plain.count()), 0)
        << "reduction " << k;
    ASSERT_EQ(analysis::bandFactor(byColumn, c.neq, c.mb, grouped, d, places, &byRow), 0);
    ASSERT_EQ(std::memcmp(grouped.data(), plain.data(), sizeof(float) * plain.count()), 0)
        << "reduction by groups " << k;
    // Whichever way is the fastest so far, and the others as they are tried.
    ASSERT_EQ(analysis::fastestBandFactor(byColumn, byRow, c.neq, c.mb, grouped.data(), d, places), 0);
    ASSERT_EQ(std::memcmp(grouped.data(), plain.data(), sizeof(float) * plain.count()), 0)
        << "the fastest reduction " << k;
  }
}

// The way of a narrower band is chosen too, among the same ones, each of
// them tried: the same bits in every reduction.
TEST(BlockedReductionOnAllCores, TheFastestWayOfANarrowerBandGivesTheSameBits) {
  const Case c{"Narrower", 700, 120, Kind::Sparse};
  const Entries e(c);
  const auto& E = e.E;
  const auto& places = e.places;
  const auto& byColumn = e.byColumn;
  const auto& byRow = e.byRow;
  Mat2<float> plain(c.mb, c.neq), chosen(c.mb, c.neq);
  float d = 0.0f, d1 = 0.0f;
  const int fail = rowByRow(E, c.neq, c.mb, plain, d);
  for (int k = 0; k < 40; ++k) {
    ASSERT_EQ(analysis::fastestBandFactor(byColumn, byRow, c.neq, c.mb, chosen.data(), d1, places), fail);
    ASSERT_EQ(std::memcmp(chosen.data(), plain.data(), sizeof(float) * plain.count()), 0) << "reduction " << k;
    ASSERT_EQ(std::memcmp(&d1, &d, sizeof d), 0) << "reduction " << k;
  }
}

// An entry function that throws while the workers update rows: the
// exception reaches the caller once the started job has ended, and the next
// reduction on the same threads gives the bits of the reduction row by row.
TEST(BlockedReductionOnAllCores, EntryThatThrowsEndsTheReductionAndThePoolGoesOn) {
  const Case c{"Throws", 3 * analysis::POOL_MB, analysis::POOL_MB, Kind::Dense};
  const std::vector<float> A = band(c);
  const auto entry = [&](int r, int col) {
    return A[static_cast<std::size_t>(r - 1) * c.mb + static_cast<std::size_t>(col - r)];
  };
  const auto throwing = [&](int r, int col) {
    if (col == 2 * c.neq / 3) throw std::runtime_error("entry");
    return entry(r, col);
  };
  Mat2<float> plain(c.mb, c.neq), blocked(c.mb, c.neq);
  float d = 0.0f;
  EXPECT_THROW(analysis::bandFactor(throwing, c.neq, c.mb, blocked, d), std::runtime_error);
  ASSERT_EQ(rowByRow(entry, c.neq, c.mb, plain, d), 0);
  ASSERT_EQ(analysis::bandFactor(entry, c.neq, c.mb, blocked, d), 0);
  EXPECT_EQ(std::memcmp(blocked.data(), plain.data(), sizeof(float) * plain.count()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bands, BlockedReduction,
    testing::Values(Case{"OneRow", 1, 1, Kind::Dense}, Case{"DiagonalOnly", 50, 1, Kind::Dense},
                    Case{"NarrowBand", 100, 3, Kind::Dense}, Case{"BandWiderThanMatrix", 20, 45, Kind::Dense},
                    Case{"OneBlockExactly", 32, 10, Kind::Dense}, Case{"BlockAndOneRow", 33, 33, Kind::Dense},
                    Case{"WideBandOnAllCores", 400, analysis::POOL_MB + 5, Kind::Dense},
                    Case{"ExactAndNegativeZeros", 300, 40, Kind::Zeros},
                    Case{"ZerosOnAllCores", 500, analysis::POOL_MB + 20, Kind::Zeros},
                    Case{"ZerosWiderThanMatrix", 30, 64, Kind::Zeros},
                    Case{"MostlyZerosOfBothSigns", 300, 40, Kind::Sparse},
                    Case{"ZerosOverStripsAndAPart", 260, 150, Kind::Zeros},
                    Case{"MostlyZerosOverStrips", 400, 129, Kind::Sparse},
                    Case{"SubnormalProductsOnAllCores", 400, analysis::POOL_MB, Kind::Tiny},
                    Case{"FailingPivot", 90, 12, Kind::Fails},
                    Case{"FailingPivotOnAllCores", 400, analysis::POOL_MB + 3, Kind::Fails},
                    Case{"FailingLastRow", 1, 1, Kind::Fails},
                    Case{"SubnormalPivotOfAnUncoupledRow", 200, 70, Kind::Uncoupled},
                    Case{"NotANumber", 120, 20, Kind::NaN},
                    Case{"NotANumberOnAllCores", 400, analysis::POOL_MB + 1, Kind::NaN},
                    Case{"NotANumberWiderThanMatrix", 10, 30, Kind::NaN}),
    [](const testing::TestParamInfo<Case>& p) { return p.param.name; });

}  // namespace
