// The lane operations of the wide form, one lane at a time in plain code,
// for a test build of its kernels on a processor without the wide set:
// the kernels' own logic (masks, counts, compressed lists, the ends of the
// strips) then runs against the oracle tests anywhere. The types are the
// compiler's own vectors; each operation does, lane by lane, what the
// processor's instruction does, and a masked load or store touches only
// the lanes of its mask, so that the address checks of a sanitizer build
// see every place the kernels really read and write.
//
// Included by the wide form's file in place of the compiler's intrinsics
// when VELKOR_WIDE_EMULATED is set (tests/CMakeLists.txt).
#pragma once
#include <immintrin.h>  // the vector and mask types only

#include <cstdint>
#include <cstring>

namespace widelanes {

// Each operation is a call of its own: inlined and unrolled into the
// kernels' many forms, the loops over the lanes take the compiler minutes.
#define WIDE_OP [[gnu::noinline]] inline

using F16 = float __attribute__((vector_size(64)));
using I16 = std::int32_t __attribute__((vector_size(64)));
using U16 = std::uint32_t __attribute__((vector_size(64)));

// The bits of a value as another type of the same size.
template <class To, class From>
inline To as(const From& v) {
  static_assert(sizeof(To) == sizeof(From));
  To t;
  std::memcpy(&t, &v, sizeof t);
  return t;
}
inline bool on(unsigned m, int l) { return ((m >> l) & 1u) != 0; }
// op on each pair of lanes of a and b, taken as the Lanes' elements.
template <class Lanes, class T, class Op>
inline T lanewise(T a, T b, Op op) {
  const Lanes x = as<Lanes>(a), y = as<Lanes>(b);
  Lanes r;
  for (int l = 0; l < 16; ++l) r[l] = op(x[l], y[l]);
  return as<T>(r);
}

// Float lanes. Every product and difference is one rounded float
// operation, as the instruction's.
WIDE_OP __m512 loadu_ps(const float* p) {
  F16 f;
  for (int l = 0; l < 16; ++l) f[l] = p[l];
  return as<__m512>(f);
}
WIDE_OP __m512 maskz_loadu_ps(__mmask16 k, const float* p) {
  F16 f = {};
  for (int l = 0; l < 16; ++l)
    if (on(k, l)) f[l] = p[l];
  return as<__m512>(f);
}
WIDE_OP void mask_storeu_ps(float* p, __mmask16 k, __m512 v) {
  const F16 f = as<F16>(v);
  for (int l = 0; l < 16; ++l)
    if (on(k, l)) p[l] = f[l];
}
WIDE_OP __m512 set1_ps(float u) {
  F16 f;
  for (int l = 0; l < 16; ++l) f[l] = u;
  return as<__m512>(f);
}
WIDE_OP __m512 mul_ps(__m512 a, __m512 b) {
  return lanewise<F16>(a, b, [](float x, float y) { return x * y; });
}
WIDE_OP __m512 sub_ps(__m512 a, __m512 b) {
  return lanewise<F16>(a, b, [](float x, float y) { return x - y; });
}
WIDE_OP __m512 mask_mov_ps(__m512 src, __mmask16 k, __m512 a) {
  const F16 s = as<F16>(src), x = as<F16>(a);
  F16 f;
  for (int l = 0; l < 16; ++l) f[l] = on(k, l) ? x[l] : s[l];
  return as<__m512>(f);
}
// The difference in every lane, kept in the lanes of the mask only.
WIDE_OP __m512 mask_sub_ps(__m512 src, __mmask16 k, __m512 a, __m512 b) {
  return mask_mov_ps(src, k, sub_ps(a, b));
}

// Integer lanes of 32 bits, wrapping as the instructions do.
WIDE_OP __m512i setr_epi32(int e0, int e1, int e2, int e3, int e4, int e5, int e6, int e7, int e8, int e9,
                           int e10, int e11, int e12, int e13, int e14, int e15) {
  return as<__m512i>(I16{e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15});
}
WIDE_OP __m512i set1_epi32(int a) {
  I16 i;
  for (int l = 0; l < 16; ++l) i[l] = a;
  return as<__m512i>(i);
}
WIDE_OP __m512i add_epi32(__m512i a, __m512i b) {
  return lanewise<U16>(a, b, [](std::uint32_t x, std::uint32_t y) { return x + y; });
}
WIDE_OP __m512i sub_epi32(__m512i a, __m512i b) {
  return lanewise<U16>(a, b, [](std::uint32_t x, std::uint32_t y) { return x - y; });
}
WIDE_OP __m512i mullo_epi32(__m512i a, __m512i b) {
  return lanewise<U16>(a, b, [](std::uint32_t x, std::uint32_t y) { return x * y; });
}
WIDE_OP __m512i and_si512(__m512i a, __m512i b) {
  return lanewise<U16>(a, b, [](std::uint32_t x, std::uint32_t y) { return x & y; });
}
// A count above 31 shifts every bit out.
WIDE_OP __m512i maskz_sllv_epi32(__mmask16 k, __m512i a, __m512i count) {
  const U16 x = as<U16>(a), c = as<U16>(count);
  U16 i = {};
  for (int l = 0; l < 16; ++l)
    if (on(k, l)) i[l] = c[l] > 31 ? 0u : x[l] << c[l];
  return as<__m512i>(i);
}
// The lanes of the mask packed from lane 0 up, the others zero.
WIDE_OP __m512i maskz_compress_epi32(__mmask16 k, __m512i a) {
  const U16 x = as<U16>(a);
  U16 i = {};
  int n = 0;
  for (int l = 0; l < 16; ++l)
    if (on(k, l)) i[n++] = x[l];
  return as<__m512i>(i);
}
WIDE_OP void storeu_si512(void* p, __m512i v) { std::memcpy(p, &v, 64); }
// 32 lanes of 16 bits, all ones where the bit of the mask is set.
WIDE_OP __m512i movm_epi16(std::uint32_t k) {
  std::uint16_t h[32];
  for (int l = 0; l < 32; ++l) h[l] = on(k, l) ? 0xffffu : 0u;
  return as<__m512i>(h);
}
// The low 16 bits of each lane of the mask, the others zero.
WIDE_OP __m256i maskz_cvtepi32_epi16(__mmask16 k, __m512i a) {
  const I16 x = as<I16>(a);
  std::uint16_t h[16];
  for (int l = 0; l < 16; ++l) h[l] = on(k, l) ? static_cast<std::uint16_t>(x[l]) : 0u;
  return as<__m256i>(h);
}

// Lanes of 8 bits in 32 bytes.
struct Bytes {
  std::uint8_t b[32];
};
WIDE_OP __m256i setzero_si256() { return as<__m256i>(Bytes{}); }
WIDE_OP __m256i set1_epi8(char c) {
  Bytes b;
  std::memset(b.b, static_cast<unsigned char>(c), sizeof b.b);
  return as<__m256i>(b);
}
WIDE_OP __m256i movm_epi8(std::uint32_t k) {
  Bytes b;
  for (int l = 0; l < 32; ++l) b.b[l] = on(k, l) ? 0xffu : 0u;
  return as<__m256i>(b);
}
WIDE_OP __m256i or_si256(__m256i a, __m256i c) {
  Bytes x = as<Bytes>(a), y = as<Bytes>(c);
  for (int l = 0; l < 32; ++l) x.b[l] = static_cast<std::uint8_t>(x.b[l] | y.b[l]);
  return as<__m256i>(x);
}
WIDE_OP __m256i and_si256(__m256i a, __m256i c) {
  Bytes x = as<Bytes>(a), y = as<Bytes>(c);
  for (int l = 0; l < 32; ++l) x.b[l] = static_cast<std::uint8_t>(x.b[l] & y.b[l]);
  return as<__m256i>(x);
}
WIDE_OP void storeu_si256(__m256i* p, __m256i v) { std::memcpy(p, &v, sizeof v); }

// Masks and bits.
WIDE_OP __mmask16 kand_mask16(__mmask16 a, __mmask16 b) { return static_cast<__mmask16>(a & b); }
WIDE_OP __mmask16 load_mask16(const __mmask16* p) { return *p; }
// The bits of a at the places of the mask's bits, packed from bit 0 up.
WIDE_OP std::uint32_t pext_u32(std::uint32_t a, std::uint32_t mask) {
  std::uint32_t r = 0;
  int n = 0;
  for (int b = 0; b < 32; ++b)
    if (on(mask, b)) r |= ((a >> b) & 1u) << n++;
  return r;
}
// The bits of a below place n (the low byte of n); all of them from the width on.
WIDE_OP std::uint32_t bzhi_u32(std::uint32_t a, unsigned n) {
  n &= 0xffu;
  return n >= 32 ? a : a & ((1u << n) - 1u);
}
WIDE_OP std::uint64_t bzhi_u64(std::uint64_t a, unsigned n) {
  n &= 0xffu;
  return n >= 64 ? a : a & ((std::uint64_t{1} << n) - 1u);
}

#undef WIDE_OP

}  // namespace widelanes

// Some of the names are macros of the compiler's header.
#undef _mm512_loadu_ps
#define _mm512_loadu_ps widelanes::loadu_ps
#undef _mm512_maskz_loadu_ps
#define _mm512_maskz_loadu_ps widelanes::maskz_loadu_ps
#undef _mm512_mask_storeu_ps
#define _mm512_mask_storeu_ps widelanes::mask_storeu_ps
#undef _mm512_set1_ps
#define _mm512_set1_ps widelanes::set1_ps
#undef _mm512_mul_ps
#define _mm512_mul_ps widelanes::mul_ps
#undef _mm512_sub_ps
#define _mm512_sub_ps widelanes::sub_ps
#undef _mm512_mask_sub_ps
#define _mm512_mask_sub_ps widelanes::mask_sub_ps
#undef _mm512_mask_mov_ps
#define _mm512_mask_mov_ps widelanes::mask_mov_ps
#undef _mm512_setr_epi32
#define _mm512_setr_epi32 widelanes::setr_epi32
#undef _mm512_set1_epi32
#define _mm512_set1_epi32 widelanes::set1_epi32
#undef _mm512_add_epi32
#define _mm512_add_epi32 widelanes::add_epi32
#undef _mm512_sub_epi32
#define _mm512_sub_epi32 widelanes::sub_epi32
#undef _mm512_mullo_epi32
#define _mm512_mullo_epi32 widelanes::mullo_epi32
#undef _mm512_and_si512
#define _mm512_and_si512 widelanes::and_si512
#undef _mm512_maskz_sllv_epi32
#define _mm512_maskz_sllv_epi32 widelanes::maskz_sllv_epi32
#undef _mm512_maskz_compress_epi32
#define _mm512_maskz_compress_epi32 widelanes::maskz_compress_epi32
#undef _mm512_storeu_si512
#define _mm512_storeu_si512 widelanes::storeu_si512
#undef _mm512_movm_epi16
#define _mm512_movm_epi16 widelanes::movm_epi16
#undef _mm512_maskz_cvtepi32_epi16
#define _mm512_maskz_cvtepi32_epi16 widelanes::maskz_cvtepi32_epi16
#undef _mm256_setzero_si256
#define _mm256_setzero_si256 widelanes::setzero_si256
#undef _mm256_set1_epi8
#define _mm256_set1_epi8 widelanes::set1_epi8
#undef _mm256_movm_epi8
#define _mm256_movm_epi8 widelanes::movm_epi8
#undef _mm256_or_si256
#define _mm256_or_si256 widelanes::or_si256
#undef _mm256_and_si256
#define _mm256_and_si256 widelanes::and_si256
#undef _mm256_storeu_si256
#define _mm256_storeu_si256 widelanes::storeu_si256
#undef _kand_mask16
#define _kand_mask16 widelanes::kand_mask16
#undef _load_mask16
#define _load_mask16 widelanes::load_mask16
#undef _pext_u32
#define _pext_u32 widelanes::pext_u32
#undef _bzhi_u32
#define _bzhi_u32 widelanes::bzhi_u32
#undef _bzhi_u64
#define _bzhi_u64 widelanes::bzhi_u64
