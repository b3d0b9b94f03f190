// Blocked right-looking reduction. The rows of a block of NB rows are reduced
// one after another, each first taking the updates of the block rows before
// it; each finished row is copied into a panel, a zero-padded matrix whose
// column j is the band column i0 + j. The rows below the block then take the
// block's updates: a row receives them in ascending order of the block rows,
// and a block's updates only after those of the blocks before it, so every
// entry still sees its updates in the order of the rows.
#include "analysis/bandkernel.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/fpmode.h"

namespace analysis {

using model::REAL;

namespace {

constexpr REAL PIVLIM = 1.0E-12f;
constexpr int NB = 32;       // rows of a block
constexpr int LANES = 16;    // values of a vector
constexpr int CHUNKS = 4;    // vectors reduced together
constexpr int STRIP = LANES * CHUNKS;

using vf = float __attribute__((vector_size(LANES * sizeof(float))));
using vi = std::int32_t __attribute__((vector_size(LANES * sizeof(std::int32_t))));

// x[j - jbeg] -= P(r, j) * u for j = jbeg..jend and every update
// (r, u) = (rs[t], us[t]), t = 0..n-1 in order, where j <= r + MB - 1 (the
// end of row r's band). The panel rows are readable STRIP places beyond
// jend; x is not, so the last strip, when shorter, goes through a copy. Each
// strip of columns is held in registers across the updates; lanes beyond a
// row's band keep their value. Processors with the wide instruction set
// take applyUpdatesWide instead.
[[gnu::target_clones("avx2", "default")]] void applyUpdates(float* x, int jbeg, int jend,
                                                                        const float* P, int ldp,
                                                                        const int* rs, const float* us, int n,
                                                                        int MB) {
  vi lane;
  for (int l = 0; l < LANES; ++l) lane[l] = l;
  float tail[STRIP] = {};
  for (int j0 = jbeg; j0 <= jend; j0 += STRIP) {
    const std::size_t len = static_cast<std::size_t>(std::min(STRIP, jend - j0 + 1));
    float* xs = x + (j0 - jbeg);
    if (len < STRIP) {
      __builtin_memcpy(tail, xs, len * sizeof(float));
      xs = tail;
    }
    vf acc[CHUNKS];
    for (int k = 0; k < CHUNKS; ++k) __builtin_memcpy(&acc[k], xs + k * LANES, sizeof(vf));
    int t = 0;
    while (t < n && rs[t] + MB - 1 < j0) ++t;  // rows whose band ends before the strip
    for (; t < n; ++t) {
      const int lim = rs[t] + MB - 1;
      const float* src = P + static_cast<std::size_t>(rs[t]) * static_cast<std::size_t>(ldp) + j0;
      const float u = us[t];
      if (lim >= j0 + STRIP - 1) {
        for (int k = 0; k < CHUNKS; ++k) {
          vf s;
          __builtin_memcpy(&s, src + k * LANES, sizeof(vf));
          acc[k] = acc[k] - s * u;
        }
      } else {
        for (int k = 0; k < CHUNKS; ++k) {
          vf s;
          __builtin_memcpy(&s, src + k * LANES, sizeof(vf));
          const vf next = acc[k] - s * u;
          const vi keep = (lane + (j0 + k * LANES)) > (vi{} + lim);
          acc[k] = reinterpret_cast<vf>((reinterpret_cast<vi>(next) & ~keep) | (reinterpret_cast<vi>(acc[k]) & keep));
        }
      }
    }
    for (int k = 0; k < CHUNKS; ++k) __builtin_memcpy(xs + k * LANES, &acc[k], sizeof(vf));
    if (xs == tail) __builtin_memcpy(x + (j0 - jbeg), tail, len * sizeof(float));
  }
}

// applyUpdates with the 16-lane masks of the wide instruction set: a row's
// last strip is loaded and stored through a mask instead of a copy, and an
// update that ends inside a strip subtracts through the mask of the places
// it reaches. The same products and differences, place by place.
[[gnu::target("avx512f")]] void applyUpdatesWide(float* x, int jbeg, int jend, const float* P, int ldp,
                                                 const int* rs, const float* us, int n, int MB) {
  static_assert(STRIP == 64 && LANES == 16, "a strip is four masks of 16 lanes");
  const auto part = [](std::uint64_t m, int k) { return static_cast<__mmask16>(m >> (16 * k)); };
  const auto first = [](int count) { return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1; };
  for (int j0 = jbeg; j0 <= jend; j0 += STRIP) {
    const std::uint64_t in = first(jend - j0 + 1);
    float* xs = x + (j0 - jbeg);
    __m512 acc[CHUNKS];
    for (int k = 0; k < CHUNKS; ++k) acc[k] = _mm512_maskz_loadu_ps(part(in, k), xs + k * LANES);
    int t = 0;
    while (t < n && rs[t] + MB - 1 < j0) ++t;  // rows whose band ends before the strip
    for (; t < n; ++t) {
      const int reach = rs[t] + MB - j0;  // places of the strip within row r's band
      const float* src = P + static_cast<std::size_t>(rs[t]) * static_cast<std::size_t>(ldp) + j0;
      const __m512 u = _mm512_set1_ps(us[t]);
      if (reach >= STRIP) {
        for (int k = 0; k < CHUNKS; ++k)
          acc[k] = _mm512_sub_ps(acc[k], _mm512_mul_ps(_mm512_loadu_ps(src + k * LANES), u));
      } else {
        const std::uint64_t m = first(reach);
        for (int k = 0; k < CHUNKS; ++k)
          acc[k] = _mm512_mask_sub_ps(acc[k], part(m, k), acc[k], _mm512_mul_ps(_mm512_loadu_ps(src + k * LANES), u));
      }
    }
    for (int k = 0; k < CHUNKS; ++k) _mm512_mask_storeu_ps(xs + k * LANES, part(in, k), acc[k]);
  }
}

void applyAny(float* x, int jbeg, int jend, const float* P, int ldp, const int* rs, const float* us, int n, int MB) {
  static const bool wide = __builtin_cpu_supports("avx512f");
  if (wide) {
    applyUpdatesWide(x, jbeg, jend, P, ldp, rs, us, n, MB);
  } else {
    applyUpdates(x, jbeg, jend, P, ldp, rs, us, n, MB);
  }
}

// x[c] = x[c] / q for c < n: a reduced row divided by the root of its
// pivot; a quotient is the same in every width, and the baseline
// instruction set divides only four at a time.
[[gnu::target_clones("avx512f", "avx2", "default")]] void divide(float* x, int n, float q) {
  for (int c = 0; c < n; ++c) x[c] = x[c] / q;
}

// The updates (r, col[r*ldp]) for r = rBeg..rEnd-1 whose multiplier is not
// an exact zero, in order, into rs and us; returns their number. The list is
// built for every row and every block: kept apart from its callers so that
// its loop runs in registers, and gathered 16 at a time where the processor
// can. rs and us hold NB + LANES values.
[[gnu::noinline]] int gatherPlain(const float* col, int ldp, int rBeg, int rEnd, int* rs, float* us) {
  int n = 0;
  const std::size_t step = static_cast<std::size_t>(ldp);
  const float* u = col + static_cast<std::size_t>(rBeg) * step;
  for (int r = rBeg; r < rEnd; ++r, u += step) {
    rs[n] = r;
    us[n] = *u;
    n += *u != 0.0f ? 1 : 0;
  }
  return n;
}

[[gnu::target("avx512f")]] int gatherWide(const float* col, int ldp, int rBeg, int rEnd, int* rs, float* us) {
  int n = 0;
  const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (int r0 = rBeg; r0 < rEnd; r0 += 16) {
    const int left = rEnd - r0;
    const __mmask16 in = left >= 16 ? __mmask16(0xffff) : static_cast<__mmask16>((1u << left) - 1u);
    const __m512i r = _mm512_add_epi32(lane, _mm512_set1_epi32(r0));
    const __m512 u = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), in, _mm512_mullo_epi32(r, _mm512_set1_epi32(ldp)),
                                              col, 4);
    const __mmask16 k = _mm512_mask_cmp_ps_mask(in, u, _mm512_setzero_ps(), _CMP_NEQ_UQ);
    _mm512_storeu_si512(rs + n, _mm512_maskz_compress_epi32(k, r));
    _mm512_storeu_ps(us + n, _mm512_maskz_compress_ps(k, u));
    n += __builtin_popcount(k);
  }
  return n;
}

int gatherUpdates(const float* col, int ldp, int rBeg, int rEnd, int* rs, float* us) {
  static const bool wide = __builtin_cpu_supports("avx512f");
  return wide ? gatherWide(col, ldp, rBeg, rEnd, rs, us) : gatherPlain(col, ldp, rBeg, rEnd, rs, us);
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
bool useTeam(int NEQ, int MB) { return MB >= TEAM_MB && NEQ >= 4 * NB && std::thread::hardware_concurrency() > 1; }

// Rows of a group: a group fills at least a few cache lines of the band.
int groupRows(int MB) { return std::max(1, 256 / MB); }

// The reduction. While the team updates the rows below block b with block
// b, the calling thread loads the entries that block b+1 needs (the entry
// functions stay on one thread); then it helps with the rows left, and
// reduces block b+1 once every row has block b's updates. So every row takes
// the updates of block b before those of block b+1, and no two threads touch
// one place at a time.
class Reduction {
 public:
  Reduction(const std::function<REAL(int, int)>& E, int NEQ, int MB, REAL* BAND, const BandPattern* places)
      : E_(E), places_(places), NEQ_(NEQ), MB_(MB), BAND_(BAND), ldp_(((NB + MB - 1 + STRIP + LANES - 1) / LANES) * LANES),
        P_(static_cast<std::size_t>(NB) * static_cast<std::size_t>(ldp_), 0.0f) {}

  // The entries are evaluated in the program's arithmetic mode, the
  // reduction in that of the factorisations.
  int run(REAL& d) {
    Team* const crew = useTeam(NEQ_, MB_) ? &team() : nullptr;
    std::vector<Scratch> scratch(static_cast<std::size_t>(crew != nullptr ? crew->size() : 0) + 1);
    load(std::min(NEQ_, NB + MB_ - 1));
    int fail = reduce([&] { return block(1, std::min(NB + 1, NEQ_ + 1), scratch[0], d); });
    for (int i0 = 1; fail == 0 && i0 + NB <= NEQ_; i0 += NB) {
      const int i1 = i0 + NB, n1 = std::min(i1 + NB, NEQ_ + 1), last = std::min(NEQ_, i1 + MB_ - 2);
      // The rows that block i0 reaches, in groups of G rows numbered from row 1.
      const int G = groupRows(MB_), A0 = (i1 - 1) / G, A1 = (last - 1) / G;
      const auto group = [&](int A, int slot) {
        for (int a = std::max(i1, A * G + 1); a <= std::min(last, (A + 1) * G); ++a)
          update(a, i0, NB, scratch[static_cast<std::size_t>(slot)]);
      };
      const Team::Job job = group;
      if (crew != nullptr) {
        crew->start(job, A0, A1);
      } else {
        reduce([&] {
          for (int A = A0; A <= A1; ++A) group(A, 0);
          return 0;
        });
      }
      load(std::min(NEQ_, n1 + MB_ - 2));
      fail = reduce([&] {
        if (crew != nullptr) crew->wait();
        return block(i1, n1, scratch[0], d);
      });
    }
    if (fail != 0) std::fill(row(fail), BAND_ + static_cast<std::size_t>(NEQ_) * static_cast<std::size_t>(MB_), 0.0f);
    return fail;
  }

 private:
  struct Scratch {
    std::vector<int> r = std::vector<int>(NB + LANES);
    std::vector<float> u = std::vector<float>(NB + LANES);
  };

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
      for (const int* r = places_->begin(c); r != places_->end(c) && *r <= c; ++r) row(*r)[c - *r] = E_(*r, c);
    }
    loaded_ = std::max(loaded_, cmax);
  }

  // Row a takes the updates of rows 0..rEnd-1 of the block of first row i0.
  void update(int a, int i0, int rEnd, Scratch& s) {
    const float* P = P_.data();
    const int jbeg = a - i0, jend = std::min(rEnd - 1 + MB_ - 1, jbeg + MB_ - 1);
    const int n = gatherUpdates(P + jbeg, ldp_, std::max(0, jbeg - MB_ + 1), rEnd, s.r.data(), s.u.data());
    if (n == 0 || jend < jbeg) return;
    applyAny(row(a), jbeg, jend, P, ldp_, s.r.data(), s.u.data(), n, MB_);
  }

  // Reduces rows i0..i1-1, each after the updates of the block rows before
  // it, and copies them into the panel. Returns 0 or the failing row, whose
  // pivot is then in d.
  int block(int i0, int i1, Scratch& s, REAL& d) {
    for (int i = i0; i < i1; ++i) {
      update(i, i0, i - i0, s);
      REAL* U = row(i);
      d = U[0];
      // The last pivot is tested too: a massless last equation would
      // otherwise divide by zero in the solution.
      if (!(d >= PIVLIM)) return i;  // a pivot that is not a number fails too
      if (i == NEQ_) break;  // the last row keeps its pivot unrooted
      const REAL sq = std::sqrt(d);
      divide(U, MB_, sq);
      float* p = P_.data() + static_cast<std::size_t>(i - i0) * static_cast<std::size_t>(ldp_);
      std::fill(p, p + ldp_, 0.0f);
      std::copy(U, U + MB_, p + (i - i0));
    }
    return 0;
  }

  const std::function<REAL(int, int)>& E_;
  const BandPattern* const places_;
  const int NEQ_, MB_;
  REAL* const BAND_;
  const int ldp_;
  std::vector<float> P_;
  int loaded_ = 0;
};

}  // namespace

int blockedBandFactor(const std::function<REAL(int, int)>& E, int NEQ, int MB, REAL* BAND, REAL& d,
                      const BandPattern* places) {
  Reduction red(E, NEQ, MB, BAND, places);
  return red.run(d);
}

}  // namespace analysis
