// The row updates with the 8-lane instruction set: three rows at a time, 24
// columns each, the zero multipliers and the ends of the updates through
// blends.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "analysis/bandforms.h"

// The functions from here on are built for the form's set (and nothing
// else in the unit).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace analysis::bandforms {

namespace {

struct Ops {
  using V = __m256;
  using M = __m256;
  static constexpr int L = 8;
  static constexpr bool BROADCAST_IS_LOAD = true;
  static V load(const float* p) { return _mm256_loadu_ps(p); }
  static void store(float* p, V v) { _mm256_storeu_ps(p, v); }
  static V set1(float u) { return _mm256_set1_ps(u); }
  static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
  static V sub(V a, V b) { return _mm256_sub_ps(a, b); }
  static M all(bool on) { return _mm256_castsi256_ps(_mm256_set1_epi32(on ? -1 : 0)); }
  static M both(M a, M b) { return _mm256_and_ps(a, b); }
  static M upTo(int n) {
    return _mm256_castsi256_ps(
        _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
  }
  static M notZero(V v) { return _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_NEQ_UQ); }
  static V select(M m, V yes, V no) { return _mm256_blendv_ps(no, yes, m); }
  // Lanes lo..hi of p (none when hi < lo): the others read as 0 and left
  // as they are, and not touched in memory.
  static M lanes(int lo, int hi) {
    const __m256i l = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_castsi256_ps(_mm256_and_si256(_mm256_cmpgt_epi32(l, _mm256_set1_epi32(lo - 1)),
                                                _mm256_cmpgt_epi32(_mm256_set1_epi32(hi + 1), l)));
  }
  static V loadLanes(const float* p, int lo, int hi) {
    return _mm256_maskload_ps(p, _mm256_castps_si256(lanes(lo, hi)));
  }
  static void storeLanes(float* p, int lo, int hi, V v) {
    _mm256_maskstore_ps(p, _mm256_castps_si256(lanes(lo, hi)), v);
  }
};

#include "analysis/bandloops.h"
#include "analysis/bandkernel_generic.h"

}  // namespace

}  // namespace analysis::bandforms

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace analysis::bandforms {

namespace {
#include "analysis/bandtable.h"
}  // namespace

Kernels kernelsAvx2() { return genericKernels<Ops, 3, 3, 3, 3>("avx2"); }

}  // namespace analysis::bandforms
