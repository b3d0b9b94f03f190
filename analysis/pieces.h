// Loops over independent items, shared among the threads of the program's
// pool where they are many.
#pragma once
#include "platform/fpmode.h"
#include "platform/pool.h"

namespace analysis {

// Items from which a loop is shared: fewer take less time than the job.
constexpr int SHARED_ITEMS = 4096;

// body(i) for i = first..last: where there are at least SHARED_ITEMS and the
// process may use several CPUs, in pieces on the pool's threads, each in the
// caller's arithmetic mode; otherwise in order on the calling thread. body
// reads what the items share, writes only what item i owns, and does not
// throw, so that the results do not depend on the way.
template <class Body>
void forEachItem(int first, int last, const Body& body) {
  const int n = last - first + 1;
  if (n < SHARED_ITEMS || platform::pool().threads() < 2) {
    for (int i = first; i <= last; ++i) body(i);
    return;
  }
  platform::Pool& pool = platform::pool();
  const int pieces = 4 * pool.threads();  // a thread held up holds up a quarter of its share
  const unsigned mode = platform::arithmeticMode();
  const auto part = [&](int p, int) {
    const platform::ArithmeticMode same(mode);
    const auto at = [&](int k) { return first + static_cast<int>(static_cast<long long>(n) * k / pieces); };
    for (int i = at(p); i < at(p + 1); ++i) body(i);
  };
  platform::Pool::Job job(pool, 0, pieces, part);
  job.wait();
}

}  // namespace analysis
