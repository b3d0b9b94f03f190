// The band places that can hold an entry other than an exact zero: equations
// I and J are neighbours when their nodes are one node or the two ends of an
// element in the node's incidence list. Every entry function (mass,
// stiffness, damping and their derivatives) is 0 at the other places. The
// pattern is made once per loading case; the entries themselves are still
// evaluated at every assembly.
#pragma once
#include <cmath>
#include <vector>

namespace analysis {

struct BandPattern {
  // The neighbours of equation I (itself included), ascending, within the
  // half bandwidth: eqs[first[I-1]] .. eqs[first[I]-1].
  std::vector<int> first, eqs;
  const int* begin(int I) const { return eqs.data() + first[static_cast<std::size_t>(I - 1)]; }
  const int* end(int I) const { return eqs.data() + first[static_cast<std::size_t>(I)]; }
  // A band place that is no neighbour pair (row, col), row <= col; row 0
  // when every band place is one.
  int zeroRow = 0, zeroCol = 0;
};

// The pattern of the model's equations; held until dropPattern.
void makePattern();
void dropPattern();
// The pattern made for the loading case, nullptr outside one.
const BandPattern* pattern();

// The loading case's pattern when entry(row, col) gives +0 beyond it (its
// value at one place there: all have one value, from the coefficients),
// else nullptr.
template <class Entry>
const BandPattern* zeroElsewhere(const Entry& entry) {
  const BandPattern* p = pattern();
  if (p == nullptr || p->zeroRow == 0) return p;
  const float z = entry(p->zeroRow, p->zeroCol);
  return (z == 0.0f && !std::signbit(z)) ? p : nullptr;
}

// Makes the pattern for the length of a scope.
struct PatternScope {
  PatternScope() { makePattern(); }
  ~PatternScope() { dropPattern(); }
  PatternScope(const PatternScope&) = delete;
  PatternScope& operator=(const PatternScope&) = delete;
};

}  // namespace analysis
