// Dense path: full effective matrix, elimination with row interchanges and
// the solution.
//
// The effective matrix is banded (half bandwidth w = MB-1), and the
// elimination keeps a known pattern of exact zeros: a row that the pivot
// search moves up comes from at most w rows below, so at step p the rows
// below p+w have never moved and hold zeros in column p; a row of U ends
// within 2w of its diagonal. The elimination skips the sums and candidates
// that only meet these zeros. A skipped product is an exact zero added to a
// sum begun at +0, which never changes it, so the factors are the same, bit
// for bit, as those of the elimination over the whole matrix.
#include "analysis/dense.h"

#include <algorithm>
#include <cmath>

#include "analysis/assembly.h"
#include "fileio/fileio.h"
#include "platform/fpmode.h"
#include "reports/helpers.h"
#include "reports/matdump.h"

namespace analysis {

using model::M;
using model::Mat2;
using model::Vec1;

namespace {

// Entry of the effective matrix at the place q with the damping of IDAMP.
REAL denseEntry(int KREC, const EntryPlace& q, REAL m, REAL st) {
  const auto& md = M();
  switch (md.IDAMP) {
    case 2:
      return (md.CM * m + md.CC * strAt(md, q)) + md.CK * (st + strDkAt(md, KREC, q));
    case 3:
      return (md.CM * m + md.CC * aeroAt(md, KREC, q)) + md.CK * (st + aeroDkAt(md, KREC, q));
    case 4:
      return (md.CM * m + md.CC * (strAt(md, q) + aeroAt(md, KREC, q))) +
             md.CK * ((st + strDkAt(md, KREC, q)) + aeroDkAt(md, KREC, q));
    default:  // the band path serves the other types
      return md.CM * m + md.CK * st;
  }
}

// The sums of an elimination step and of the forward substitution go SUMS
// at a time, the few left one by one: each takes its products in its own
// order, as one alone would, and the additions of the SUMS chains overlap
// instead of each waiting on the one before.
constexpr int SUMS = 4;

// Columns j..j+C-1 of row p of U: A(p, j) minus the products of the
// multipliers of row p with column j of U; U(m, j) is zero for m < j-2w.
// The columns are independent: each reads only the multipliers of row p and
// the rows above.
template <int C>
void ucolumns(Mat2<REAL>& A, int p, int j, int w2) {
  double S[C] = {};
  int lo[C];
  for (int k = 0; k < C; ++k) lo[k] = std::max(1, j + k - w2);
  // The rows that only the first columns reach, then those of all.
  for (int m = lo[0]; m < std::min(lo[C - 1], p); ++m) {
    const double a = static_cast<double>(A(p, m));
    for (int k = 0; k < C; ++k)
      if (m >= lo[k]) S[k] = S[k] + a * static_cast<double>(A(m, j + k));
  }
  for (int m = lo[C - 1]; m <= p - 1; ++m) {
    const double a = static_cast<double>(A(p, m));
    for (int k = 0; k < C; ++k) S[k] = S[k] + a * static_cast<double>(A(m, j + k));
  }
  for (int k = 0; k < C; ++k) A(p, j + k) = static_cast<REAL>(static_cast<double>(A(p, j + k)) - S[k]);
}

// Row p of U, columns p..jmax.
void urow(Mat2<REAL>& A, int p, int jmax, int w2) {
  int j = p;
  for (; j + SUMS - 1 <= jmax; j += SUMS) ucolumns<SUMS>(A, p, j, w2);
  for (; j <= jmax; ++j) ucolumns<1>(A, p, j, w2);
}

// The multipliers of rows i..i+C-1 in column p > 1, with the sums over m =
// mlo..p-1: each reads its own row and column p above the pivot only.
template <int C>
void multiplierRows(Mat2<REAL>& A, int i, int p, int mlo) {
  double S[C] = {};
  for (int m = mlo; m <= p - 1; ++m) {
    const double b = static_cast<double>(A(m, p));
    for (int k = 0; k < C; ++k) S[k] = S[k] + static_cast<double>(A(i + k, m)) * b;
  }
  const double piv = static_cast<double>(A(p, p));
  for (int k = 0; k < C; ++k)
    A(i + k, p) = static_cast<REAL>((static_cast<double>(A(i + k, p)) - S[k]) / piv);
}

// The multipliers of rows i = p+1..imax in column p.
void multipliers(Mat2<REAL>& A, int p, int imax, int mlo) {
  if (p == 1) {
    for (int i = 2; i <= imax; ++i) A(i, 1) = A(i, 1) / A(1, 1);
    return;
  }
  int i = p + 1;
  for (; i + SUMS - 1 <= imax; i += SUMS) multiplierRows<SUMS>(A, i, p, mlo);
  for (; i <= imax; ++i) multiplierRows<1>(A, i, p, mlo);
}

// The multipliers of rows first..N in column p, whose entries are zeros with
// an empty sum: a zero over the pivot, the same quotient for every zero of
// one sign.
void zeroMultipliers(Mat2<REAL>& A, int N, int p, int first) {
  if (first > N) return;
  const double piv = static_cast<double>(A(p, p));
  const REAL plus = static_cast<REAL>((0.0 - 0.0) / piv), minus = static_cast<REAL>((-0.0 - 0.0) / piv);
  for (int i = first; i <= N; ++i) A(i, p) = std::signbit(A(i, p)) ? minus : plus;
}

// The elimination with half bandwidth w; 0, or the step whose pivot failed.
int eliminate(Mat2<REAL>& A, int N, Vec1<int>& IPERM, int w) {
  const platform::SubnormalsFlushed flush;  // the arithmetic mode of the factorisations
  for (int p = 1; p <= N; ++p) {
    if (p < N) LUPIVOT(A, N, IPERM, p, std::min(N, p + w));
    if (p > 1) urow(A, p, std::min(N, p + 2 * w), 2 * w);
    // Every pivot is tested, the last one too: a zero last pivot would give
    // infinite or not-a-number results.
    if (!(std::fabs(A(p, p)) >= PIVTOL)) return p;  // a pivot that is not a number fails too
    const int mlo = std::max(1, p - 2 * w);
    const int imax = std::min(N, p + w);
    multipliers(A, p, imax, mlo);
    zeroMultipliers(A, N, p, imax + 1);
  }
  return 0;
}

// The forward substitution of rows i..i+C-1: their sums over the unknowns
// before row i together, then each row those of the rows before it in the
// group, in the order of j.
template <int C>
void forwardRows(const Mat2<REAL>& A, int i, Vec1<REAL>& SOL) {
  REAL S[C] = {};
  for (int j = 1; j <= i - 1; ++j) {
    const REAL x = SOL(j);
    for (int k = 0; k < C; ++k) S[k] = S[k] + A(i + k, j) * x;
  }
  for (int k = 0; k < C; ++k) {
    for (int j = i; j < i + k; ++j) S[k] = S[k] + A(i + k, j) * SOL(j);
    SOL(i + k) = SOL(i + k) - S[k];
  }
}

}  // namespace

void FULLMAT(Mat2<REAL>& AFULL, const int& KREC, Assembly& a) {
  const auto& m = M();
  const int NEQ = m.NEQ, MB = m.MB;
  std::fill(AFULL.data(), AFULL.data() + AFULL.count(), 0.0f);
  // The dumps of step 1 need the upper band of the stiffness and the mass.
  const bool dump = m.IDT == 1;
  Mat2<REAL> stiff, mass;
  if (dump) {
    stiff.allocate(MB, NEQ, 0.0f);
    mass.allocate(MB, NEQ, 0.0f);
  }
  a.computeTerms(MASS_TERMS | STIFF_TERMS);  // the states stand while the matrix is assembled
  const auto entry = [&](int i, int j) {
    const EntryPlace q = a.place(i, j);
    return denseEntry(KREC, q, a.mass(q), a.stiff(q));
  };
  const RowPlaces* rows = a.leaveOutBeyond(entry);
  for (int i = 1; i <= NEQ; ++i)
    a.forRow(i, rows, [&](int j, const EntryPlace& q) {
      const REAL mij = a.mass(q);
      const REAL st = a.stiff(q);
      if (dump && j >= i) {
        stiff(j - i + 1, i) = st;
        mass(j - i + 1, i) = mij;
      }
      AFULL(i, j) = denseEntry(KREC, q, mij, st);
    });
  a.freeTerms();
  if (dump) {
    reports::MATPRINT(stiff, "rig");
    reports::MATPRINT(mass, "masa");
  }
}

void LUPIVOT(Mat2<REAL>& A, const int& N, Vec1<int>& IPERM, const int& p, const int& last) {
  int r = p;
  REAL best = std::fabs(A(p, p));
  for (int i = p + 1; i <= last; ++i) {
    if (std::fabs(A(i, p)) > best) {
      best = std::fabs(A(i, p));
      r = i;
    }
  }
  if (r == p) return;
  for (int j = 1; j <= N; ++j) std::swap(A(p, j), A(r, j));
  std::swap(IPERM(p), IPERM(r));
}

void LUDECOMP(Mat2<REAL>& A, const int& N, Vec1<int>& IPERM, bool& IERR, const int& IDT, const bool& LANG) {
  IERR = false;
  if (N <= 0) return;
  const int MB = M().MB;
  const int w = (MB >= 1 && MB <= N) ? MB - 1 : N - 1;
  for (int i = 1; i <= N; ++i) IPERM(i) = i;
  const int p = eliminate(A, N, IPERM, w);
  if (p == 0) return;
  LUFAIL(PIVTOL, p, A(p, p), IDT, LANG);
  IERR = true;
}

void LUFAIL(const REAL& tol, const int& row, const REAL& pivot, const int& IDT, const bool& LANG) {
  static const fileio::Format FE("(1P,E10.1)");
  static const fileio::Format FP("(1P,E10.3)");
  fileio::FText<40> epsText, pivText;
  fileio::writet(epsText, FE, {tol});
  fileio::writet(pivText, FP, {pivot});
  reports::TIDYNUM(epsText);
  reports::TIDYNUM(pivText);
  fileio::FText<10> rowLabel(LANG ? " * Linia  " : " * Line   ");
  fileio::FText<100> msg(LANG ? " Pivot (in modul) mai mic decat" + epsText.trim()
                              : " Pivot (in modulus) less than " + epsText.trim());
  fileio::FText<40> stop(LANG ? " * STOP descompunerea LU." : " * STOP LU Decomposition.");
  static const fileio::Format R1("(' IDT: ',I<1>)");
  static const fileio::Format R2("(A,TR1,I<1>,' : Pivot =',A)");
  static const fileio::Format R3("(A,/,A)");
  for (int unit : {fileio::CONERR, 2}) {
    fileio::writef(unit, R1, {IDT}, {reports::INTWIDTH(IDT)});
    fileio::writef(unit, R2, {rowLabel.trim(), row, pivText.trim()}, {reports::INTWIDTH(row)});
    fileio::writef(unit, R3, {msg, stop});
  }
}

void LUSOLVE(const Mat2<REAL>& A, const Vec1<REAL>& B, Vec1<REAL>& SOL, const int& N,
             const Vec1<int>& IPERM) {
  if (N <= 0) return;
  const Vec1<REAL> b = B;  // B and SOL may be one vector
  for (int i = 1; i <= N; ++i) SOL(i) = b(IPERM(i));
  int i = 2;
  for (; i + SUMS - 1 <= N; i += SUMS) forwardRows<SUMS>(A, i, SOL);
  for (; i <= N; ++i) forwardRows<1>(A, i, SOL);
  SOL(N) = SOL(N) / A(N, N);
  for (i = N - 1; i >= 1; --i) {
    REAL S = 0.0f;
    for (int j = i + 1; j <= N; ++j) S = S + A(i, j) * SOL(j);
    SOL(i) = (SOL(i) - S) / A(i, i);
  }
}

}  // namespace analysis
