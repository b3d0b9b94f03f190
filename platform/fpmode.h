// The processor's handling of subnormal single- and double-precision values.
// On x86 the arithmetic on a subnormal operand or result takes a slow path;
// with flush-to-zero and denormals-are-zero such a value counts as a zero of
// its sign. Elsewhere the guard does nothing.
#pragma once

namespace platform {

// False when the environment variable VELKOR_KEEP_SUBNORMALS is set: the
// guard below then leaves the arithmetic as it is (read once).
bool flushSubnormals();

// Sets flush-to-zero and denormals-are-zero for the calling thread while it
// lives (unless flushSubnormals() is false) and restores the state it found.
class SubnormalsFlushed {
 public:
  SubnormalsFlushed();
  ~SubnormalsFlushed();
  SubnormalsFlushed(const SubnormalsFlushed&) = delete;
  SubnormalsFlushed& operator=(const SubnormalsFlushed&) = delete;

 private:
  unsigned saved_ = 0;
  bool set_ = false;
};

// The calling thread's arithmetic mode (rounding, exceptions, subnormals),
// to be given to other threads that compute for it; 0 where there is none.
unsigned arithmeticMode();

// Gives the calling thread the mode `mode` while it lives and restores the
// mode it found.
class ArithmeticMode {
 public:
  explicit ArithmeticMode(unsigned mode);
  ~ArithmeticMode();
  ArithmeticMode(const ArithmeticMode&) = delete;
  ArithmeticMode& operator=(const ArithmeticMode&) = delete;

 private:
  unsigned saved_ = 0;
};

}  // namespace platform
