// The row updates with the wide instruction set: 16 lanes, the lane masks
// of the processor for the ends of the rows and of the updates and for the
// zero multipliers. Below a block four rows are updated together, 64
// columns at a time: every panel row loaded serves the four rows, each with
// its own multiplier and its own masks, and the 16 vectors of the four rows
// stay in registers across the updates of a strip. A group of six rows on
// one thread takes the updates of all the rows above it the same way, its
// 24 vectors in registers across all of them.
#if defined(VELKOR_WIDE_EMULATED)
#include "tests/analysis/wide_lanes.h"  // the lanes one at a time, for the tests on any processor
#else
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "analysis/bandforms.h"

// The functions from here on are built for the form's set (and nothing
// else in the unit).
#if defined(VELKOR_WIDE_EMULATED)
#elif defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,bmi2"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512bw,avx512vl,bmi2")
#endif

namespace analysis::bandforms {

namespace {

#include "analysis/bandloops.h"

constexpr int LANES = 16;
constexpr int CHUNKS = 4;  // vectors of a row in a strip
constexpr int STRIP = LANES * CHUNKS;
constexpr int ROWS = 4;  // rows updated together

// Lanes lo..hi of a strip of 64 (none when hi < lo; lo, hi clipped to it).
inline std::uint64_t lanes(int lo, int hi) {
  const auto below = [](int n) {  // lanes 0..n-1, n clipped to 0..64
    return _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(least(most(n, 0), STRIP)));
  };
  return below(hi + 1) & ~below(lo);
}

inline __mmask16 part(std::uint64_t m, int c) { return static_cast<__mmask16>(m >> (LANES * c)); }

// The block rows r = rBeg..rEnd-1 whose multiplier is not an exact zero
// for at least one of the R rows, in order, into rs (NB + 16 places);
// keep[k][t] is the mask of row k for update t: all lanes, or none where its
// multiplier is a zero; bit t of `every` tells that no row's multiplier of
// update t is a zero, bit r of `used` that block row r is in rs. Returns
// their number.
template <int R>
int gather(const Panel& p, int b0, int rBeg, int rEnd, int* rs, __mmask16 (*keep)[NB], std::uint32_t& every,
           std::uint32_t& used) {
  static_assert(NB == 32, "a panel column's bits are a word");
  const std::uint32_t range = (rEnd >= 32 ? ~0u : (1u << rEnd) - 1u) & ~((1u << rBeg) - 1u);
  std::uint32_t m[R];
  std::uint32_t any = 0, all = range;
  for (int k = 0; k < R; ++k) {
    m[k] = p.nz[b0 + k] & range;
    any |= m[k];
    all &= m[k];
  }
  every = _pext_u32(all, any);
  used = any;
  const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const int nlo = __builtin_popcount(any & 0xffffu);
  _mm512_storeu_si512(rs, _mm512_maskz_compress_epi32(static_cast<__mmask16>(any), lane));
  _mm512_storeu_si512(rs + nlo, _mm512_maskz_compress_epi32(static_cast<__mmask16>(any >> 16),
                                                            _mm512_add_epi32(lane, _mm512_set1_epi32(16))));
  for (int k = 0; k < R; ++k) _mm512_storeu_si512(keep[k], _mm512_movm_epi16(_pext_u32(m[k], any)));
  return __builtin_popcount(any);
}

// R rows from x, the first of them at panel column b0.
template <int R>
void rows(const Panel& p, float* x, int b0, int rBeg, int rEnd) {
  const int MB = p.MB;
  const std::size_t ldp = static_cast<std::size_t>(p.ldp);
  int rs[NB + 16];
  alignas(64) __mmask16 keep[R][NB];
  std::uint32_t every = 0, used = 0;
  const int n = gather<R>(p, b0, rBeg, rEnd, rs, keep, every, used);
  // The number of updates from the block rows before row r (r clipped to
  // 0..NB): the counts below need no loop over rs, nor its branches.
  const auto before = [used](int r) {
    return __builtin_popcount(_bzhi_u32(used, static_cast<unsigned>(least(most(r, 0), NB))));
  };
  if (n == 0) return;
  const int reachAll = rEnd - 1 + MB - 1;  // the last column that an update reaches
  const int jend = least(b0 + R - 1 + MB - 1, reachAll);
  // The strips start at the group's first column: the panel's vectors are
  // loaded unaligned, which costs less than the lanes before that column
  // that strips aligned to the panel's vectors would compute.
  for (int J = b0; J <= jend; J += STRIP) {
    const int t0 = before(J - MB + 1);  // updates whose band ends before the strip
    __m512 acc[R][CHUNKS];
    __mmask16 in[R][CHUNKS];
#pragma GCC unroll 16
    for (int k = 0; k < R; ++k) {
      const std::uint64_t m = lanes(b0 + k - J, least(b0 + k + MB - 1, reachAll) - J);
      float* xs = x + static_cast<std::ptrdiff_t>(k) * MB + (J - b0 - k);
#pragma GCC unroll 16
      for (int c = 0; c < CHUNKS; ++c) {
        in[k][c] = part(m, c);
        acc[k][c] = _mm512_maskz_loadu_ps(in[k][c], xs + c * LANES);
      }
    }
    const float* const pb0 = p.P + b0;
    const float* const pJ = p.P + J;
    // Update t on chunks 0..CC-1 of the strip, the last of them only on
    // its places within the update's band (`last`) when TAIL; through the
    // rows' masks unless every row takes the update (PLAIN).
    const auto apply = [&]<int CC, bool TAIL, bool PLAIN>(int t, __mmask16 last) {
      const std::size_t off = static_cast<std::size_t>(rs[t]) * ldp;
      const float* const mu = pb0 + off;  // the multipliers of the rows
      const float* const ps = pJ + off;   // the strip of the panel row
      __m512 u[R];
      __mmask16 kk[R];
#pragma GCC unroll 16
      for (int k = 0; k < R; ++k) {
        u[k] = _mm512_set1_ps(mu[k]);
        kk[k] = PLAIN ? last : _kand_mask16(_load_mask16(&keep[k][t]), last);
      }
#pragma GCC unroll 16
      for (int c = 0; c < CC; ++c) {
        const __m512 s = _mm512_loadu_ps(ps + c * LANES);
#pragma GCC unroll 16
        for (int k = 0; k < R; ++k) {
          const __m512 next = _mm512_sub_ps(acc[k][c], _mm512_mul_ps(s, u[k]));
          if (TAIL && c == CC - 1) {
            acc[k][c] = _mm512_mask_mov_ps(acc[k][c], kk[k], next);
          } else if (PLAIN) {
            acc[k][c] = next;
          } else {
            acc[k][c] = _mm512_mask_mov_ps(acc[k][c], _load_mask16(&keep[k][t]), next);
          }
        }
      }
    };
    // The updates that end in chunk CC-1 of the strip, then those that reach
    // beyond it.
    int t = t0;
    const auto each = [&]<int CC, bool TAIL>(int t, __mmask16 last) {
      if ((every >> t) & 1u) {
        apply.template operator()<CC, TAIL, true>(t, last);
      } else {
        apply.template operator()<CC, TAIL, false>(t, last);
      }
    };
    const auto ending = [&]<int CC>() {
      for (const int tEnd = before(J - MB + CC * LANES + 1); t < tEnd; ++t) {
        const int tail = rs[t] + MB - J - (CC - 1) * LANES;  // 1..16 places in chunk CC-1
        each.template operator()<CC, true>(t, static_cast<__mmask16>((1u << tail) - 1u));
      }
    };
    ending.template operator()<1>();
    ending.template operator()<2>();
    ending.template operator()<3>();
    ending.template operator()<4>();
    for (; t < n; ++t) each.template operator()<CHUNKS, false>(t, static_cast<__mmask16>(0xffff));
#pragma GCC unroll 16
    for (int k = 0; k < R; ++k) {
      float* xs = x + static_cast<std::ptrdiff_t>(k) * MB + (J - b0 - k);
#pragma GCC unroll 16
      for (int c = 0; c < CHUNKS; ++c) _mm512_mask_storeu_ps(xs + c * LANES, in[k][c], acc[k][c]);
    }
  }
}

void updateRows(const Panel& p, float* x, int b0, int count, int rBeg, int rEnd) {
  int k = 0;
  for (; k + ROWS <= count; k += ROWS)
    rows<ROWS>(p, x + static_cast<std::ptrdiff_t>(k) * p.MB, b0 + k, rBeg, rEnd);
  float* const xk = x + static_cast<std::ptrdiff_t>(k) * p.MB;
  switch (count - k) {
    case 3:
      rows<3>(p, xk, b0 + k, rBeg, rEnd);
      break;
    case 2:
      rows<2>(p, xk, b0 + k, rBeg, rEnd);
      break;
    case 1:
      rows<1>(p, xk, b0 + k, rBeg, rEnd);
      break;
    default:
      break;
  }
}

// The rows above a group whose multipliers of its R rows are not all
// exact zeros (nor beyond their bands), in ascending order, from the bits
// of their columns, 32 rows a word: ends[t] is the last column offset from
// row a that update t reaches (MB - 1 - s for the row s rows above),
// offs[t] the place of that row's column a from x, tails[t] the lanes of
// its last vector, bit k of takers[t] tells whether row k takes it, and
// keep[k * (MB + 32) + t] holds the lanes of row k, all or none; word i of
// the rows above starts at update starts[i], bits[i] its rows taken.
// Returns their number.
template <int R>
int gatherAbove(const Group& g) {
  const int first = g.a - g.back - 1, last = lastAbove(g);  // the rows above, from 0
  const std::size_t KS = static_cast<std::size_t>(g.MB) + 32;
  const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i step = _mm512_set1_epi32(g.MB - 1), low = _mm512_set1_epi32(15), two = _mm512_set1_epi32(2);
  int n = 0;
  for (int w = first >> 5; w <= last >> 5; ++w) {
    std::uint32_t m[R];
    const std::uint32_t any = aboveWord<R>(g, w, first, last, m);
    g.starts[w - (first >> 5)] = n;
    g.bits[w - (first >> 5)] = any;
    if (any == 0) continue;
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
      const auto sel = static_cast<__mmask16>(any >> (16 * h));
      const int at = n + (h == 0 ? 0 : __builtin_popcount(any & 0xffffu));
      const __m512i e = _mm512_add_epi32(lane, _mm512_set1_epi32(g.MB - g.a + 32 * w + 16 * h));
      _mm512_storeu_si512(g.ends + at, _mm512_maskz_compress_epi32(sel, e));
      const __m512i off = _mm512_mullo_epi32(_mm512_sub_epi32(e, step), step);
      _mm512_storeu_si512(g.offs + at, _mm512_maskz_compress_epi32(sel, off));
      const __m512i tail = _mm512_sub_epi32(_mm512_maskz_sllv_epi32(0xffff, two, _mm512_and_si512(e, low)),
                                            _mm512_set1_epi32(1));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(g.tails + at),
                          _mm512_maskz_cvtepi32_epi16(0xffff, _mm512_maskz_compress_epi32(sel, tail)));
    }
    __m256i rows = _mm256_setzero_si256();
#pragma GCC unroll 8
    for (int k = 0; k < R; ++k) {
      const std::uint32_t mine = _pext_u32(m[k], any);
      _mm512_storeu_si512(g.keep + k * KS + n, _mm512_movm_epi16(mine));
      rows = _mm256_or_si256(
          rows, _mm256_and_si256(_mm256_movm_epi8(mine), _mm256_set1_epi8(static_cast<char>(1 << k))));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(g.takers + n), rows);
    n += __builtin_popcount(any);
  }
  return n;
}

// R rows of a group take the updates of the rows above them, C vectors of
// each at a time: the accumulators stay in registers across all the
// updates of a strip, the updates that end inside it first (the rows
// farthest above); every row above loaded serves the R rows. EDGE: the
// band's array ends less than a vector after the group's first row, so
// that an update's last chunk is read only up to its end.
template <int R, int C, bool EDGE>
void above(const Group& g) {
  constexpr int W = C * LANES;
  const int n = gatherAbove<R>(g);
  if (n == 0) return;
  float* const x = g.x;
  const int* const ends = g.ends;
  const int MB = g.MB;
  const std::size_t KS = static_cast<std::size_t>(MB) + 32;
  const std::ptrdiff_t step = MB - 1;
  const int reach = ends[n - 1];  // the last column offset an update reaches
  for (int J = 0; J <= reach; J += W) {
    __m512 acc[R][C];
    __mmask16 in[R][C];
#pragma GCC unroll 16
    for (int k = 0; k < R; ++k) {
      const std::uint64_t m = lanes(k - J, reach - J);
      const float* xs = x + k * step + J;
#pragma GCC unroll 16
      for (int c = 0; c < C; ++c) {
        in[k][c] = part(m, c);
        acc[k][c] = _mm512_maskz_loadu_ps(in[k][c], xs + c * LANES);
      }
    }
    // Update t on chunks 0..CC-1, the last of them only up to the update's
    // end when TAIL, through the rows' masks unless every row takes it.
    const auto apply = [&]<int CC, bool TAIL, bool PLAIN>(int t, __mmask16 last) {
      const float* const mu = x + g.offs[t];  // the row above, at column a
      const float* const ps = mu + J;
      __m512 u[R];
      __mmask16 kk[R];
#pragma GCC unroll 16
      for (int k = 0; k < R; ++k) {
        u[k] = _mm512_set1_ps(mu[k]);
        kk[k] = PLAIN ? 0xffff : g.keep[k * KS + t];
      }
#pragma GCC unroll 16
      for (int c = 0; c < CC; ++c) {
        // The last chunk of an update is read beyond its end unless the
        // band's array may end there (EDGE).
        const __m512 sv = EDGE && TAIL && c == CC - 1 ? _mm512_maskz_loadu_ps(last, ps + c * LANES)
                                                      : _mm512_loadu_ps(ps + c * LANES);
#pragma GCC unroll 16
        for (int k = 0; k < R; ++k) {
          const __m512 p = _mm512_mul_ps(sv, u[k]);
          if (TAIL && c == CC - 1) {
            acc[k][c] = _mm512_mask_sub_ps(acc[k][c], PLAIN ? last : _kand_mask16(kk[k], last), acc[k][c], p);
          } else if (PLAIN) {
            acc[k][c] = _mm512_sub_ps(acc[k][c], p);
          } else {
            acc[k][c] = _mm512_mask_sub_ps(acc[k][c], kk[k], acc[k][c], p);
          }
        }
      }
    };
    const auto each = [&]<int CC, bool TAIL>(int t, __mmask16 last) {
      if (g.takers[t] == (1u << R) - 1u) {
        apply.template operator()<CC, TAIL, true>(t, last);
      } else {
        apply.template operator()<CC, TAIL, false>(t, last);
      }
    };
    int t = endingBefore(g, n, J);
    const auto ending = [&]<int CC>() {
      for (const int tEnd = endingBefore(g, n, J + CC * LANES); t < tEnd; ++t)
        each.template operator()<CC, true>(t, g.tails[t]);
    };
    ending.template operator()<1>();
    if constexpr (C >= 2) ending.template operator()<2>();
    if constexpr (C >= 3) ending.template operator()<3>();
    if constexpr (C >= 4) ending.template operator()<4>();
    for (; t < n; ++t) each.template operator()<C, false>(t, static_cast<__mmask16>(0xffff));
#pragma GCC unroll 16
    for (int k = 0; k < R; ++k) {
      float* xs = x + k * step + J;
#pragma GCC unroll 16
      for (int c = 0; c < C; ++c) _mm512_mask_storeu_ps(xs + c * LANES, in[k][c], acc[k][c]);
    }
  }
}

constexpr int GROUP_ROWS = 6;  // rows of a group on the calling thread alone, 4 vectors each
constexpr int GROUP_CHUNKS = 4;

template <int R>
void aboveOf(const Group& g) {
  if (g.end - g.x < LANES) {
    above<R, GROUP_CHUNKS, true>(g);
  } else {
    above<R, GROUP_CHUNKS, false>(g);
  }
}

// The updates of the rows above a group (Above), with the kernel of its
// count.
void aboveGroup(const Group& g) {
  switch (g.count) {
    case 6:
      return aboveOf<6>(g);
    case 5:
      return aboveOf<5>(g);
    case 4:
      return aboveOf<4>(g);
    case 3:
      return aboveOf<3>(g);
    case 2:
      return aboveOf<2>(g);
    default:
      return aboveOf<1>(g);
  }
}

int finishGroup(const Group& g, float& d) {
  aboveGroup(g);
  return finishRows(g, d);
}

}  // namespace

}  // namespace analysis::bandforms

#if defined(VELKOR_WIDE_EMULATED)
#elif defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace analysis::bandforms {

// The table is filled outside the form's set: it is read on any processor.
Kernels kernelsAvx512() {
  return {"avx512",   ROWS,        GROUP_ROWS,    updateRows,        finishGroup,    aboveGroup,
          updateLoop, reducedLoop, eliminateLoop, eliminateRowsLoop, productSumsLoop};
}

}  // namespace analysis::bandforms
