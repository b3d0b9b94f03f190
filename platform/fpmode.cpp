/*
 * Sets the x86 MXCSR flush-to-zero and denormals-are-zero bits for a guard's lifetime, and lets a
 * worker thread take on a caller's whole arithmetic mode; on other processors every call does
 * nothing.
 */
#include "platform/fpmode.h"

#include <cstdlib>

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#include <xmmintrin.h>
#define VELKOR_HAVE_MXCSR 1
#endif

namespace platform {

bool flushSubnormals() {
  // A function-local static, so the variable is read once; merely being present, whatever its
  // value, keeps subnormals.
  static const bool flush = std::getenv("VELKOR_KEEP_SUBNORMALS") == nullptr;
  return flush;
}

#ifdef VELKOR_HAVE_MXCSR
namespace {
constexpr unsigned FTZ = 0x8000u, DAZ = 0x0040u;  // MXCSR bits 15 and 6
}

SubnormalsFlushed::SubnormalsFlushed() {
  if (!flushSubnormals()) return;
  saved_ = _mm_getcsr();
  // set_ stays false here, so the destructor leaves the state to the outer guard that set it.
  if ((saved_ & (FTZ | DAZ)) == (FTZ | DAZ)) return;  // already so: the cheap way of a nested guard
  _mm_setcsr(saved_ | FTZ | DAZ);
  set_ = true;
}

SubnormalsFlushed::~SubnormalsFlushed() {
  if (set_) _mm_setcsr(saved_);
}

unsigned arithmeticMode() { return _mm_getcsr(); }

ArithmeticMode::ArithmeticMode(unsigned mode) : saved_(_mm_getcsr()) {
  // The write is skipped when the modes already match.
  if (mode != saved_) _mm_setcsr(mode);
}

ArithmeticMode::~ArithmeticMode() {
  if (_mm_getcsr() != saved_) _mm_setcsr(saved_);
}
#else
SubnormalsFlushed::SubnormalsFlushed() { (void)saved_; (void)set_; }
SubnormalsFlushed::~SubnormalsFlushed() = default;
// Returns 0 here, and ArithmeticMode ignores any mode.
unsigned arithmeticMode() { return 0; }
ArithmeticMode::ArithmeticMode(unsigned) { (void)saved_; }
ArithmeticMode::~ArithmeticMode() = default;
#endif

}  // namespace platform
