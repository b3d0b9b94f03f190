// Blocked right-looking reduction. The rows of a block of NB rows are reduced
// one after another, each first taking the updates of the block rows before
// it; each finished row is copied into a panel, a zero-padded matrix whose
// column j is the band column i0 + j. The rows below the block then take the
// block's updates: a row receives them in ascending order of the block rows,
// and a block's updates only after those of the blocks before it, so every
// entry still sees its updates in the order of the rows.
#include "analysis/bandkernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "analysis/bandforms.h"
#include "platform/fpmode.h"

namespace analysis {

using model::REAL;

namespace {

constexpr REAL PIVLIM = 1.0E-12f;
constexpr int NB = bandforms::NB;
constexpr int PAD = 64;  // places of a panel row readable beyond the last column

// The forms of the row updates and the division: the widest the processor
// has, or the one VELKOR_KERNELS names (baseline, avx2 or avx512).
struct Forms {
  bandforms::UpdateRows updateRows;
  bandforms::Divide divide;
};

const Forms& forms() {
  static const Forms f = [] {
    const Forms baseline{bandforms::updateRowsBaseline, bandforms::divideBaseline};
    const Forms avx2{bandforms::updateRowsAvx2, bandforms::divideAvx2};
    const Forms avx512{bandforms::updateRowsAvx512, bandforms::divideAvx512};
    const char* v = std::getenv("VELKOR_KERNELS");
    const std::string want = v != nullptr ? v : "";
    const bool has512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                        __builtin_cpu_supports("bmi2");
    const bool has2 = __builtin_cpu_supports("avx2");
    if (want == "baseline") return baseline;
    if (want == "avx2" && has2) return avx2;
    if (want.empty() || want == "avx512") return has512 ? avx512 : has2 ? avx2 : baseline;
    return has2 ? avx2 : baseline;
  }();
  return f;
}

// Sets bit `bit` of nz[k] where u[k] is not an exact zero and clears it
// elsewhere, for k < n.
void markNonzero(const float* __restrict u, std::uint32_t* __restrict nz, int n, std::uint32_t bit) {
  for (int k = 0; k < n; ++k) nz[k] = (nz[k] & ~bit) | (u[k] != 0.0f ? bit : 0u);
}

// Threads that share the row groups of a job. Each thread has its queue:
// thread w (1..T) of a team of T owns the groups whose number is w-1 modulo
// T, the same rows in every job, so that a row's values stay in one core's
// cache from block to block. A thread takes its own groups first, then what
// is left in the other queues, so that a thread that is late or not running
// holds nobody up; the caller starts a job, goes on with its own work, and
// then helps in the same way before it waits for the last group. A claim
// carries the job's generation, so a thread that comes late to a finished
// job claims nothing. Idle threads spin for a while (the caller's block and
// the next entries take some time), then sleep. The team lives as long as
// the program.
class Team {
 public:
  using Job = std::function<void(int group, int slot)>;

  explicit Team(int workers) : size_(workers), queues_(static_cast<std::size_t>(workers) + 1) {
    for (int w = 1; w <= workers; ++w) threads_.emplace_back([this, w] { serve(w); });
  }
  ~Team() {
    quit_ = true;
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    for (auto& t : threads_) t.join();
  }
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;

  int size() const { return size_; }

  // Runs job(A, slot) once for every group A = A0..A1; slot 0 is the
  // caller, 1.. the threads. wait() returns when every group is done.
  void start(const Job& job, int A0, int A1) {
    const std::uint64_t g = ++published_;
    // The queues are closed while the job changes, so that a late claim on
    // the job before fails instead of reading the new one's groups.
    for (auto& q : queues_) q.next.store(0);
    job_.store(&job);
    A0_.store(A0);
    A1_.store(A1);
    done_.store(0);
    for (auto& q : queues_) q.next.store(g << 32);
    generation_.store(static_cast<unsigned>(g));
    generation_.notify_all();
  }
  void wait() {
    take(published_, 0);
    const int all = A1_.load() - A0_.load() + 1;
    for (int spin = 0; done_.load(std::memory_order_acquire) != all; ++spin)
      if (spin > 200000) std::this_thread::yield();
  }

 private:
  struct alignas(64) Queue {
    std::atomic<std::uint64_t> next{0};  // generation << 32 | groups taken; 0 while closed
  };

  // Takes groups of generation g, the own queue first, until none is left.
  void take(std::uint64_t g, int slot) {
    int count = 0;
    for (int q = 0; q < size_; ++q) {
      const int w = (slot == 0 ? q : slot - 1 + q) % size_ + 1;
      for (int A = claim(g, w); A >= 0; A = claim(g, w)) {
        (*job_.load())(A, slot);
        ++count;
      }
    }
    done_.fetch_add(count, std::memory_order_release);
  }

  // The next group of thread w's queue, or -1 when it has none left or the
  // job is no longer generation g.
  int claim(std::uint64_t g, int w) {
    std::atomic<std::uint64_t>& next = queues_[static_cast<std::size_t>(w)].next;
    std::uint64_t c = next.load();
    int A = 0;
    do {
      if ((c >> 32) != g) return -1;
      const int A0 = A0_.load();
      const int first = A0 + ((w - 1 - A0) % size_ + size_) % size_;
      A = first + static_cast<int>(c & 0xffffffffu) * size_;
      if (A > A1_.load()) return -1;
    } while (!next.compare_exchange_weak(c, c + 1));
    return A;
  }

  void serve(int w) {
    const platform::SubnormalsFlushed flush;  // the reduction's arithmetic mode
    unsigned seen = 0;
    for (;;) {
      unsigned g = generation_.load(std::memory_order_acquire);
      for (int spin = 0; g == seen && spin < 400000; ++spin) g = generation_.load(std::memory_order_acquire);
      while (g == seen) {
        generation_.wait(seen, std::memory_order_acquire);
        g = generation_.load(std::memory_order_acquire);
      }
      seen = g;
      if (quit_) return;
      take(g, w);
    }
  }

  const int size_;
  std::vector<Queue> queues_;
  std::vector<std::thread> threads_;
  std::atomic<unsigned> generation_{0};
  std::atomic<int> done_{0};
  std::atomic<bool> quit_{false};
  std::atomic<const Job*> job_{nullptr};
  std::atomic<int> A0_{0}, A1_{-1};
  std::uint64_t published_ = 0;  // the caller's own
};

// The team of the machine's other cores, made at the first wide band.
Team& team() {
  static Team t(static_cast<int>(std::max(2u, std::thread::hardware_concurrency())) - 1);
  return t;
}

// Whether a band is reduced with the team: not where the rows below a block
// are too few or too short to pay for the hand-over.
bool useTeam(int NEQ, int MB) {
  return MB >= TEAM_MB && NEQ >= 4 * NB && std::thread::hardware_concurrency() > 1;
}

// Rows of a group: a group fills at least a few cache lines of the band,
// in whole sets of the rows that the kernels update together.
int groupRows(int MB) { return 4 * std::max(1, 64 / MB); }

// The reduction. While the team updates the rows below block b with block
// b, the calling thread loads the entries that block b+1 needs (the entry
// functions stay on one thread); then it helps with the rows left, and
// reduces block b+1 once every row has block b's updates. So every row takes
// the updates of block b before those of block b+1, and no two threads touch
// one place at a time.
class Reduction {
 public:
  Reduction(const std::function<REAL(int, int)>& E, int NEQ, int MB, REAL* BAND, const BandPattern* places)
      : E_(E),
        places_(places),
        NEQ_(NEQ),
        MB_(MB),
        BAND_(BAND),
        ldp_(((NB + MB - 1 + PAD + 15) / 16) * 16),
        panel_(static_cast<std::size_t>(NB) * static_cast<std::size_t>(ldp_) + 16, 0.0f),
        P_(aligned(panel_.data())),
        nz_(static_cast<std::size_t>(ldp_), 0u) {}

  // The entries are evaluated in the program's arithmetic mode, the
  // reduction in that of the factorisations.
  int run(REAL& d) {
    Team* const crew = useTeam(NEQ_, MB_) ? &team() : nullptr;
    load(std::min(NEQ_, NB + MB_ - 1));
    int fail = reduce([&] { return block(1, std::min(NB + 1, NEQ_ + 1), d); });
    for (int i0 = 1; fail == 0 && i0 + NB <= NEQ_; i0 += NB) {
      const int i1 = i0 + NB, n1 = std::min(i1 + NB, NEQ_ + 1), last = std::min(NEQ_, i1 + MB_ - 2);
      // The rows that block i0 reaches, in groups of G rows numbered from row 1.
      const int G = groupRows(MB_), A0 = (i1 - 1) / G, A1 = (last - 1) / G;
      const auto group = [&](int A, int) {
        const int a0 = std::max(i1, A * G + 1), a1 = std::min(last, (A + 1) * G);
        update(a0, a1 - a0 + 1, i0, 0, NB);
      };
      const Team::Job job = group;
      if (crew != nullptr) {
        crew->start(job, A0, A1);
      } else {
        reduce([&] {
          update(i1, last - i1 + 1, i0, 0, NB);
          return 0;
        });
      }
      load(std::min(NEQ_, n1 + MB_ - 2));
      fail = reduce([&] {
        if (crew != nullptr) crew->wait();
        return block(i1, n1, d);
      });
    }
    if (fail != 0)
      std::fill(row(fail), BAND_ + static_cast<std::size_t>(NEQ_) * static_cast<std::size_t>(MB_), 0.0f);
    return fail;
  }

 private:
  static float* aligned(float* p) {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    return p + ((64 - a % 64) % 64) / sizeof(float);
  }

  template <class Step>
  static int reduce(const Step& step) {
    const platform::SubnormalsFlushed flush;
    return step();
  }

  REAL* row(int i) { return BAND_ + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(MB_); }

  // The entries of the columns up to cmax not yet in the band. Column c
  // holds the first entry of row c, which is cleared first.
  void load(int cmax) {
    for (int c = loaded_ + 1; c <= cmax; ++c) {
      std::fill(row(c), row(c) + MB_, 0.0f);
      if (places_ == nullptr) {
        for (int r = std::max(1, c - MB_ + 1); r <= c; ++r) row(r)[c - r] = E_(r, c);
        continue;
      }
      for (const int* r = places_->begin(c); r != places_->end(c) && *r <= c; ++r)
        row(*r)[c - *r] = E_(*r, c);
    }
    loaded_ = std::max(loaded_, cmax);
  }

  // Rows a..a+count-1 take the updates of rows rBeg..rEnd-1 of the block of
  // first row i0.
  void update(int a, int count, int i0, int rBeg, int rEnd) {
    const bandforms::Panel panel{P_, nz_.data(), ldp_, MB_};
    forms().updateRows(panel, row(a), a - i0, count, rBeg, rEnd);
  }

  // Reduces rows i0..i1-1, each after the updates of the block rows before
  // it, and copies them into the panel. The rows go in parts of SUB rows:
  // the rows of a part first take the updates of the parts before it
  // together, then each row those of the rows of its part before it.
  // Returns 0 or the failing row, whose pivot is then in d.
  int block(int i0, int i1, REAL& d) {
    constexpr int SUB = 4;
    for (int s0 = i0; s0 < i1; s0 += SUB) {
      const int s1 = std::min(s0 + SUB, i1);
      update(s0, s1 - s0, i0, 0, s0 - i0);
      for (int i = s0; i < s1; ++i) {
        update(i, 1, i0, s0 - i0, i - i0);
        if (const int fail = reduceRow(i, i0, d)) return fail;
      }
    }
    return 0;
  }

  // Row i, its updates taken, divided by the root of its pivot and copied
  // into the panel, with its bits of the columns' exact zeros; 0, or i when
  // its pivot d fails.
  int reduceRow(int i, int i0, REAL& d) {
    REAL* U = row(i);
    d = U[0];
    // The last pivot is tested too: a massless last equation would
    // otherwise divide by zero in the solution.
    if (!(d >= PIVLIM)) return i;  // a pivot that is not a number fails too
    if (i == NEQ_) return 0;       // the last row keeps its pivot unrooted
    const REAL sq = std::sqrt(d);
    forms().divide(U, MB_, sq);
    const int r = i - i0;
    float* p = P_ + static_cast<std::size_t>(r) * static_cast<std::size_t>(ldp_);
    std::fill(p, p + ldp_, 0.0f);
    std::copy(U, U + MB_, p + r);
    // Bit r of the other columns stays clear: the row in that place of every
    // block covers the same columns.
    markNonzero(U, nz_.data() + r, MB_, 1u << r);
    return 0;
  }

  const std::function<REAL(int, int)>& E_;
  const BandPattern* const places_;
  const int NEQ_, MB_;
  REAL* const BAND_;
  const int ldp_;
  std::vector<float> panel_;
  float* const P_;                 // the panel, on a boundary of 64 bytes
  std::vector<std::uint32_t> nz_;  // bit r of nz_[j]: P(r, j) is not an exact zero
  int loaded_ = 0;
};

}  // namespace

int blockedBandFactor(const std::function<REAL(int, int)>& E, int NEQ, int MB, REAL* BAND, REAL& d,
                      const BandPattern* places) {
  Reduction red(E, NEQ, MB, BAND, places);
  return red.run(d);
}

}  // namespace analysis
