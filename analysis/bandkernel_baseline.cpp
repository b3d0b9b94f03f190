// The row updates with the baseline instruction set: four rows at a time, 8
// columns each; a select is an and, an and-not and an or.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "analysis/bandforms.h"

namespace analysis::bandforms {

namespace {

struct Ops {
  using V = __m128;
  using M = __m128;
  static constexpr int L = 4;
  static constexpr bool BROADCAST_IS_LOAD = false;  // a load and a shuffle
  static V load(const float* p) { return _mm_loadu_ps(p); }
  static void store(float* p, V v) { _mm_storeu_ps(p, v); }
  static V set1(float u) { return _mm_set1_ps(u); }
  static V mul(V a, V b) { return _mm_mul_ps(a, b); }
  static V sub(V a, V b) { return _mm_sub_ps(a, b); }
  static M all(bool on) { return _mm_castsi128_ps(_mm_set1_epi32(on ? -1 : 0)); }
  static M both(M a, M b) { return _mm_and_ps(a, b); }
  static M upTo(int n) {
    return _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3)));
  }
  static M notZero(V v) { return _mm_cmpneq_ps(v, _mm_setzero_ps()); }
  static V select(M m, V yes, V no) { return _mm_or_ps(_mm_and_ps(m, yes), _mm_andnot_ps(m, no)); }
};

#include "analysis/bandloops.h"
#include "analysis/bandkernel_generic.h"
#include "analysis/bandtable.h"

}  // namespace

Kernels kernelsBaseline() { return genericKernels<Ops, 4, 2, 3, 3>("baseline"); }

}  // namespace analysis::bandforms
