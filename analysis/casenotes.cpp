#include "analysis/casenotes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/assembly.h"
#include "analysis/band.h"
#include "model/steps.h"
#include "reports/runnotes.h"

namespace analysis {

using model::M;
using model::REAL;

namespace {

// Enough for the quotient of a power iteration to come within a few per cent
// of the largest eigenvalue unless the two largest lie closer than that,
// where either serves the estimate.
constexpr int POWER_STEPS = 40;

// K and M at step 0, row by row at the places where either can be nonzero,
// in double.
struct Rows {
  std::vector<std::size_t> first{0};
  std::vector<int> cols;
  std::vector<double> k, m;
  void product(const std::vector<double>& x, std::vector<double>& kx, std::vector<double>& mx) const {
    for (std::size_t i = 0; i + 1 < first.size(); ++i) {
      double a = 0.0, b = 0.0;
      for (std::size_t p = first[i]; p < first[i + 1]; ++p) {
        const double xj = x[static_cast<std::size_t>(cols[p] - 1)];
        a += k[p] * xj;
        b += m[p] * xj;
      }
      kx[i] = a;
      mx[i] = b;
    }
  }
};

Rows step0Rows(const Assembly& a) {
  const auto& m = M();
  Rows r;
  for (int I = 1; I <= m.NEQ; ++I) {
    a.forRow(I, a.pattern(), [&](int J, const EntryPlace& q) {
      const double k = a.stiff(q), mass = a.mass(q);
      if (k == 0.0 && mass == 0.0) return;
      r.cols.push_back(J);
      r.k.push_back(k);
      r.m.push_back(mass);
    });
    r.first.push_back(r.cols.size());
  }
  return r;
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

double largestOf(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s = std::max(s, std::fabs(x));
  return s;
}

// A start with a part in every mode, and no symmetry of the model's own.
std::vector<double> startVector(int n) {
  std::vector<double> x(static_cast<std::size_t>(n));
  std::uint32_t s = 12345u;
  for (double& v : x) {
    s = s * 1103515245u + 12345u;
    v = static_cast<double>((s >> 8) & 0xFFFFu) / 65536.0 - 0.5;
  }
  return x;
}

}  // namespace

void StepTally::count(int ITER) {
  const auto& m = M();
  if (ITER != m.LNIT || m.CORMAX <= m.EPS) return;
  if (steps == 0) first = model::stepTime(m.IDT);
  ++steps;
  if (std::isnan(m.CORMAX))
    largest = m.CORMAX;
  else if (!std::isnan(largest))
    largest = std::max(largest, m.CORMAX);
}

double highestOmega(const model::Mat2<REAL>& BAND, const Assembly& a) {
  const int n = M().NEQ;
  if (n <= 0) return 0.0;
  const Rows rows = step0Rows(a);
  std::vector<double> x = startVector(n), kx(x.size()), mx(x.size());
  model::Vec1<REAL> r(n);
  double rho = 0.0;
  for (int it = 0; it < POWER_STEPS; ++it) {
    rows.product(x, kx, mx);
    const double xmx = dot(x, mx);
    if (!(xmx > 0.0)) return 0.0;
    rho = dot(x, kx) / xmx;
    // Next iterate M^-1 K x, scaled so that the single-precision solve
    // neither overflows nor loses it.
    const double scale = largestOf(kx);
    if (!(scale > 0.0) || !std::isfinite(scale)) break;
    for (int i = 1; i <= n; ++i) r(i) = static_cast<REAL>(kx[static_cast<std::size_t>(i - 1)] / scale);
    BANDSOLVE(r, BAND);
    for (int i = 1; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] = static_cast<double>(r(i));
    const double size = largestOf(x);
    if (!(size > 0.0) || !std::isfinite(size)) break;
    for (double& v : x) v /= size;
  }
  return rho > 0.0 && std::isfinite(rho) ? std::sqrt(rho) : 0.0;
}

void checkStability(const model::Mat2<REAL>& BAND, const Assembly& a) {
  const auto& m = M();
  const double omega = highestOmega(BAND, a);
  if (omega * static_cast<double>(m.DT) >= std::sqrt(6.0)) reports::noteUnstable(static_cast<REAL>(omega), m.DT);
}

void noteCaseEnd(float STATUS, const StepTally& tally) {
  const auto& m = M();
  if (tally.steps > 0) reports::noteUnconverged(tally.steps, m.LNIT, m.EPS, tally.first, tally.largest);
  if (STATUS != 1.0f) return;
  const REAL at = model::stepTime(m.IDT);
  const REAL last = std::max(model::stepTime(m.IDT - 1), 0.0f);
  bool all = m.NEL > 0;
  for (int e = 1; e <= m.NEL && all; ++e) all = m.STATES(e).ISEG < 0;
  if (all)
    reports::noteAllBroken(m.ICASE, at, last);
  else
    reports::noteAnswerNo(m.ICASE, at, last);
}

}  // namespace analysis
