#include "platform/pool.h"

#include <cassert>
#include <chrono>

#include "platform/processor.h"

namespace platform {

namespace {

// How long an idle thread spins before it sleeps: somewhat longer than the
// caller usually takes between two jobs, far shorter than a sleep is worth.
constexpr std::chrono::microseconds SPIN{50};

// Spins until ready() or the spin is over; returns ready().
template <class Ready>
bool spin(const Ready& ready) {
  const auto end = std::chrono::steady_clock::now() + SPIN;
  for (unsigned k = 1;; ++k) {
    if (ready()) return true;
    pause();
    if (k % 64 == 0 && std::chrono::steady_clock::now() > end) return ready();
  }
}

constexpr std::uint64_t range(std::uint32_t first, std::uint32_t end) { return std::uint64_t{first} << 32 | end; }
constexpr std::uint32_t first(std::uint64_t r) { return static_cast<std::uint32_t>(r >> 32); }
constexpr std::uint32_t last(std::uint64_t r) { return static_cast<std::uint32_t>(r); }

// The index of a part taken from the front (the owner's end) or the back of
// a queue, or -1 when none is left. A taking that succeeds is a valid one of
// the job whose queue it saw, whenever the thread started it.
int takeFront(std::atomic<std::uint64_t>& q) {
  std::uint64_t r = q.load(std::memory_order_acquire);
  while (first(r) < last(r))
    if (q.compare_exchange_weak(r, range(first(r) + 1, last(r)), std::memory_order_acq_rel)) return first(r);
  return -1;
}

int takeBack(std::atomic<std::uint64_t>& q) {
  std::uint64_t r = q.load(std::memory_order_acquire);
  while (first(r) < last(r))
    if (q.compare_exchange_weak(r, range(first(r), last(r) - 1), std::memory_order_acq_rel)) return last(r) - 1;
  return -1;
}

}  // namespace

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

Pool::Pool(int threads) : queues_(static_cast<std::size_t>(threads > 1 ? threads - 1 : 0)) {
  for (int w = 0; w < static_cast<int>(queues_.size()); ++w) workers_.emplace_back([this, w] { serve(w); });
}

Pool::~Pool() {
  quit_.store(true, std::memory_order_release);
  jobs_.fetch_add(1, std::memory_order_release);
  jobs_.notify_all();
  for (auto& t : workers_) t.join();
}

// The first part of worker w's share is the first p >= begin_ with
// p mod W = w; the share's index-th part follows it by index * W.
int Pool::partOf(int w, int index) const {
  const int W = static_cast<int>(queues_.size());
  return begin_ + ((w - begin_ % W) % W + W) % W + index * W;
}

void Pool::start(Run run, const void* part, int begin, int end) {
  assert(begin >= 0);
  run_ = run;
  part_ = part;
  begin_ = begin;
  end_ = end < begin ? begin : end;
  done_.store(0, std::memory_order_relaxed);
  if (queues_.empty()) return;
  const int W = static_cast<int>(queues_.size());
  for (int w = 0; w < W; ++w) {
    const int p = partOf(w, 0);
    const auto count = static_cast<std::uint32_t>(p < end_ ? (end_ - 1 - p) / W + 1 : 0);
    queues_[static_cast<std::size_t>(w)].range.store(range(0, count), std::memory_order_release);
  }
  jobs_.fetch_add(1, std::memory_order_release);
  jobs_.notify_all();
}

void Pool::finish() {
  const int parts = end_ - begin_;
  if (queues_.empty()) {
    for (int p = begin_; p < end_; ++p) run_(part_, p, 0);
    return;
  }
  int ran = 0;
  for (int w = 0; w < static_cast<int>(queues_.size()); ++w)
    for (int i = takeBack(queues_[static_cast<std::size_t>(w)].range); i >= 0;
         i = takeBack(queues_[static_cast<std::size_t>(w)].range), ++ran)
      run_(part_, partOf(w, i), 0);
  if (ran > 0 && done_.fetch_add(ran, std::memory_order_acq_rel) + ran == parts) return;
  // The parts still running are on the workers.
  if (spin([&] { return done_.load(std::memory_order_acquire) == parts; })) return;
  for (int d = done_.load(std::memory_order_acquire); d != parts; d = done_.load(std::memory_order_acquire))
    done_.wait(d, std::memory_order_acquire);
}

// Worker w's own parts from the front, then the others' from the back. The
// parts it ran are counted once, at the end, so that the threads do not
// contend for the count part by part; the thread that completes the job
// wakes the caller. A worker that comes to a job already ended takes
// nothing and reads nothing of it.
void Pool::work(int w) {
  const int W = static_cast<int>(queues_.size());
  int ran = 0;
  for (int k = 0; k < W; ++k) {
    const int q = (w + k) % W;
    auto& r = queues_[static_cast<std::size_t>(q)].range;
    for (int i = k == 0 ? takeFront(r) : takeBack(r); i >= 0; i = k == 0 ? takeFront(r) : takeBack(r), ++ran)
      run_(part_, partOf(q, i), w + 1);
  }
  if (ran == 0) return;
  // The job cannot end before its parts taken here are counted: its fields
  // are still the job's.
  const int parts = end_ - begin_;
  if (done_.fetch_add(ran, std::memory_order_acq_rel) + ran == parts) done_.notify_one();
}

void Pool::serve(int w) {
  std::uint32_t seen = 0;
  for (;;) {
    std::uint32_t j = jobs_.load(std::memory_order_acquire);
    if (j == seen && !spin([&] { return (j = jobs_.load(std::memory_order_acquire)) != seen; })) {
      for (; j == seen; j = jobs_.load(std::memory_order_acquire)) jobs_.wait(seen, std::memory_order_acquire);
    }
    seen = j;
    if (quit_.load(std::memory_order_acquire)) return;
    work(w);
  }
}

void Signal::wait(std::uint32_t seen) {
  if (spin([&] { return count_.load(std::memory_order_acquire) != seen; })) return;
  // A post() after the count was read finds the sleeper counted, or this
  // thread finds its count: both sides go through one total order.
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  while (count_.load(std::memory_order_seq_cst) == seen) count_.wait(seen, std::memory_order_seq_cst);
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

void Signal::post() {
  count_.fetch_add(1, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) count_.notify_all();
}

Pool& pool() {
  static Pool p(usableCpus());
  return p;
}

}  // namespace platform
