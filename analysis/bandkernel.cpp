// The band reduction, in three ways with the same bits. Block after block:
// the rows of a block of NB rows are reduced one after another, each first
// taking the updates of the block rows before it; each finished row is
// copied into a panel, a zero-padded matrix whose column j is the band
// column i0 + j. The rows below the block then take the block's updates: a
// row receives them in ascending order of the block rows, and a block's
// updates only after those of the blocks before it, so every entry still
// sees its updates in the order of the rows. By groups, on one thread or on
// all cores: a group of rows takes the updates of the rows above it in
// ascending order, then those of its own rows, and is divided.
#include "analysis/bandkernel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

#include "analysis/bandforms.h"
#include "platform/fpmode.h"
#include "platform/pool.h"

namespace analysis {

using model::REAL;

namespace {

using bandforms::PIVLIM;
constexpr int NB = bandforms::NB;
constexpr int PAD = 64;  // places of a panel row readable beyond the last column

// Whether a band is reduced with the program's pool: not where the rows
// below a block are too few or too short to pay for the hand-over.
bool canPool(int NEQ) { return NEQ >= 4 * NB && platform::pool().threads() > 1; }
bool usePool(int NEQ, int MB) { return MB >= POOL_MB && canPool(NEQ); }

// The narrowest band whose way is chosen by its times: below it the pool
// does not pay on any machine measured.
constexpr int CHOSEN_MB = 100;

// The widest band that the calling thread alone reduces by groups: the
// places of the rows above a group are ints of up to MB*MB.
constexpr int GROUPS_MB = 32768;

// Rows of a group: a group fills at least a few cache lines of the band, in
// whole sets of the rows that the kernels update together, and at least 4;
// on the calling thread alone, where no group is shared out, eight times
// as many, so that fewer calls carry the same rows.
int groupRows(int MB, bool pooled) {
  const int R = bandforms::kernels().rows;
  return R * ((4 + R - 1) / R) * std::max(1, 64 / MB) * (pooled ? 1 : 8);
}

// The pieces in which the rows of the next block take a block's updates, so
// that the caller, who waits for them, waits less: at least twice the rows
// the kernels update together each, at most one for each thread.
int pieces(int threads, int rows) {
  const int R = bandforms::kernels().rows;
  return std::max(1, std::min(threads, (rows + 2 * R - 1) / (2 * R)));
}

// The reduction, one block ahead. Block b's reduced rows are in one of two
// panels, block b+1's go to the other. The rows that block b reaches take
// its updates on the pool's workers, those of block b+1 first (in pieces,
// the caller taking some too); meanwhile the calling thread loads the
// entries that block b+1 reaches (the entry functions stay on one thread),
// reduces block b+1 once its rows have block b's updates, copies it for the
// workers, then helps with the rows left and waits for the last. So every
// row takes the updates of block b before those of block b+1, and no two
// threads touch one place at a time.
class Reduction {
 public:
  // The ways a band can be reduced, each with the same bits: Auto takes the
  // pool for the wide bands (usePool), by groups when the entries come by
  // row; the others are chosen. SmallGroups goes by groups too, each of the
  // rows that the kernels take together, their updates in pieces.
  // Ways numbers the others from 1 in this order.
  enum class Way { Auto, Groups, Blocks, Alone, SmallGroups };

  Reduction(const std::function<REAL(int, int)>* E, const ColumnEntries* column, int NEQ, int MB, REAL* BAND,
            const BandPattern* places, const RowEntries* byRow = nullptr, Way way = Way::Auto)
      : E_(E),
        column_(column),
        byRow_(byRow),
        places_(places),
        columnOut_(column != nullptr ? static_cast<std::size_t>(MB) : 0),
        NEQ_(NEQ),
        MB_(MB),
        BAND_(BAND),
        pooled_(way == Way::Auto ? usePool(NEQ, MB) : way != Way::Alone && canPool(NEQ)),
        grouped_(pooled_ && byRow != nullptr && MB <= GROUPS_MB && way != Way::Blocks),
        wide_(way != Way::SmallGroups),
        ldp_(grouped_ ? 0 : ((NB + MB - 1 + PAD + 15) / 16) * 16),
        own_(ldp_),
        published_(pooled_ && !grouped_ ? ldp_ : 0) {}

  // The entries are evaluated in the program's arithmetic mode, the
  // reduction in that of the factorisations.
  int run(REAL& d) {
    if (!pooled_ && MB_ <= GROUPS_MB) return runAlone(d);
    if (grouped_) return runGroups(d);
    platform::Pool alone(1);
    platform::Pool& crew = pooled_ ? platform::pool() : alone;
    load(std::min(NEQ_, NB + MB_ - 1));
    int fail = reduce([&] { return block(1, std::min(NB + 1, NEQ_ + 1), d); });
    if (fail == 0) publish(1);
    for (int i0 = 1; fail == 0 && i0 + NB <= NEQ_; i0 += NB) {
      const int i1 = i0 + NB, n1 = std::min(i1 + NB, NEQ_ + 1), last = std::min(NEQ_, i1 + MB_ - 2);
      // The rows below block i1 that block i0 reaches, in groups of G rows
      // numbered from row 1.
      const int G = groupRows(MB_, pooled_), A0 = (n1 - 1) / G, A1 = n1 <= last ? (last - 1) / G + 1 : A0;
      // The rows of block i1, which the caller reduces next, take block
      // i0's updates in K pieces, each taken by the first thread that comes
      // to it: the parts before A0 of the workers, and the caller.
      const int next = std::min(n1 - 1, last) - i1 + 1, K = pieces(crew.threads(), next);
      const int R = bandforms::kernels().rows, S = R * ((next + K * R - 1) / (K * R));
      std::atomic<int> taken{0}, done{0};
      const auto nextRows = [&] {
        for (int q = taken.fetch_add(1, std::memory_order_relaxed); q < K;
             q = taken.fetch_add(1, std::memory_order_relaxed)) {
          const int a = i1 + q * S, count = std::min(S, i1 + next - a);
          if (count > 0) update(jobPanel(i0), a, count, i0, 0, NB);
          done.fetch_add(1, std::memory_order_release);
        }
      };
      // Group A is part A + K0 of the job, so that its number, and with it
      // the thread it goes to first, is the same from block to block.
      const int K0 = crew.threads();
      const auto group = [&](int part, int) {
        const platform::SubnormalsFlushed flush;  // the reduction's arithmetic mode, on every thread
        const int A = part - K0;
        if (A < A0) {
          nextRows();
          return;
        }
        const int a0 = std::max(n1, A * G + 1), a1 = std::min(last, (A + 1) * G);
        update(jobPanel(i0), a0, a1 - a0 + 1, i0, 0, NB);
      };
      platform::Pool::Job job(crew, A0 - K + K0, A1 + K0, group);
      load(std::min(NEQ_, n1 + MB_ - 2));
      // One switch of the arithmetic mode a block: the caller also takes
      // the rows left in the reduction's mode, so that their parts find it
      // set.
      fail = reduce([&] {
        nextRows();
        while (done.load(std::memory_order_acquire) != K) platform::pause();
        const int f = block(i1, n1, d);
        if (f == 0) publish(i1);
        job.wait();
        return f;
      });
    }
    return failed(fail);
  }

 private:
  // The bits of the reduced rows' exact zeros by column, in planes of 32
  // rows (see bandforms::Group), and one thread's work places of a group.
  struct Bits {
    Bits(int NEQ, int MB, int planes)
        : planes(planes),
          ld(static_cast<std::size_t>(NEQ) + static_cast<std::size_t>(MB) + 64),
          nz(static_cast<std::size_t>(planes) * ld, 0u) {}
    int planes;
    std::size_t ld;
    std::vector<std::uint32_t> nz;
  };
  struct GroupPlaces {
    GroupPlaces(int MB, int R)
        : W(static_cast<std::size_t>(MB) + 32),
          words(static_cast<std::size_t>(MB) / 32 + 3),
          ends(W),
          offs(W),
          starts(words),
          tails(W),
          keep(static_cast<std::size_t>(R) * W),
          bits(words),
          takers(W),
          odd(W + 1),
          entries(static_cast<std::size_t>(MB)) {}
    std::size_t W, words;
    std::vector<int> ends, offs, starts;
    std::vector<std::uint16_t> tails, keep;
    std::vector<std::uint32_t> bits;
    std::vector<std::uint8_t> takers;
    std::vector<int> odd;
    std::vector<REAL> entries;  // one row's, asked for by row
  };

  bandforms::Group group(Bits& b, GroupPlaces& w) {
    bandforms::Group g{};
    g.end = BAND_ + static_cast<std::size_t>(NEQ_) * static_cast<std::size_t>(MB_);
    g.MB = MB_;
    g.nz = b.nz.data(), g.ld = b.ld, g.planes = b.planes;
    g.ends = w.ends.data(), g.offs = w.offs.data(), g.tails = w.tails.data(), g.starts = w.starts.data();
    g.bits = w.bits.data(), g.takers = w.takers.data(), g.keep = w.keep.data(), g.odd = w.odd.data();
    return g;
  }

  // Sets g to the group of rows a..a+count-1, the rows above it from
  // row a - back; with the rows 1..done reduced on other threads, the
  // bits of the words they have not filled are read from the rows.
  void place(bandforms::Group& g, int a, int count, int back, int done = std::numeric_limits<int>::max()) {
    g.x = row(a), g.a = a, g.count = count, g.back = back, g.skip = 0;
    g.settled = done & ~31;
    g.endsBand = a + count - 1 == NEQ_;
  }

  // On the calling thread alone the rows go in groups of the rows that the
  // kernels update together, each group taking the updates of every row
  // above it that reaches it at once, the rows farthest above first, then
  // those of its own rows one by one. The entries are loaded a few groups
  // ahead, in the program's arithmetic mode.
  int runAlone(REAL& d) {
    const int R = kern_.groupSize, AHEAD = 32 / R * R;
    Bits bits(NEQ_, MB_, (MB_ + 31) / 32 + 2);
    GroupPlaces work(MB_, R);
    bandforms::Group g = group(bits, work);
    int fail = 0;
    for (int a0 = 1; fail == 0 && a0 <= NEQ_; a0 += AHEAD) {
      const int a1 = std::min(a0 + AHEAD, NEQ_ + 1);
      load(std::min(NEQ_, a1 - 1 + MB_ - 1));
      fail = reduce([&] {
        for (int a = a0; a < a1; a += R) {
          place(g, a, std::min(R, a1 - a), std::min(a - 1, MB_ - 1));
          if (const int k = kern_.finish(g, d)) return a + k - 1;
        }
        return 0;
      });
    }
    return failed(fail);
  }

  // On all cores the groups are loaded in order, a few ahead of the group
  // to be reduced next, each by the first thread free, which asks for its
  // rows' entries by row, in the program's arithmetic mode. A group takes
  // the updates of the rows above it as they are reduced, in pieces, and is
  // reduced once the group before it is. Any thread takes any of this work,
  // the group to be reduced first, then the updates of the groups after it,
  // the nearest first, then another group to load: so a thread that
  // another program holds up holds up at most the group it works on. Every
  // entry takes its updates in the order of the rows, and no row is written
  // while another thread reads it.
  int runGroups(REAL& d) {
    platform::Pool& crew = platform::pool();
    const int R = slotRows(), T = crew.threads();
    // The words that a group reads and those that the group being reduced
    // writes are never in one plane.
    Bits bits(NEQ_, MB_, (MB_ + R + 31) / 32 + 4);
    std::vector<GroupPlaces> work;
    work.reserve(static_cast<std::size_t>(T));
    for (int t = 0; t < T; ++t) work.emplace_back(MB_, kern_.groupSize);
    Shared s(NEQ_, R, 4 * T, d);
    const auto part = [&](int, int slot) { reduceGroups(s, bits, work[static_cast<std::size_t>(slot)]); };
    {
      platform::Pool::Job job(crew, 0, T, part);
      job.wait();
    }
    d = s.dLast;
    return failed(s.fail.load(std::memory_order_acquire));
  }

  // A group loaded, in a ring of places that the groups take in turn: the
  // first row above whose updates it has not yet taken; busy while a thread
  // works on it.
  struct Slot {
    std::atomic<int> group{-1};  // the group, once loaded
    std::atomic<int> busy{0};
    std::atomic<int> first{0};
  };

  // The state of a reduction by groups that its threads share.
  struct Shared {
    Shared(int NEQ, int R, int window, REAL d)
        : groups((NEQ + R - 1) / R), window(window), ring(static_cast<std::size_t>(window)), dLast(d) {}
    const int groups, window;     // groups loaded at most beyond the next to reduce
    std::vector<Slot> ring;       // group q at ring[q % window]
    std::atomic<int> loaded{0};   // groups 0..loaded-1 are taken for loading
    std::atomic<int> reduced{0};  // rows 1..reduced are reduced (and their bits written)
    std::atomic<int> fail{0};     // the failing row, or 0
    REAL dLast;                   // the pivot of the failing row, or of the last row
    const unsigned mode = platform::arithmeticMode();  // the program's, for the entries
    platform::Signal changed;     // posted whenever there may be other work
    Slot& of(int q) { return ring[static_cast<std::size_t>(q % window)]; }
  };

  // The rows above whose updates a call takes at least (but for the group
  // after the one to be reduced next, whose turn is near), and at most in
  // small groups. Otherwise a call takes every row reduced so far: each
  // call goes over the group's whole width, so fewer and longer calls cost
  // less, while smaller ones keep the group to be reduced next free sooner.
  static constexpr int LEAST = 24, PIECE = 3 * 32;

  // The rows of a group on all cores: those of two of the kernels' groups,
  // which its thread then takes one after the other, so that it reads the
  // rows above them from other cores' caches once, not twice; or, in small
  // groups, those of one.
  int slotRows() const { return (wide_ ? 2 : 1) * kern_.groupSize; }

  // One thread's share: the work it finds, until every row is reduced or
  // one fails.
  void reduceGroups(Shared& s, Bits& bits, GroupPlaces& w) {
    const platform::SubnormalsFlushed flush;
    const int R = slotRows();
    for (;;) {
      const std::uint32_t seen = s.changed.seen();
      if (s.fail.load(std::memory_order_acquire) != 0) return;
      const int done = s.reduced.load(std::memory_order_acquire);
      if (done >= NEQ_) return;
      const int h = done / R, top = s.loaded.load(std::memory_order_acquire);
      if (h < top && tryGroup(s, h, bits, w)) continue;
      bool worked = false;
      for (int q = h + 1; q < top && !worked; ++q) worked = tryGroup(s, q, bits, w);
      if (worked) continue;
      int next = top;
      if (top < std::min(s.groups, h + s.window) &&
          s.loaded.compare_exchange_strong(next, top + 1, std::memory_order_acq_rel)) {
        loadGroup(s, top, w);
        continue;
      }
      s.changed.wait(seen);
    }
  }

  // Group q's rows, cleared and with their entries, into its place of the
  // ring, whose group before it is reduced.
  void loadGroup(Shared& s, int q, GroupPlaces& w) {
    const int R = slotRows(), a = 1 + q * R;
    Slot& slot = s.of(q);
    while (slot.busy.exchange(1, std::memory_order_acquire) != 0) platform::pause();
    {
      const platform::ArithmeticMode entries(s.mode);
      for (int i = a; i < std::min(a + R, NEQ_ + 1); ++i) loadRow(i, w.entries.data());
    }
    slot.first.store(std::max(1, a - MB_ + 1), std::memory_order_relaxed);
    slot.group.store(q, std::memory_order_release);
    slot.busy.store(0, std::memory_order_release);
    s.changed.post();
  }

  // Work on group q if it is loaded, no other thread works on it and it
  // has some: its reduction when every row before it is reduced, else the
  // updates of rows above it that are reduced. False when there was none.
  bool tryGroup(Shared& s, int q, Bits& bits, GroupPlaces& w) {
    const int R = slotRows(), a = 1 + q * R, count = std::min(R, NEQ_ - a + 1);
    Slot& slot = s.of(q);
    const auto pending = [&](int done) {  // rows reduced but the last, whose updates q has not taken
      return done - 1 - slot.first.load(std::memory_order_relaxed) + 1;
    };
    int done = s.reduced.load(std::memory_order_acquire);
    if (slot.group.load(std::memory_order_acquire) != q || done >= a + count - 1) return false;
    if (done != a - 1 && pending(done) < (done / R == q - 1 ? 1 : LEAST)) return false;
    if (slot.busy.exchange(1, std::memory_order_acquire) != 0) return false;
    // A group whose reduction failed is not taken again: its rows before
    // the failing one are final.
    done = s.reduced.load(std::memory_order_acquire);
    bool worked = false;
    if (slot.group.load(std::memory_order_relaxed) == q && done < a + count - 1 &&
        s.fail.load(std::memory_order_acquire) == 0) {
      const int first = slot.first.load(std::memory_order_relaxed);
      bandforms::Group g = group(bits, w);
      if (done == a - 1) {
        worked = true;
        finishGroup(s, g, a, count, first);
      } else if (done - 1 >= first) {
        // The rows reduced but the last: a row's last updates read a little
        // beyond its band, into the next row, which may be in the writing.
        const int upto = wide_ ? done : std::min(done, first + PIECE);
        for (int b = a; b < a + count; b += kern_.groupSize) {
          if (!placeAbove(g, b, std::min(kern_.groupSize, a + count - b), first, done, upto)) continue;
          g.skip = b - upto;  // rows first..upto-1
          kern_.above(g);
        }
        slot.first.store(upto, std::memory_order_relaxed);
        worked = true;
      }
    }
    slot.busy.store(0, std::memory_order_release);
    if (worked) s.changed.post();
    return worked;
  }

  // Sets g to the kernels' group of rows b..b+count-1 with the rows above
  // it from `first` (those before, which do not reach it, left out), the
  // rows 1..done reduced. False when none of those rows is before row upto.
  bool placeAbove(bandforms::Group& g, int b, int count, int first, int done, int upto) {
    const int from = std::max(first, b - MB_ + 1);
    place(g, b, count, b - from, done);
    return from < upto;
  }

  // Reduces the group of rows a..a+count-1, every row before it reduced and
  // their updates taken from `first` on: its kernels' groups one after the
  // other, each once the one before it is reduced.
  void finishGroup(Shared& s, bandforms::Group& g, int a, int count, int first) {
    for (int b = a; b < a + count; b += kern_.groupSize) {
      placeAbove(g, b, std::min(kern_.groupSize, a + count - b), first, a - 1, b);
      REAL dg = 0.0f;
      const int k = kern_.finish(g, dg);
      const int last = g.a + g.count - 1;
      if (k > 0 || last == NEQ_) s.dLast = dg;
      if (k > 0) {
        s.fail.store(g.a + k - 1, std::memory_order_release);
        return;
      }
      s.reduced.store(last, std::memory_order_release);
    }
  }

  // 0, or the failing row fail, from which BAND is then cleared.
  int failed(int fail) {
    if (fail != 0)
      std::fill(row(fail), BAND_ + static_cast<std::size_t>(NEQ_) * static_cast<std::size_t>(MB_), 0.0f);
    return fail;
  }

  // Row i, cleared, with its entries at the places of the pattern, asked
  // for by row (out: MB places).
  void loadRow(int i, REAL* out) {
    REAL* U = row(i);
    std::fill(U, U + MB_, 0.0f);
    const int* const j0 = std::lower_bound(places_->begin(i), places_->end(i), i);
    const int n = static_cast<int>(places_->end(i) - j0);
    (*byRow_)(i, static_cast<int>(j0 - places_->eqs.data()), n, out);
    for (int k = 0; k < n; ++k) U[j0[k] - i] = out[k];
  }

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
        for (int r = std::max(1, c - MB_ + 1); r <= c; ++r) row(r)[c - r] = (*E_)(r, c);
        continue;
      }
      const int* const r0 = places_->begin(c);
      const int* r1 = r0;
      while (r1 != places_->end(c) && *r1 <= c) ++r1;
      if (column_ == nullptr) {
        for (const int* r = r0; r != r1; ++r) row(*r)[c - *r] = (*E_)(*r, c);
        continue;
      }
      const int n = static_cast<int>(r1 - r0);  // rows c-MB+1..c at most
      (*column_)(c, static_cast<int>(r0 - places_->eqs.data()), n, columnOut_.data());
      for (int k = 0; k < n; ++k) row(r0[k])[c - r0[k]] = columnOut_[static_cast<std::size_t>(k)];
    }
    loaded_ = std::max(loaded_, cmax);
  }

  // Two panels, each on a boundary of 64 bytes, and their bits: bit r of
  // nz[k * ldp + j] tells whether P[k](r, j) is not an exact zero. Blocks
  // take turns (panelOf).
  struct Panels {
    explicit Panels(int ldp)
        : store(ldp > 0 ? 2 * static_cast<std::size_t>(NB) * static_cast<std::size_t>(ldp) + 16 : 0, 0.0f),
          P{aligned(store.data()),
            aligned(store.data()) + static_cast<std::size_t>(NB) * static_cast<std::size_t>(ldp)},
          nz(2 * static_cast<std::size_t>(ldp), 0u) {}
    std::vector<float> store;
    float* const P[2];
    std::vector<std::uint32_t> nz;
  };

  // The panel of the block of first row i0: blocks take turns.
  static int panelOf(int i0) { return (i0 - 1) / NB % 2; }

  bandforms::Panel panel(const Panels& p, int i0) const {
    const int k = panelOf(i0);
    return {p.P[k], p.nz.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(ldp_), ldp_, MB_};
  }

  // The panel that a job's rows read: with the pool, a copy of the
  // caller's. The caller writes its own panels only: a place that the
  // workers had read would first have to be taken back from their caches,
  // which held up the caller's reduction at every row it wrote.
  bandforms::Panel jobPanel(int i0) const { return panel(pooled_ ? published_ : own_, i0); }

  // The copy of the reduced block of first row i0 for the workers, if a job
  // is to read it. It is made in one piece, whole lines, which the copy
  // writes without first fetching them from the workers' caches.
  void publish(int i0) {
    if (!pooled_ || i0 + NB > NEQ_) return;
    const int k = panelOf(i0);
    std::copy(own_.P[k], own_.P[k] + static_cast<std::size_t>(NB) * static_cast<std::size_t>(ldp_),
              published_.P[k]);
    const auto bits = static_cast<std::ptrdiff_t>(k) * ldp_;
    std::copy(own_.nz.begin() + bits, own_.nz.begin() + bits + ldp_, published_.nz.begin() + bits);
  }

  // Rows a..a+count-1 take the updates of rows rBeg..rEnd-1 of the block of
  // first row i0, from panel p.
  void update(const bandforms::Panel& p, int a, int count, int i0, int rBeg, int rEnd) {
    kern_.updateRows(p, row(a), a - i0, count, rBeg, rEnd);
  }

  // Row i of the block of first row i0 takes the update of block row r
  // before it, unless its multiplier is an exact zero: the columns from its
  // first entry to the end of row r's band.
  void updateByRow(int i, int i0, int r) {
    const int b0 = i - i0;
    const float* p = own_.P[panelOf(i0)] + static_cast<std::size_t>(r) * static_cast<std::size_t>(ldp_) + b0;
    if (p[0] != 0.0f) kern_.updateRow(p, p[0], row(i), r + MB_ - b0);
  }

  // Reduces rows i0..i1-1, each after the updates of the block rows before
  // it, and copies them into the panel. The rows go in parts of the rows
  // that the kernels update together: the rows of a part first take the
  // updates of the parts before it together, then each row those of the
  // rows of its part before it, one by one. Returns 0 or the failing row,
  // whose pivot is then in d.
  int block(int i0, int i1, REAL& d) {
    const int SUB = kern_.rows;
    for (int s0 = i0; s0 < i1; s0 += SUB) {
      const int s1 = std::min(s0 + SUB, i1);
      update(panel(own_, i0), s0, s1 - s0, i0, 0, s0 - i0);
      for (int i = s0; i < s1; ++i) {
        for (int r = s0 - i0; r < i - i0; ++r) updateByRow(i, i0, r);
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
    const int r = i - i0, k = panelOf(i0);
    float* p = own_.P[k] + static_cast<std::size_t>(r) * static_cast<std::size_t>(ldp_);
    // The places of the panel row beyond the row's band, and bit r of the
    // other columns, stay as the panel was made, zero: the row in that place
    // of every block covers the same columns.
    kern_.reduced(U, MB_, sq, p + r,
                  own_.nz.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(ldp_) + r, 1u << r);
    return 0;
  }

  const bandforms::Kernels& kern_ = bandforms::kernels();  // the form's, looked up once
  const std::function<REAL(int, int)>* const E_;           // the entries one by one, or
  const ColumnEntries* const column_;             // by column of places_
  const RowEntries* const byRow_;                 // and by row, for the groups on all cores
  const BandPattern* const places_;
  std::vector<REAL> columnOut_;  // the entries of one column: MB places
  const int NEQ_, MB_;
  REAL* const BAND_;
  const bool pooled_;   // reduced with the program's pool
  const bool grouped_;  // by groups of rows on it
  const bool wide_;     // those groups of two of the kernels' groups
  const int ldp_;
  Panels own_;        // the caller's: the blocks are reduced in them
  Panels published_;  // with the pool, the copies the workers read
  int loaded_ = 0;
};

// Which way of reducing the bands of one size has been fastest in this run,
// by wall-clock time: on a machine that other work shares, threads that
// wait for one another lose more than threads that take what others leave.
// Each way is measured once, then the fastest is taken, and every other
// way is tried again now and then (less often while it keeps losing), so
// that a change of the machine's load is followed.
class Ways {
 public:
  using Way = Reduction::Way;

  Way pick(int NEQ, int MB) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (NEQ != s_.NEQ || MB != s_.MB) s_ = Size(NEQ, MB);
    ++s_.count;
    for (int w = 0; w < N; ++w)
      if (s_.runs[w] == 0 || s_.count >= s_.retry[w]) return static_cast<Way>(w + 1);
    return static_cast<Way>(s_.best() + 1);
  }

  void record(Way way, double seconds) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const int w = static_cast<int>(way) - 1;
    s_.time[w] = s_.runs[w] == 0 ? seconds : 0.5 * s_.time[w] + 0.5 * seconds;
    ++s_.runs[w];
    // A way that loses waits twice as long as before, and at least as many
    // times the first wait as it is slower than the best: a try costs the
    // reductions after it little on the whole.
    const int b = s_.best();
    const double slower = s_.time[w] / std::max(s_.time[b], 1e-9);
    s_.wait[w] = b == w ? FIRST_WAIT
                        : static_cast<long>(std::min(static_cast<double>(LAST_WAIT),
                                                     std::max(2.0 * static_cast<double>(s_.wait[w]),
                                                              slower * static_cast<double>(FIRST_WAIT))));
    s_.retry[w] = s_.count + s_.wait[w];
  }

 private:
  static constexpr int N = 4;                               // Groups, Blocks, Alone, SmallGroups
  static constexpr long FIRST_WAIT = 16, LAST_WAIT = 4096;  // reductions before a way is tried again

  // The times of the ways for bands of one size (smoothed over their last
  // runs), and when each is tried again.
  struct Size {
    explicit Size(int NEQ = 0, int MB = 0) : NEQ(NEQ), MB(MB) { std::fill(wait, wait + N, FIRST_WAIT); }
    int NEQ, MB;
    long count = 0;
    double time[N] = {};
    long runs[N] = {}, retry[N] = {}, wait[N];  // FIRST_WAIT for every way at first
    int best() const {
      int b = 0;
      for (int w = 1; w < N; ++w)
        if (runs[w] > 0 && (runs[b] == 0 || time[w] < time[b])) b = w;
      return b;
    }
  };

  std::mutex mutex_;
  Size s_;
};

}  // namespace

namespace bandforms {

Kernels kernelsOf(platform::Isa isa) {
  switch (isa) {
    case platform::Isa::Avx512:
      return kernelsAvx512();
    case platform::Isa::Avx2:
      return kernelsAvx2();
    case platform::Isa::Baseline:
      break;
  }
  return kernelsBaseline();
}

const Kernels& kernels() {
#if defined(VELKOR_WIDE_EMULATED)
  // The test build of the wide form in plain lane code runs it on any processor.
  static const Kernels k = kernelsAvx512();
#else
  static const Kernels k = kernelsOf(platform::kernelIsa());
#endif
  return k;
}

}  // namespace bandforms

int blockedBandFactor(const std::function<REAL(int, int)>& E, int NEQ, int MB, REAL* BAND, REAL& d,
                      const BandPattern* places) {
  Reduction red(&E, nullptr, NEQ, MB, BAND, places);
  return red.run(d);
}

int blockedBandFactor(const ColumnEntries& E, int NEQ, int MB, REAL* BAND, REAL& d,
                      const BandPattern& places, const RowEntries* byRow) {
  Reduction red(nullptr, &E, NEQ, MB, BAND, &places, byRow);
  return red.run(d);
}

int fastestBandFactor(const ColumnEntries& E, const RowEntries& byRow, int NEQ, int MB, REAL* BAND, REAL& d,
                      const BandPattern& places) {
  if (MB < CHOSEN_MB || MB > GROUPS_MB || !canPool(NEQ))
    return blockedBandFactor(E, NEQ, MB, BAND, d, places, &byRow);
  static Ways ways;
  const Reduction::Way way = ways.pick(NEQ, MB);
  const auto t0 = std::chrono::steady_clock::now();
  Reduction red(nullptr, &E, NEQ, MB, BAND, &places, &byRow, way);
  const int fail = red.run(d);
  ways.record(way, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  return fail;
}

}  // namespace analysis
