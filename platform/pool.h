// A small pool of threads for jobs of independent parts.
//
// A job runs part(p, slot) once for every p = begin..end-1 (begin >= 0), in
// any order and in parallel, on the calling thread (slot 0) or on one of the
// pool's workers (slots 1..threads()-1): the slot indexes per-thread scratch.
//
// The contract:
// - One caller at a time. A job started while another caller's job runs
//   waits for it to end. A part must not start a job on its own pool.
// - A part does not throw: one that throws ends the program
//   (std::terminate), on whichever thread it runs.
// - Job publishes the job and returns at once, so that the caller can do
//   other work meanwhile; wait() runs parts that are left and returns when
//   every part has run, with everything the parts wrote visible to the
//   caller. The destructor waits too: on every way out, an exception
//   included, the job ends before the guard and what the part refers to go.
// - Part p is first offered to worker p mod (threads() - 1), so that the same
//   parts go to the same thread from job to job and their data stays in its
//   cache. A worker with none of its own left, and the caller in wait(), take
//   the others' parts from the back, so that a late worker holds nobody up.
// - With one thread, wait() runs every part on the caller, in order.
// - Idle workers spin for a short while (the next job is often near), then
//   sleep until the next job.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class Pool {
 public:
  explicit Pool(int threads);  // the caller and threads - 1 workers; threads >= 1
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  int threads() const { return static_cast<int>(queues_.size()) + 1; }

  class Job;

 private:
  using Run = void (*)(const void* part, int p, int slot) noexcept;

  struct alignas(64) Queue {
    std::atomic<std::uint64_t> range{0};  // the worker's parts not yet taken: first << 32 | end
  };

  void start(Run run, const void* part, int begin, int end);
  void finish();
  void serve(int w);
  void work(int w);
  int partOf(int w, int index) const;

  std::vector<Queue> queues_;  // one per worker
  std::vector<std::thread> workers_;
  std::mutex caller_;
  // The job. The caller writes it only while none of its parts is taken and
  // not yet run; a worker reads it only between taking a part and counting
  // it run.
  Run run_ = nullptr;
  const void* part_ = nullptr;
  int begin_ = 0, end_ = 0;
  std::atomic<int> done_{0};          // parts of the job that have run
  std::atomic<std::uint32_t> jobs_{0};  // jobs started (it wraps): what idle workers wait on
  std::atomic<bool> quit_{false};
};

// A started job; see the contract above. `part` must outlive the guard.
class Pool::Job {
 public:
  template <class Part>
  Job(Pool& pool, int begin, int end, const Part& part) : pool_(pool), lock_(pool.caller_) {
    pool.start([](const void* f, int p, int slot) noexcept { (*static_cast<const Part*>(f))(p, slot); }, &part,
               begin, end);
  }
  template <class Part>
  Job(Pool& pool, int begin, int end, const Part&& part) = delete;  // a temporary would go before the job
  ~Job() { wait(); }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  void wait() {
    if (!lock_.owns_lock()) return;
    pool_.finish();
    lock_.unlock();
  }

 private:
  Pool& pool_;
  std::unique_lock<std::mutex> lock_;
};

// A hint to the processor that the thread spins on a value that another
// thread is to change.
void pause();

// A count of events that the parts of a job wait on, each for a change of
// what the others share: a part reads seen(), then what it waits for, and
// if that is not there calls wait(seen), which spins a short while, then
// sleeps until post() has counted an event since. So a part that waits
// long gives its processor to the others (a machine shared with other work,
// or with fewer CPUs than threads), and one that waits briefly does not pay
// for a sleep.
class Signal {
 public:
  std::uint32_t seen() const { return count_.load(std::memory_order_acquire); }
  void wait(std::uint32_t seen);
  void post();

 private:
  std::atomic<std::uint32_t> count_{0};
  std::atomic<int> sleepers_{0};
};

// The program's pool, of as many threads as the process may use CPUs
// (platform::usableCpus()); made at the first call, kept to the end.
Pool& pool();

}  // namespace platform
