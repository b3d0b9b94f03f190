// Banded L*Lt factorisation and solution: the entries, the failure reports and
// the substitutions; the reduction itself is in bandkernel.cpp.
#include "analysis/band.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/assembly.h"
#include "analysis/bandforms.h"
#include "analysis/bandkernel.h"
#include "fileio/fileio.h"
#include "model/steps.h"
#include "reports/helpers.h"

namespace analysis {

using model::M;
using model::Mat2;
using model::Vec1;

namespace {

bool rayleigh(const model::Model& m) { return m.LDAMP && m.IDAMP == 1; }

// Entry of the effective matrix CM*M + CK*K + CC*C; the mass matrix alone at
// step 0. The dense path serves the other damping types after step 0. The
// model, the assembly's terms and the coefficients are taken once for the
// entries of an assembly (a copy of it, local to a loop of entries, keeps
// them in registers).
struct EffEntry {
  explicit EffEntry(const model::Model& m, const Assembly& a)
      : m(m), k(a.terms()), step0(m.IDT == 0), damped(rayleigh(m)), CM(m.CM), CK(m.CK), CC(m.CC) {}
  REAL operator()(const EntryPlace& q) const {
    return (*this)(termPlace(m, q), [&] { return q; });
  }
  // The entry at a place by its term place `at` (the pattern holds them);
  // place() gives the place where a term is to be evaluated. Each part is
  // asked for only where it counts.
  template <class Place>
  REAL operator()(int at, const Place& place) const {
    const REAL mass = massAt(m, at, place, k);
    if (step0) return mass;
    REAL e = CM * mass;
    const REAL st = stiffAt(m, at, place, k);
    if (damped) return (CK * st + CC * raylAt(m, at, place, k)) + e;
    return CK * st + e;
  }
  const model::Model& m;
  const KeptTerms k;
  const bool step0, damped;
  const REAL CM, CK, CC;
};

// The element terms that the effective entries read.
unsigned effTerms(const model::Model& m) {
  if (m.IDT == 0) return MASS_TERMS;
  return MASS_TERMS | STIFF_TERMS | (rayleigh(m) ? raylTerms(m) : 0u);
}

// Factorises the effective matrix; with the loading case's pattern its
// entries take their joining elements from it, column after column as the
// factorisation takes them.
int effFactor(const model::Model& m, Mat2<REAL>& BAND, REAL& d, Assembly& a) {
  a.computeTerms(effTerms(m));  // the states stand while the band is assembled
  const EffEntry eff(m, a);
  const auto entry = [&](int r, int c) { return eff(a.place(r, c)); };
  int row = 0;
  const BandPattern* p = a.pattern();
  if (const BandPattern* only = a.leaveOutBeyond(entry)) {
    // The entry (r, c) of a place of column c takes the joining element of
    // the node of r towards that of c, and so does the place of row r.
    // Each entry by the term place of its place; the place itself only where
    // a term is to be evaluated.
    const auto column = [&](int c, int k0, int n, REAL* out) {
      const EffEntry e = eff;
      const int nJ = m.EQMAP(c, 1), dJ = m.EQMAP(c, 2);
      for (int k = k0; k < k0 + n; ++k) {
        const auto place = [&] {
          const int r = only->eqs[static_cast<std::size_t>(k)];
          return EntryPlace{m.EQMAP(r, 1), m.EQMAP(r, 2), nJ, dJ, only->colJoin[static_cast<std::size_t>(k)]};
        };
        *out++ = e(only->colTerms[static_cast<std::size_t>(k)], place);
      }
    };
    const RowEntries byRow = [&](int r, int k0, int n, REAL* out) {
      const EffEntry e = eff;
      const int nI = m.EQMAP(r, 1), dI = m.EQMAP(r, 2);
      for (int k = k0; k < k0 + n; ++k) {
        const auto place = [&] {
          const int c = only->eqs[static_cast<std::size_t>(k)];
          return EntryPlace{nI, dI, m.EQMAP(c, 1), m.EQMAP(c, 2), only->joins[static_cast<std::size_t>(k)]};
        };
        *out++ = e(only->rowTerms[static_cast<std::size_t>(k)], place);
      }
    };
    row = m.NEQ > 0 && m.MB >= 1 ? fastestBandFactor(column, byRow, m.NEQ, m.MB, BAND.data(), d, *only)
                                 : bandFactor(column, m.NEQ, m.MB, BAND, d, *only);
  } else if (p != nullptr) {
    ColumnJoins join(*p);
    row =
        bandFactor([&](int r, int c) { return eff(entryPlace(m, r, c, join(r, c))); }, m.NEQ, m.MB, BAND, d);
  } else {
    row = bandFactor(entry, m.NEQ, m.MB, BAND, d);
  }
  a.freeTerms();
  return row;
}

void writePivotLine(int unit, int row, REAL d, bool final) {
  static const fileio::Format EN("(' ','LINE',I4,TR4,'DIAG=',E9.2,TR4,'STOP L*LT DECOMPOSITION',/)");
  static const fileio::Format RO("(' ','LINIA',I4,TR4,'DIAG=',E9.2,TR4,'STOP DESCOMPUNEREA L*LT',/)");
  static const fileio::Format EN1("(' ','LINE',I4,TR4,'DIAG=',E9.2,TR4,'STOP L*LT DECOMPOSITION')");
  static const fileio::Format RO1("(' ','LINIA',I4,TR4,'DIAG=',E9.2,TR4,'STOP DESCOMPUNEREA L*LT')");
  const bool ro = M().LANGRO;
  const fileio::Format& f = final ? (ro ? RO : EN) : (ro ? RO1 : EN1);
  fileio::writef(unit, f, {row, d});
}

// The report of a failed pivot of row i: where (step and time), then which row.
void bandFailure(int row, REAL d) {
  const auto& m = M();
  static const fileio::Format TF("(F10.4)");
  fileio::FText<10> timeText;
  fileio::writet(timeText, TF, {model::stepTime(m.IDT)});
  reports::TIDYNUM(timeText);
  const std::string t = timeText.trim();
  const int w = reports::INTWIDTH(m.IDT);
  static const fileio::Format AOUT_EN("(/,' *** IDT = ',I<1>,'; Time = ',A,' :')");
  static const fileio::Format AOUT_RO("(/,' *** IDT = ',I<1>,'; Timp = ',A,' :')");
  static const fileio::Format ACON_EN("(/,'*** IDT = ',I<1>,'; Time =',A,' :')");
  static const fileio::Format ACON_RO("(/,'*** IDT = ',I<1>,'; Timp =',A,' :')");
  fileio::writef(2, m.LANGRO ? AOUT_RO : AOUT_EN, {m.IDT, t}, {w});
  fileio::writef(fileio::CONERR, m.LANGRO ? ACON_RO : ACON_EN, {m.IDT, t}, {w});
  writePivotLine(2, row, d, true);
  writePivotLine(fileio::CONERR, row, d, true);
}

// The sum of R[c]*x[c] for c < n, in double and in the order of c, as the
// back substitution takes it where the sums side by side do not tell its
// float (backValue). Each product of two floats is exact in double, so the
// products are formed ahead of the sum, PRODUCTS at a time (the compiler
// vectorises them), and the chain of additions, which no thread or lane
// can shorten without changing the bits, only adds them.
double laterSum(const REAL* R, const REAL* x, int n) {
  constexpr int PRODUCTS = 16;
  double S = 0.0;
  int c = 0;
  for (; c + PRODUCTS <= n; c += PRODUCTS) {
    double p[PRODUCTS];
    for (int j = 0; j < PRODUCTS; ++j) p[j] = static_cast<double>(R[c + j]) * static_cast<double>(x[c + j]);
    for (int j = 0; j < PRODUCTS; ++j) S = S + p[j];
  }
  for (; c < n; ++c) S = S + static_cast<double>(R[c]) * static_cast<double>(x[c]);
  return S;
}

// Asks the processor for the cache lines of the n places from p, ahead of
// their use. A band wider than the caches comes from memory in every
// solution: the back substitution walks it from the last row to the first,
// against the direction that the processor's own prefetching follows, and
// its chain of additions waits on every load; the forward elimination asks
// for the rows two blocks ahead.
void prefetchPlaces(const REAL* p, int n) {
  constexpr int LINE = 64 / sizeof(REAL);
  for (int k = 0; k < n; k += LINE) __builtin_prefetch(p + k, 0, 3);
}

}  // namespace

int BANDIDX(const int& r, const int& c) { return (r - 1) * (2 * M().MB - r + 2) / 2 + c; }

int bandFactor(const std::function<REAL(int, int)>& E, int NEQ, int MB, Mat2<REAL>& BAND, REAL& d,
               const BandPattern* places) {
  if (NEQ <= 0 || MB < 1) {
    std::fill(BAND.data(), BAND.data() + BAND.count(), 0.0f);
    if (NEQ <= 0) return 0;
    d = 0.0f;  // no band: nothing can stand on the diagonal
    return 1;
  }
  return blockedBandFactor(E, NEQ, MB, BAND.data(), d, places);
}

int bandFactor(const ColumnEntries& E, int NEQ, int MB, Mat2<REAL>& BAND, REAL& d, const BandPattern& places,
               const RowEntries* byRow) {
  if (NEQ <= 0 || MB < 1) return bandFactor([](int, int) { return 0.0f; }, NEQ, MB, BAND, d);
  return blockedBandFactor(E, NEQ, MB, BAND.data(), d, places, byRow);
}

void BANDFACT(const int& KREC, float& STATUS, Mat2<REAL>& BAND, Assembly& a) {
  (void)KREC;  // the entries of the band path do not depend on the velocities
  const auto& m = M();
  STATUS = 0.0f;
  REAL d = 0.0f;
  const int row = effFactor(m, BAND, d, a);
  if (row == 0) return;
  bandFailure(row, d);
  STATUS = -1.0f;
}

void MASSFACT(float& STATUS, Mat2<REAL>& BAND, const Assembly& a) {
  const auto& m = M();
  STATUS = 0.0f;
  REAL d = 0.0f;
  const auto mass = [&](int r, int c) { return a.mass(a.place(r, c)); };
  const int row = bandFactor(mass, m.NEQ, m.MB, BAND, d, a.leaveOutBeyond(mass));
  if (row == 0) return;
  writePivotLine(2, row, d, false);
  writePivotLine(fileio::CONERR, row, d, false);
  STATUS = -1.0f;
}

void BANDSOLVE(Vec1<REAL>& RHS, const Mat2<REAL>& BAND) {
  const auto& m = M();
  const int NEQ = m.NEQ, MB = m.MB;
  if (NEQ <= 0 || MB < 1) return;
  REAL* x = RHS.data();  // x[i-1] is RHS(i)
  // R[c-1] is BAND(c, i).
  const auto row = [&](int i) {
    return BAND.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(MB);
  };
  const bandforms::Kernels& k = bandforms::kernels();
  // Row i: x(i) divided by the pivot, then eliminated from the later
  // unknowns of the row's band, x(i+c-1) - x(i)*R(c) where R(c) is not an
  // exact zero, for the n unknowns after x(i).
  const auto eliminateRow = [&](int i, int n) {
    const REAL* R = row(i);
    x[i - 1] = x[i - 1] / R[0];
    k.eliminate(x[i - 1], R + 1, x + i, n);
  };
  constexpr int G = bandforms::ELIM;
  int i = 1;
  // Rows in blocks of G: each row eliminated in turn from the unknowns of the
  // block's own rows, then every unknown that all of them reach takes their
  // eliminations together, in the order of the rows, and the few beyond the
  // first row's band those of the others, row after row. Every unknown
  // takes the same eliminations in the same order as row after row, and is
  // loaded and stored once for the block, not once a row.
  for (; MB > G && i + G - 1 <= NEQ - 1; i += G) {
    if (i + 3 * G - 1 <= NEQ) prefetchPlaces(row(i + 2 * G), G * MB);  // the G rows follow one another
    for (int a = i; a < i + G; ++a) eliminateRow(a, i + G - 1 - a);
    const int all = std::min(i + MB - 1, NEQ);  // the last unknown that row i reaches
    k.eliminateRows(x + i - 1, row(i) + G, MB - 1, x + i + G - 1, all - (i + G - 1));
    for (int a = i + 1; a < i + G; ++a) {
      const int reach = std::min(a + MB - 1, NEQ);
      k.eliminate(x[a - 1], row(a) + all - a + 1, x + all, reach - all);
    }
  }
  for (; i <= NEQ - 1; ++i) eliminateRow(i, std::min(MB, NEQ - i + 1) - 1);
  std::vector<double> xd(static_cast<std::size_t>(NEQ));  // the unknowns found, in double
  for (int i = NEQ; i >= 1; --i) {
    const REAL* R = row(i);
    if (i > 2) prefetchPlaces(row(i - 2), MB);
    const int cmax = std::min(MB, NEQ - i + 1);
    x[i - 1] = backValue(x[i - 1], R, x + i, xd.data() + i, cmax - 1, k);
    xd[static_cast<std::size_t>(i - 1)] = static_cast<double>(x[i - 1]);
  }
}

REAL backValue(REAL xi, const REAL* R, const REAL* x, const double* xd, int n, const bandforms::Kernels& k) {
  const auto value = [&](double S) {
    return static_cast<REAL>((static_cast<double>(xi) - S) / static_cast<double>(R[0]));
  };
  // value is monotone in S (every rounding is, and R[0] is a constant); so
  // where it gives one float, not a zero (whose sign could differ), at both
  // ends of an interval that holds the sum in the order of c, that float is
  // the unknown. The products are exact, so the sums of any two orders
  // differ by at most 2(n-1)u times the sum of their magnitudes (u the unit
  // roundoff of double); e is more than twice that, the roundings of a, e
  // and t +- e included. The product of the unknown just found is added
  // last, so that the others need not wait for it.
  if (n >= QUICK_TERMS) {
    double t = 0.0, a = 0.0;
    k.productSums(R + 2, xd + 1, n - 1, t, a);
    const double p = static_cast<double>(R[1]) * xd[0];
    t = t + p;
    a = a + std::fabs(p);
    if (a == 0.0) return value(0.0);  // every product a zero: the sum is +0
    const double e = (a * static_cast<double>(n + 2) + std::fabs(t)) * 0x1p-50;
    const REAL lo = value(t + e), hi = value(t - e);
    if (lo == hi && lo != 0.0f && std::isfinite(lo)) return lo;
  }
  return value(laterSum(R + 1, x, n));
}

}  // namespace analysis
