// Blocked right-looking reduction. The rows of a block of NB rows are reduced
// one after another, each first taking the updates of the block rows before
// it; each finished row is copied into the panel P, a zero-padded matrix
// whose column j is the band column i0 + j. The rows below the block then
// take the block's updates, row by row on all cores: a row receives them in
// ascending order of the block rows, so every entry still sees its updates
// in the order of the rows, and no entry is updated by two threads.
#include "analysis/bandkernel.h"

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

// An update of a row by block row r with multiplier u (not an exact zero).
struct Update {
  int r;
  float u;
};

// x[j - jbeg] -= P(r, j) * u for j = jbeg..jend and every update (r, u) in
// list order, where j <= r + MB - 1 (the end of row r's band). The panel
// rows are readable STRIP places beyond jend; x is not, so the last strip,
// when shorter, goes through a copy. Each strip of columns is held in
// registers across the updates; lanes beyond a row's band keep their value.
[[gnu::target_clones("avx512f", "avx2", "default")]] void applyUpdates(float* x, int jbeg, int jend,
                                                                        const float* P, int ldp,
                                                                        const Update* list, int n, int MB) {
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
    while (t < n && list[t].r + MB - 1 < j0) ++t;  // rows whose band ends before the strip
    for (; t < n; ++t) {
      const int lim = list[t].r + MB - 1;
      const float* src = P + static_cast<std::size_t>(list[t].r) * static_cast<std::size_t>(ldp) + j0;
      const float u = list[t].u;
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

// Threads that share the rows of one job with the calling thread, for the
// length of a factorisation. A job is published with a generation number
// and claimed a few rows at a time; the caller takes rows too and returns
// when every row is done, so a thread that starts late finds nothing left
// and waits for the next job. Idle threads spin for a while (a block's own
// rows and the next entries take the caller some time), then sleep.
class Team {
 public:
  using Job = std::function<void(int row, int slot)>;

  explicit Team(int workers) {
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

  // Runs job(row, slot) for row = first..last, each once; slot 0 is the
  // caller, 1.. the threads.
  void run(const Job& job, int first, int last) {
    if (threads_.empty()) {
      for (int r = first; r <= last; ++r) job(r, 0);
      return;
    }
    const std::uint64_t g = ++published_;
    jobs_[g & 1].store(&job, std::memory_order_relaxed);
    lasts_[g & 1].store(last, std::memory_order_relaxed);
    finished_.store(0, std::memory_order_relaxed);
    claim_.store(g << 32 | static_cast<std::uint32_t>(first), std::memory_order_release);
    generation_.store(static_cast<unsigned>(g), std::memory_order_release);
    generation_.notify_all();
    take(g, 0);
    const int all = last - first + 1;
    for (int spin = 0; finished_.load(std::memory_order_acquire) != all; ++spin)
      if (spin > 200000) std::this_thread::yield();
  }

 private:
  static constexpr int ROWS = 2;  // rows of a claim

  // Claims and runs rows of generation g until none is left. The job and
  // its last row are kept per parity of the generation: a claim of g can
  // succeed only while g is the latest, and the next but one is published
  // only when all rows of g are done.
  void take(std::uint64_t g, int slot) {
    for (;;) {
      std::uint64_t c = claim_.load(std::memory_order_acquire);
      int r = 0, last = 0;
      do {
        if ((c >> 32) != g) return;
        r = static_cast<int>(c & 0xffffffffu);
        last = lasts_[g & 1].load(std::memory_order_relaxed);
        if (r > last) return;
      } while (!claim_.compare_exchange_weak(c, c + ROWS, std::memory_order_acq_rel));
      const int end = std::min(r + ROWS - 1, last);
      const Job& job = *jobs_[g & 1].load(std::memory_order_relaxed);
      for (int k = r; k <= end; ++k) job(k, slot);
      finished_.fetch_add(end - r + 1, std::memory_order_release);
    }
  }

  void serve(int slot) {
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
      take(g, slot);
    }
  }

  std::vector<std::thread> threads_;
  std::atomic<unsigned> generation_{0};
  std::atomic<std::uint64_t> claim_{0};
  std::atomic<int> finished_{0};
  std::atomic<bool> quit_{false};
  std::atomic<const Job*> jobs_[2] = {nullptr, nullptr};
  std::atomic<int> lasts_[2] = {0, 0};
  std::uint64_t published_ = 0;
};

// Worker threads for a band: none where the rows below a block are too few
// or too short to pay for the hand-over.
int teamSize(int NEQ, int MB) {
  if (MB < TEAM_MB || NEQ < 4 * NB) return 0;
  const unsigned hw = std::thread::hardware_concurrency();
  return hw > 1 ? static_cast<int>(hw) - 1 : 0;
}

class Reduction {
 public:
  Reduction(const std::function<REAL(int, int)>& E, int NEQ, int MB, REAL* BAND, const BandPattern* places)
      : E_(E), places_(places), NEQ_(NEQ), MB_(MB), BAND_(BAND), ldp_(((NB + MB - 1 + STRIP + LANES - 1) / LANES) * LANES),
        P_(static_cast<std::size_t>(NB) * static_cast<std::size_t>(ldp_), 0.0f) {}

  int run(REAL& d) {
    const int workers = teamSize(NEQ_, MB_);
    std::vector<Scratch> scratch(static_cast<std::size_t>(workers) + 1);
    Team team(workers);
    for (int i0 = 1; i0 <= NEQ_; i0 += NB) {
      const int i1 = std::min(i0 + NB, NEQ_ + 1);
      load(std::min(NEQ_, i1 + MB_ - 2));
      const platform::SubnormalsFlushed flush;
      const int fail = block(i0, i1, scratch[0], d);
      if (fail != 0) return fail;
      if (i1 > NEQ_) break;
      team.run([&](int a, int slot) { update(a, i0, i1 - i0, scratch[static_cast<std::size_t>(slot)]); }, i1,
               std::min(NEQ_, i1 + MB_ - 2));
    }
    return 0;
  }

 private:
  struct Scratch {
    std::vector<Update> list = std::vector<Update>(NB);
  };

  REAL* row(int i) { return BAND_ + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(MB_); }

  // The entries of the columns up to cmax not yet in the band.
  void load(int cmax) {
    for (int c = loaded_ + 1; c <= cmax; ++c) {
      if (places_ == nullptr) {
        for (int r = std::max(1, c - MB_ + 1); r <= c; ++r) row(r)[c - r] = E_(r, c);
        continue;
      }
      for (const int* r = places_->begin(c); r != places_->end(c) && *r <= c; ++r) row(*r)[c - *r] = E_(*r, c);
    }
    loaded_ = std::max(loaded_, cmax);
  }

  // Row a takes the updates of block rows 0..rEnd-1 (block of first row i0).
  void update(int a, int i0, int rEnd, Scratch& s) {
    const int jbeg = a - i0, jend = std::min(rEnd - 1 + MB_ - 1, jbeg + MB_ - 1);
    int n = 0;
    for (int r = std::max(0, jbeg - MB_ + 1); r < rEnd; ++r) {
      const float u = P_[static_cast<std::size_t>(r) * static_cast<std::size_t>(ldp_) + static_cast<std::size_t>(jbeg)];
      if (u != 0.0f) s.list[static_cast<std::size_t>(n++)] = {r, u};
    }
    if (n == 0 || jend < jbeg) return;
    applyUpdates(row(a), jbeg, jend, P_.data(), ldp_, s.list.data(), n, MB_);
  }

  // Reduces rows i0..i1-1 and copies them into the panel. Returns 0 or the
  // failing row.
  int block(int i0, int i1, Scratch& s, REAL& d) {
    for (int i = i0; i < i1; ++i) {
      update(i, i0, i - i0, s);
      REAL* U = row(i);
      d = U[0];
      // The last pivot is tested too: a massless last equation would
      // otherwise divide by zero in the solution.
      if (!(d >= PIVLIM)) {  // a pivot that is not a number fails too
        std::fill(U, BAND_ + static_cast<std::size_t>(NEQ_) * static_cast<std::size_t>(MB_), 0.0f);
        return i;
      }
      if (i == NEQ_) break;  // the last row keeps its pivot unrooted
      const REAL sq = std::sqrt(d);
      for (int c = 0; c < MB_; ++c) U[c] = U[c] / sq;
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
