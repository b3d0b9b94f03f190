// The band solution on the threads of a pool. The unknowns go in panels of
// SOLVE_PANEL rows, which the threads take one at a time, in order; a
// panel is done once all its unknowns are, and the panels get done in
// order, each counted as done for the others to read.
//
// Forward elimination: a panel's unknowns take the eliminations of the rows
// above, panel after panel as each is done, then those of the panel's own
// rows, row after row. So every unknown takes the same eliminations in the
// same order as on one thread, with the same kernels.
//
// Back substitution, from the last panel to the first: a panel's rows sum
// their products with the unknowns below as those are found, in pieces,
// then with their own panel's, row after row; backFromSums proves each
// unknown's float from its sums, whatever their order, or takes the sum in
// order. Rows of fewer than QUICK_TERMS products take backValue.
#include "analysis/bandsolve.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/band.h"

namespace analysis {

using model::REAL;

namespace {

constexpr int P = SOLVE_PANEL;
constexpr int AHEAD = 16;  // rows asked for ahead of their use
static_assert(P % bandforms::ELIM == 0, "panels of whole groups of eliminated rows");

constexpr std::size_t LINE = 64;  // bytes of a cache line

// The first place of v on a cache line (v has LINE places more than it needs).
template <class T>
T* lineStart(T* v) {
  const auto at = reinterpret_cast<std::uintptr_t>(v);
  return v + ((LINE - at % LINE) % LINE) / sizeof(T);
}

class PooledSolve {
 public:
  PooledSolve(REAL* x, double* xd, const REAL* band, int NEQ, int MB, const bandforms::Kernels& k)
      : x_(x), band_(band), NEQ_(NEQ), MB_(MB), Q_((NEQ + P - 1) / P), k_(k), xd_(xd) {}

  // One thread's share: forward panels while there are any, then back ones.
  void part() {
    for (int q; (q = nextForward_.fetch_add(1)) < Q_;) {
      forwardPanel(q);
      done(forwardDone_, q + 1);
    }
    for (int c; (c = nextBack_.fetch_add(1)) < Q_;) {
      backPanel(Q_ - 1 - c);
      done(backDone_, c + 1);
    }
  }

 private:
  const REAL* row(int i) const { return band_ + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(MB_); }
  int first(int q) const { return q * P + 1; }
  int last(int q) const { return std::min(q * P + P, NEQ_); }
  int terms(int i) const { return std::min(MB_, NEQ_ - i + 1) - 1; }  // the products of row i's back sum

  // Asks for the places of row a in the columns of the unknowns from..to
  // (those within its band), ahead of their use: a thread reads the rows
  // in pieces, which the processor's own prefetching does not foresee.
  void ask(int a, int from, int to) const {
    if (a > NEQ_) return;
    from = std::max(from, a + 1);
    to = std::min(to, a + MB_ - 1);
    const REAL* p = row(a) + (from - a);
    for (int c = 0; c <= to - from; c += static_cast<int>(LINE / sizeof(REAL))) __builtin_prefetch(p + c, 0, 3);
  }

  void done(std::atomic<int>& count, int n) {
    count.store(n, std::memory_order_release);
    signal_.post();
  }

  // The count, once it is above `have`.
  int beyond(const std::atomic<int>& count, int have) {
    for (;;) {
      const std::uint32_t seen = signal_.seen();
      const int n = count.load(std::memory_order_acquire);
      if (n > have) return n;
      signal_.wait(seen);
    }
  }

  void forwardPanel(int q) {
    const int s = first(q), e = last(q);
    int ready = 0;
    const int r0 = std::max(0, (s - MB_) / P);  // the first panel with rows that reach s
    // The rows on the way from the panel before to this one's end first,
    // while the others can still be done.
    for (int a = q > 0 ? first(q - 1) : s; a <= e; ++a) ask(a, s, e);
    for (int a = first(r0); a < first(r0) + AHEAD; ++a) ask(a, s, e);
    for (int r = r0; r < q; ++r) {
      if (ready <= r) ready = beyond(forwardDone_, r);
      eliminateFrom(r, s, e);
    }
    constexpr int G = bandforms::ELIM;
    int i = s;
    for (; MB_ > G && i + G - 1 <= e && i + G - 1 < NEQ_; i += G) {
      for (int a = i + AHEAD; a < i + AHEAD + G; ++a) ask(a, s, e);
      eliminateBlock(x_, band_, MB_, i, e, k_);
    }
    for (; i <= e && i < NEQ_; ++i) {  // the last row is divided in the back substitution only
      const REAL* R = row(i);
      x_[i - 1] = x_[i - 1] / R[0];
      k_.eliminate(x_[i - 1], R + 1, x_ + i, std::min(e, i + MB_ - 1) - i);
    }
  }

  // The eliminations of the rows of panel r from the unknowns s..e, ELIM
  // rows together where all of them reach, then the ends that the later rows
  // reach alone, row after row (as on one thread).
  void eliminateFrom(int r, int s, int e) {
    constexpr int G = bandforms::ELIM;
    for (int i = first(r); i <= last(r); i += G) {
      for (int a = i + AHEAD; a < i + AHEAD + G; ++a) ask(a, s, e);
      const int all = std::min(e, i + MB_ - 1);  // the last unknown that row i reaches
      if (all >= s) k_.eliminateRows(x_ + i - 1, row(i) + (s - i), MB_ - 1, x_ + s - 1, all - s + 1);
      const int from = std::max(s, all + 1);
      for (int a = i + 1; a < i + G; ++a) {
        const int to = std::min(e, a + MB_ - 1);
        if (to >= from) k_.eliminate(x_[a - 1], row(a) + (from - a), x_ + from - 1, to - from + 1);
      }
    }
  }

  void backPanel(int q) {
    beyond(forwardDone_, Q_ - 1);
    const int s = first(q), e = last(q);
    double t[P] = {}, a[P] = {};  // the sums of the panel's rows so far
    const auto add = [&](int i, int from, int to) {
      if (to < from) return;
      double st = 0.0, sa = 0.0;
      k_.productSums(row(i) + (from - i), xd_ + from - 1, to - from + 1, st, sa);
      t[i - s] += st;
      a[i - s] += sa;
    };
    // The unknowns from `summed` to the last that the panel reaches are in
    // the sums; the panels below are taken as they are done.
    int summed = std::min(NEQ_, e + MB_ - 1) + 1;
    for (int i = s; i <= e; ++i) ask(i, i + 1, std::min(e + P, NEQ_));
    for (int ready = 0; summed > e + 1;) {
      ready = beyond(backDone_, ready);
      const int from = std::max(e + 1, first(Q_ - ready));
      if (from >= summed) continue;  // none of them within the panel's reach yet
      for (int a = s; a < s + AHEAD; ++a) ask(a, from, summed - 1);
      for (int i = s; i <= e; ++i) {
        ask(i + AHEAD, from, summed - 1);
        if (terms(i) >= QUICK_TERMS) add(i, from, std::min(summed - 1, i + terms(i)));
      }
      summed = from;
    }
    for (int i = e; i >= s; --i) {
      const REAL* R = row(i);
      const int n = terms(i);
      if (n >= QUICK_TERMS) {
        add(i, i + 1, std::min(e, i + n));
        x_[i - 1] = backFromSums(x_[i - 1], R, x_ + i, n, t[i - s], a[i - s]);
      } else {
        x_[i - 1] = backValue(x_[i - 1], R, x_ + i, xd_ + i, n, k_);
      }
      xd_[i - 1] = static_cast<double>(x_[i - 1]);
    }
  }

  // What the threads only read, then what they write, each count on a cache
  // line of its own: so that a thread that counts a panel does not take
  // from the others the line of what they read, or of the other counts.
  REAL* const x_;
  const REAL* const band_;
  const int NEQ_, MB_, Q_;
  const bandforms::Kernels& k_;
  double* const xd_;  // the unknowns found, in double
  alignas(LINE) std::atomic<int> nextForward_{0};
  alignas(LINE) std::atomic<int> forwardDone_{0};
  alignas(LINE) std::atomic<int> nextBack_{0};
  alignas(LINE) std::atomic<int> backDone_{0};
  alignas(LINE) platform::Signal signal_;
};

}  // namespace

bool poolSolves(int NEQ, int MB) {
  return MB >= SOLVE_POOL_MB && NEQ >= 4 * P && platform::pool().threads() > 1;
}

void pooledBandSolve(REAL* x, const REAL* band, int NEQ, int MB, const bandforms::Kernels& k,
                     platform::Pool& pool, int threads) {
  // The unknowns in places whose panels begin on cache lines, so that no
  // two threads write one line.
  std::vector<REAL> xs(static_cast<std::size_t>(NEQ) + LINE);
  std::vector<double> xds(static_cast<std::size_t>(NEQ) + LINE);
  REAL* const xa = lineStart(xs.data());
  std::copy(x, x + NEQ, xa);
  PooledSolve solve(xa, lineStart(xds.data()), band, NEQ, MB, k);
  const auto part = [&](int, int) { solve.part(); };
  platform::Pool::Job job(pool, 0, std::min(threads, pool.threads()), part);
  job.wait();
  std::copy(xa, xa + NEQ, x);
}

}  // namespace analysis
