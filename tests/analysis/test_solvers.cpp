// Band L*Lt and dense LU solvers: solutions against direct elimination in
// double precision, the factors' exact forms, the banded elimination against
// the elimination over the whole matrix bit for bit, and the failure reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "analysis/band.h"
#include "analysis/dense.h"
#include "tests/analysis/twobar.h"

namespace {

using model::Mat2;
using model::Vec1;

// Solution of A x = b by Gaussian elimination with partial pivoting, double.
std::vector<double> directSolve(std::vector<std::vector<double>> A, std::vector<double> b) {
  const int n = static_cast<int>(b.size());
  for (int p = 0; p < n; ++p) {
    int r = p;
    for (int i = p + 1; i < n; ++i)
      if (std::fabs(A[i][p]) > std::fabs(A[r][p])) r = i;
    std::swap(A[p], A[r]);
    std::swap(b[p], b[r]);
    for (int i = p + 1; i < n; ++i) {
      const double f = A[i][p] / A[p][p];
      for (int j = p; j < n; ++j) A[i][j] -= f * A[p][j];
      b[i] -= f * b[p];
    }
  }
  std::vector<double> x(n);
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int j = i + 1; j < n; ++j) s -= A[i][j] * x[j];
    x[i] = s / A[i][i];
  }
  return x;
}

// Random matrix with entries only within w of the diagonal; `spd` makes it
// symmetric and diagonally dominant.
std::vector<std::vector<double>> bandedMatrix(int n, int w, bool spd, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<std::vector<double>> A(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (std::abs(i - j) <= w && (!spd || j > i)) A[i][j] = u(rng);
  if (spd) {
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < i; ++j) A[i][j] = A[j][i];
      double s = 1.0;
      for (int j = 0; j < n; ++j) s += j == i ? 0.0 : std::fabs(A[i][j]);
      A[i][i] = static_cast<float>(s);
    }
  }
  return A;
}

class Solvers : public EngineDir {
 protected:
  void SetUp() override {
    EngineDir::SetUp();
    fileio::open(2, "out.rez", fileio::Status::UNKNOWN);
  }
  std::vector<std::string> outputFile() {
    fileio::close(2);
    return lines("out.rez");
  }
};

TEST_F(Solvers, BandSolutionMatchesDirectSolution) {
  std::mt19937 rng(7);
  const struct {
    int neq, mb;
  } cases[] = {{1, 1}, {5, 1}, {12, 3}, {30, 7}, {6, 9}};  // the last: MB beyond NEQ
  for (const auto& c : cases) {
    auto& m = model::M();
    m.NEQ = c.neq, m.MB = c.mb;
    const auto A = bandedMatrix(c.neq, c.mb - 1, true, rng);
    std::map<std::pair<int, int>, int> calls;
    const auto E = [&](int r, int col) {
      ++calls[{r, col}];
      return static_cast<float>(A[r - 1][col - 1]);
    };
    Mat2<float> band(c.mb, c.neq);
    float d = 0.0f;
    ASSERT_EQ(analysis::bandFactor(E, c.neq, c.mb, band, d), 0);
    // Every entry of the upper band is evaluated exactly once.
    int inBand = 0;
    for (int i = 1; i <= c.neq; ++i) inBand += std::min(c.mb, c.neq - i + 1);
    EXPECT_EQ(static_cast<int>(calls.size()), inBand);
    for (const auto& [rc, n] : calls) EXPECT_EQ(n, 1) << rc.first << "," << rc.second;

    std::vector<double> b(c.neq);
    Vec1<float> rhs(c.neq);
    for (int i = 1; i <= c.neq; ++i) rhs(i) = static_cast<float>(b[i - 1] = i % 3 - 1.5);
    analysis::BANDSOLVE(rhs, band);
    const auto x = directSolve(A, b);
    for (int i = 1; i <= c.neq; ++i) EXPECT_NEAR(rhs(i), x[i - 1], 1e-5) << c.neq << " " << i;
  }
}

// The factorisation as written: a packed triangular window copied down the
// diagonal one row at a time, each row stored as it leaves the window.
void plainBand(const std::vector<std::vector<double>>& A, int NEQ, int MB, Mat2<float>& BAND) {
  model::M().MB = MB;
  const auto E = [&](int r, int c) { return r > NEQ || c > NEQ ? 0.0f : static_cast<float>(A[r - 1][c - 1]); };
  const auto W = [](int r, int c) { return analysis::BANDIDX(r, c) - 1; };
  std::vector<float> WIN(static_cast<std::size_t>(MB * (MB + 1) / 2), 0.0f);
  for (int i = 1; i <= NEQ; ++i) {
    if (i == 1) {
      for (int r = 1; r <= MB; ++r)
        for (int c = 1; c <= MB - r + 1; ++c) WIN[W(r, c)] = E(r, r + c - 1);
    } else {
      for (int r = 1; r <= MB - 1; ++r)
        for (int c = 1; c <= MB - r; ++c) WIN[W(r, c)] = WIN[W(r + 1, c)];
      for (int r = 1; r <= MB; ++r) WIN[W(r, MB - r + 1)] = E(i + r - 1, i + MB - 1);
    }
    if (i < NEQ) {
      const float s = std::sqrt(WIN[0]);
      for (int c = 1; c <= MB; ++c) WIN[c - 1] = WIN[c - 1] / s;
      for (int p = 1; p <= MB - 1 && i + p <= NEQ; ++p) {
        const float u = WIN[p];
        if (u != 0.0f)
          for (int q = p; q <= MB - 1; ++q) WIN[W(p + 1, q - p + 1)] = WIN[W(p + 1, q - p + 1)] - WIN[q] * u;
      }
    }
    for (int c = 1; c <= MB; ++c) BAND(c, i) = WIN[c - 1];
  }
}

TEST_F(Solvers, BandFactorEqualsTheWindowAsWrittenBitForBit) {
  std::mt19937 rng(5);
  for (int neq : {1, 2, 9, 40})
    for (int mb : {1, 2, 5, 12}) {
      const auto A = bandedMatrix(neq, mb - 1, true, rng);
      Mat2<float> fast(mb, neq), plain(mb, neq);
      float d = 0.0f;
      ASSERT_EQ(analysis::bandFactor([&](int r, int c) { return static_cast<float>(A[r - 1][c - 1]); }, neq, mb,
                                     fast, d),
                0);
      plainBand(A, neq, mb, plain);
      EXPECT_EQ(std::memcmp(fast.data(), plain.data(), sizeof(float) * fast.count()), 0) << neq << " " << mb;
    }
}

// The band solution as written: the forward elimination skips the exact
// zeros of the factor with a branch, the back substitution sums in double.
void plainSolve(std::vector<float>& x, const Mat2<float>& BAND, int NEQ, int MB) {
  for (int i = 1; i <= NEQ - 1; ++i) {
    x[i - 1] = x[i - 1] / BAND(1, i);
    for (int c = 2; c <= std::min(MB, NEQ - i + 1); ++c)
      if (BAND(c, i) != 0.0f) x[i + c - 2] = x[i + c - 2] - x[i - 1] * BAND(c, i);
  }
  for (int i = NEQ; i >= 1; --i) {
    double S = 0.0;
    for (int c = 2; c <= std::min(MB, NEQ - i + 1); ++c)
      S = S + static_cast<double>(BAND(c, i)) * static_cast<double>(x[i + c - 2]);
    x[i - 1] = static_cast<float>((static_cast<double>(x[i - 1]) - S) / static_cast<double>(BAND(1, i)));
  }
}

// Exact and negative zeros in the factor and the right-hand side, a tiny
// pivot that makes an infinite unknown (whose product with a skipped zero
// would be not a number), and not-a-number entries.
TEST_F(Solvers, BandSolveEqualsTheEliminationAsWrittenBitForBit) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  std::uniform_int_distribution<int> pick(0, 5);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float special[] = {0.0f, -0.0f, 0.0f, -0.0f, inf, nan};
  const struct {
    int neq, mb;
    bool specials;
  } cases[] = {{1, 1, false},  {7, 3, false}, {40, 9, false},   {5, 8, false},
               {33, 17, true}, {12, 4, true}, {300, 70, false}, {150, 40, true}};
  for (const auto& c : cases) {
    auto& m = model::M();
    m.NEQ = c.neq, m.MB = c.mb;
    Mat2<float> band(c.mb, c.neq);
    std::vector<float> x(c.neq);
    for (int i = 1; i <= c.neq; ++i) {
      band(1, i) = 1.0f + std::fabs(u(rng));
      for (int k = 2; k <= c.mb; ++k) band(k, i) = pick(rng) < 3 ? special[pick(rng) % 4] : u(rng);
      x[i - 1] = pick(rng) < 2 ? special[pick(rng) % 4] : u(rng);
    }
    if (c.specials) {
      x[0] = 1e30f, band(1, 1) = 1e-30f;  // an infinite first unknown
      band(2, 1) = 0.0f;
      x[c.neq / 2] = nan;
      band(2, c.neq / 2) = special[5];
    }
    Vec1<float> rhs(c.neq);
    for (int i = 1; i <= c.neq; ++i) rhs(i) = x[i - 1];
    analysis::BANDSOLVE(rhs, band);
    plainSolve(x, band, c.neq, c.mb);
    for (int i = 1; i <= c.neq; ++i) {
      // Which of two operands that are not numbers a sum or a product
      // returns is not fixed by the source: the compiler may swap them,
      // and does so differently from one optimisation to another. So two
      // results that are not numbers are equal; every other result is
      // compared bit for bit.
      if (std::isnan(rhs(i)) && std::isnan(x[i - 1])) continue;
      std::uint32_t a, b;
      std::memcpy(&a, &rhs(i), sizeof a);
      std::memcpy(&b, &x[i - 1], sizeof b);
      EXPECT_EQ(a, b) << c.neq << " " << c.mb << " " << i;
    }
  }
}

// An unknown of the back substitution against its sum in the order of the
// terms, where the sums side by side differ from it: products that cancel
// (so that the quick sum cannot tell the float), an unknown that comes out
// zero, products that are all zeros of either sign, and terms that are not
// numbers or infinite.
TEST(BackValue, EqualsTheSumInOrderBitForBit) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  constexpr int n = 40;
  const auto row = [](auto f) {
    std::vector<float> v(n + 1);
    for (int c = 0; c <= n; ++c) v[static_cast<std::size_t>(c)] = f(c);
    return v;
  };
  const struct {
    const char* what;
    float xi;
    std::vector<float> R, x;  // R[0] the pivot, x[c-1] the unknown of R[c]
  } cases[] = {
      {"plain", 0.75f, row([](int c) { return c == 0 ? 1.5f : 0.01f * static_cast<float>(c % 7) - 0.03f; }),
       row([](int c) { return 0.5f - 0.02f * static_cast<float>(c); })},
      // In order 1 is lost in 1e20 before -1e20 cancels it; summed side by
      // side, 1e20 and -1e20 (16 terms apart) cancel first.
      {"cancelling", 5.0f, row([](int c) {
         return c == 0 ? 1.0f : c == 2 ? 1e20f : c == 3 ? 1.0f : c == 18 ? -1e20f : 0.0f;
       }),
       row([](int) { return 1.0f; })},
      {"cancelling in every sum", 1.0f,
       row([](int c) { return c == 0 ? 3.0f : (c % 2 == 0 ? 1e20f : -1e20f); }),
       row([](int c) { return c == n ? 1.0000001f : 1.0f + 1e-7f * static_cast<float>(c % 3); })},
      {"cancelling to a small rest", 0.5f, row([](int c) { return c == 0 ? 1.0f : (c < n ? 1e15f : 1.0f); }),
       row([](int c) { return c < n ? (c % 2 == 0 ? 1.0f : -1.0f) : 0.25f; })},
      {"zero unknown", 4.0f, row([](int c) { return c == 0 ? 2.0f : (c <= 4 ? 1.0f : 0.0f); }),
       row([](int c) { return c < 4 ? 1.0f : 3.0f; })},
      {"signed zeros", -0.0f, row([](int c) { return c == 0 ? 1.0f : (c % 2 == 0 ? -0.0f : 0.0f); }),
       row([](int c) { return c % 3 == 0 ? -1.0f : 2.0f; })},
      {"not a number", 1.0f, row([](int c) { return c == 0 ? 1.0f : 0.5f; }),
       row([&](int c) { return c == 20 ? nan : 1.0f; })},
      {"infinite", 1.0f, row([](int c) { return c == 0 ? 1.0f : 0.5f; }),
       row([&](int c) { return c == 1 ? inf : 1.0f; })},
      {"infinite times zero", 1.0f, row([](int c) { return c == 0 ? 1.0f : (c == 1 ? 0.0f : 0.5f); }),
       row([&](int c) { return c == 0 ? inf : 1.0f; })},
  };
  for (const auto& t : cases) {
    std::vector<double> xd(t.x.begin(), t.x.end());
    double S = 0.0;
    for (int c = 1; c <= n; ++c)
      S = S + static_cast<double>(t.R[static_cast<std::size_t>(c)]) *
                  static_cast<double>(t.x[static_cast<std::size_t>(c - 1)]);
    const float want = static_cast<float>((static_cast<double>(t.xi) - S) / static_cast<double>(t.R[0]));
    const float got =
        analysis::backValue(t.xi, t.R.data(), t.x.data(), xd.data(), n, analysis::bandforms::kernels());
    std::uint32_t a, b;
    std::memcpy(&a, &got, sizeof a);
    std::memcpy(&b, &want, sizeof b);
    EXPECT_EQ(a, b) << t.what << ": " << got << " against " << want;
  }
}

TEST_F(Solvers, DiagonalBandHoldsRootsAndTheLastPivotUnrooted) {
  const float diag[4] = {4.0f, 2.0f, 9.0f, 3.0f};
  Mat2<float> band(3, 4);
  float d = 0.0f;
  ASSERT_EQ(analysis::bandFactor([&](int r, int c) { return r == c ? diag[r - 1] : 0.0f; }, 4, 3, band, d),
            0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(band(1, i), diag[i - 1] / std::sqrt(diag[i - 1]));
  EXPECT_EQ(band(1, 4), 3.0f);
  EXPECT_EQ(band(2, 3), 0.0f);
  EXPECT_EQ(band(3, 3), 0.0f);  // beyond the last equation
}

TEST_F(Solvers, WindowPlacesArePackedRowAfterRow) {
  model::M().MB = 4;  // rows of 4, 3, 2 and 1 places
  EXPECT_EQ(analysis::BANDIDX(1, 1), 1);
  EXPECT_EQ(analysis::BANDIDX(1, 4), 4);
  EXPECT_EQ(analysis::BANDIDX(2, 1), 5);
  EXPECT_EQ(analysis::BANDIDX(3, 2), 9);
  EXPECT_EQ(analysis::BANDIDX(4, 1), 10);
}

TEST_F(Solvers, BandPivotLimit) {
  // A pivot of exactly 1.0E-12 passes; a smaller, zero or negative one fails,
  // in the last row as in any other.
  const struct {
    float pivot;
    int row;  // the row that carries it
    int fail;
  } cases[] = {{1.0E-12f, 2, 0}, {9.0E-13f, 2, 2}, {0.0f, 3, 3}, {-1.0f, 1, 1}, {0.0f, 1, 1},
               {std::numeric_limits<float>::quiet_NaN(), 2, 2}};
  for (const auto& c : cases) {
    Mat2<float> band(2, 3);
    float d = 5.0f;
    const auto E = [&](int r, int col) { return r != col ? 0.0f : (r == c.row ? c.pivot : 1.0f); };
    EXPECT_EQ(analysis::bandFactor(E, 3, 2, band, d), c.fail) << c.pivot << " row " << c.row;
    if (c.fail) {
      if (!std::isnan(c.pivot)) {
        EXPECT_EQ(d, c.pivot);
      }
      for (int i = c.fail; i <= 3; ++i) EXPECT_EQ(band(1, i), 0.0f);  // only the rows before remain
    }
  }
}

// Node 1 free in X and Y, node 2 free in Y only; concentrated masses.
void massModel(float m1, float m2) {
  auto& m = model::M();
  m.NN = 2, m.NGL = 2, m.MAX = 2, m.NEQ = 3, m.MB = 2, m.IMASS = 0, m.IDT = 0;
  model::allocNodes();
  model::allocRestr();
  m.RESTR(2, 1) = 1;
  model::allocEqmap();
  const int eqs[3][2] = {{1, 1}, {1, 2}, {2, 2}};
  for (int q = 1; q <= 3; ++q) {
    m.EQMAP(q, 1) = eqs[q - 1][0], m.EQMAP(q, 2) = eqs[q - 1][1];
    m.NODES(eqs[q - 1][0]).IEQ(eqs[q - 1][1]) = q;
  }
  m.NODES(1).CMASS = m1;
  m.NODES(2).CMASS = m2;
}

TEST_F(Solvers, MasslessLastEquationFailsWithTheReport) {
  massModel(2.0f, 0.0f);
  Mat2<float> band(2, 3);
  float status = 0.0f;
  analysis::BANDFACT(0, status, band, none);
  EXPECT_EQ(status, -1.0f);
  const auto out = outputFile();
  const std::vector<std::string> want = {
      "", " *** IDT = 0; Time = 0. :", " LINE   3    DIAG= 0.00E+00    STOP L*LT DECOMPOSITION", ""};
  EXPECT_EQ(out, want);
  EXPECT_TRUE(consoleHas("*** IDT = 0; Time =0. :"));
  EXPECT_TRUE(consoleHas(" LINE   3    DIAG= 0.00E+00    STOP L*LT DECOMPOSITION"));
}

TEST_F(Solvers, BandFailureReportInRomanianAtALaterStep) {
  massModel(-4.0f, 1.0f);
  auto& m = model::M();
  m.LANGRO = true, m.IDT = 12, m.DT = 0.05f;
  m.CM = 1.0f, m.CK = 0.0f;  // effective matrix = mass; the stiffness is 0 without elements
  Mat2<float> band(2, 3);
  float status = 0.0f;
  analysis::BANDFACT(1, status, band, none);
  EXPECT_EQ(status, -1.0f);
  const auto out = outputFile();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1], " *** IDT = 12; Timp = 0.6 :");
  EXPECT_EQ(out[2], " LINIA   1    DIAG=-0.40E+01    STOP DESCOMPUNEREA L*LT");
}

TEST_F(Solvers, MassFactorReportHasNoPlaceLine) {
  massModel(1.0f, 0.0f);
  Mat2<float> band(2, 3);
  float status = 0.0f;
  analysis::MASSFACT(status, band, none);
  EXPECT_EQ(status, -1.0f);
  const std::vector<std::string> want = {" LINE   3    DIAG= 0.00E+00    STOP L*LT DECOMPOSITION"};
  EXPECT_EQ(outputFile(), want);
}

// The elimination as written, over the whole matrix.
void plainLU(Mat2<float>& A, int N, Vec1<int>& P) {
  for (int i = 1; i <= N; ++i) P(i) = i;
  for (int p = 1; p <= N; ++p) {
    if (p < N) {
      int r = p;
      for (int i = p + 1; i <= N; ++i)
        if (std::fabs(A(i, p)) > std::fabs(A(r, p))) r = i;
      if (r != p) {
        for (int j = 1; j <= N; ++j) std::swap(A(p, j), A(r, j));
        std::swap(P(p), P(r));
      }
    }
    for (int j = p; j <= N && p > 1; ++j) {
      double S = 0.0;
      for (int m = 1; m <= p - 1; ++m) S = S + static_cast<double>(A(p, m)) * static_cast<double>(A(m, j));
      A(p, j) = static_cast<float>(static_cast<double>(A(p, j)) - S);
    }
    for (int i = p + 1; i <= N; ++i) {
      if (p == 1) {
        A(i, 1) = A(i, 1) / A(1, 1);
        continue;
      }
      double S = 0.0;
      for (int m = 1; m <= p - 1; ++m) S = S + static_cast<double>(A(i, m)) * static_cast<double>(A(m, p));
      A(i, p) = static_cast<float>((static_cast<double>(A(i, p)) - S) / static_cast<double>(A(p, p)));
    }
  }
}

TEST_F(Solvers, BandedEliminationEqualsTheWholeEliminationBitForBit) {
  std::mt19937 rng(11);
  int swaps = 0;
  for (int n : {1, 2, 7, 25, 60}) {
    for (int mb : {1, 2, 3, 6, 70}) {
      model::M().MB = mb;
      const auto src = bandedMatrix(n, mb - 1, false, rng);
      Mat2<float> fast(n, n), plain(n, n);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) fast(i, j) = plain(i, j) = static_cast<float>(src[i - 1][j - 1]);
      Vec1<int> pf(n), pp(n);
      bool ierr = true;
      analysis::LUDECOMP(fast, n, pf, ierr, 0, false);
      if (ierr) continue;  // a tiny pivot: not a case for this comparison
      plainLU(plain, n, pp);
      for (int i = 1; i <= n; ++i) swaps += pp(i) != i;
      EXPECT_EQ(std::memcmp(fast.data(), plain.data(), sizeof(float) * fast.count()), 0) << n << " " << mb;
      EXPECT_EQ(std::memcmp(pf.data(), pp.data(), sizeof(int) * static_cast<std::size_t>(n)), 0);
    }
  }
  EXPECT_GT(swaps, 20);  // the matrices did need interchanges
}

TEST_F(Solvers, DenseSolutionMatchesDirectSolutionWithOneVector) {
  std::mt19937 rng(3);
  const int n = 20;
  model::M().MB = 4;
  const auto src = bandedMatrix(n, 3, false, rng);
  Mat2<float> A(n, n);
  std::vector<double> b(n);
  Vec1<float> rhs(n), sol(n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) A(i, j) = static_cast<float>(src[i - 1][j - 1]);
    rhs(i) = static_cast<float>(b[i - 1] = std::sin(i));
  }
  Vec1<int> perm(n);
  bool ierr = true;
  analysis::LUDECOMP(A, n, perm, ierr, 0, false);
  ASSERT_FALSE(ierr);
  analysis::LUSOLVE(A, rhs, sol, n, perm);
  analysis::LUSOLVE(A, rhs, rhs, n, perm);
  const auto x = directSolve(src, b);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(rhs(i), sol(i));
    EXPECT_NEAR(sol(i), x[i - 1], 1e-4 * std::max(1.0, std::fabs(x[i - 1])));
  }
}

// The solution as written, row after row, against LUSOLVE on factors of
// random values (zeros of both signs among them), over sizes below, at and
// beyond the rows that the forward substitution takes together.
TEST_F(Solvers, DenseSolutionEqualsTheSolutionRowByRowBitForBit) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int trial = 0; trial < 64; ++trial) {
    const int n = trial < 8 ? trial + 1 : 9 + static_cast<int>(rng() % 60);
    Mat2<float> A(n, n);
    Vec1<float> b(n), sol(n);
    Vec1<int> perm(n);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        const unsigned pick = rng() % 8;
        // Off the diagonal, sizes over twelve binary orders up to 1, so
        // that the order of a sum shows in the bits of the unknowns.
        const float size = std::ldexp(1.0f, -static_cast<int>(rng() % 12));
        A(i, j) = i == j ? 1.5f + 0.5f * u(rng) : pick == 0 ? 0.0f : pick == 1 ? -0.0f : u(rng) * size;
      }
      b(i) = u(rng);
      perm(i) = n + 1 - i;
    }
    analysis::LUSOLVE(A, b, sol, n, perm);
    std::vector<float> x(n);
    for (int i = 1; i <= n; ++i) x[i - 1] = b(perm(i));
    for (int i = 2; i <= n; ++i) {
      float S = 0.0f;
      for (int j = 1; j <= i - 1; ++j) S = S + A(i, j) * x[j - 1];
      x[i - 1] = x[i - 1] - S;
    }
    x[n - 1] = x[n - 1] / A(n, n);
    for (int i = n - 1; i >= 1; --i) {
      float S = 0.0f;
      for (int j = i + 1; j <= n; ++j) S = S + A(i, j) * x[j - 1];
      x[i - 1] = (x[i - 1] - S) / A(i, i);
    }
    for (const float v : x) ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(std::memcmp(sol.data(), x.data(), sizeof(float) * x.size()), 0) << "n = " << n;
  }
}

TEST_F(Solvers, PivotSearchKeepsTheSmallerRowOnEqualModuli) {
  Mat2<float> A(3, 3);
  const float v[3][3] = {{1, 2, 0}, {-3, 1, 1}, {3, 0, 2}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) A(i, j) = v[i - 1][j - 1];
  Vec1<int> perm(3, 0);
  for (int i = 1; i <= 3; ++i) perm(i) = i;
  analysis::LUPIVOT(A, 3, perm, 1, 3);
  EXPECT_EQ(perm(1), 2);
  EXPECT_EQ(perm(2), 1);
  EXPECT_EQ(A(1, 1), -3.0f);
  EXPECT_EQ(A(2, 2), 2.0f);
}

TEST_F(Solvers, DensePivotFailureReports) {
  // A zero pivot in row 2 without interchange; a zero last pivot after one.
  const struct {
    float v[3][3];
    bool ro;
    std::vector<std::string> want;
  } cases[] = {
      {{{2, 1, 0}, {1, 0.5f, 0}, {0, 0, 1}},
       false,
       {" IDT: 4", " * Line 2 : Pivot =0.E+00", " Pivot (in modulus) less than 1.E-07",
        " * STOP LU Decomposition."}},
      {{{2, 1, 0}, {1, 1, 1}, {0, 2, 4}},
       true,
       {" IDT: 4", " * Linia 3 : Pivot =0.E+00", " Pivot (in modul) mai mic decat1.E-07",
        " * STOP descompunerea LU."}},
  };
  model::M().MB = 2;
  for (const auto& c : cases) {
    Mat2<float> A(3, 3);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) A(i, j) = c.v[i - 1][j - 1];
    Vec1<int> perm(3);
    bool ierr = false;
    console.clear();
    analysis::LUDECOMP(A, 3, perm, ierr, 4, c.ro);
    EXPECT_TRUE(ierr);
    ASSERT_EQ(console.size(), 4u);
    for (int k = 0; k < 4; ++k) {
      std::string got = console[k];
      while (!got.empty() && got.back() == ' ') got.pop_back();
      EXPECT_EQ(got, c.want[k]);
    }
  }
  EXPECT_EQ(outputFile().size(), 8u);  // the same records in the Output File
}

TEST_F(Solvers, DensePivotThatIsNotANumberFails) {
  model::M().MB = 2;
  Mat2<float> A(2, 2);
  A(1, 1) = std::numeric_limits<float>::quiet_NaN(), A(2, 2) = 1.0f;
  Vec1<int> perm(2);
  bool ierr = false;
  analysis::LUDECOMP(A, 2, perm, ierr, 1, false);
  EXPECT_TRUE(ierr);
}

}  // namespace
