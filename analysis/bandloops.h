// The plain loops and helpers of the band kernels, the same in every form:
// each form's file includes this after its target setting, inside an unnamed
// namespace, so that the compiler vectorises each copy for the form's set.

inline int least(int a, int b) { return a < b ? a : b; }
inline int most(int a, int b) { return a < b ? b : a; }

// x[j] = x[j] - p[j]*u for j < n.
inline void updateLoop(const float* __restrict p, float u, float* __restrict x, int n) {
  for (int j = 0; j < n; ++j) x[j] = x[j] - p[j] * u;
}

// The last row above a group (from 0) whose updates a call takes.
inline int lastAbove(const Group& g) { return g.a - 2 - g.skip; }

// Word w of the rows above a group (rows 32*w..32*w+31, from 0), in the
// columns of its R rows: bit b of m[k] tells whether the row above takes an
// update to row k, a multiplier that is not an exact zero within its band,
// among the rows first..last. Returns the bits of the rows that any row
// takes.
template <int R>
std::uint32_t aboveWord(const Group& g, int w, int first, int last, std::uint32_t (&m)[R]) {
  const std::uint32_t* plane = g.nz + static_cast<std::size_t>(w % g.planes) * g.ld + (g.a - 1);
  const auto range = [&](int lo) {  // rows lo..last of the word
    const int l = most(lo - 32 * w, 0), h = least(last - 32 * w, 31);
    return l > h ? 0u
                 : static_cast<std::uint32_t>((~std::uint64_t{0} << l) & (~std::uint64_t{0} >> (63 - h)));
  };
  std::uint32_t any = 0;
  if (32 * w + 31 >= g.settled) {
    // Row r's entry in the column of row k is at x[(a-1-r)*(1-MB) + k].
    for (int k = 0; k < R; ++k) {
      const int lo = most(most(first, g.a + k - g.MB), 32 * w), hi = least(last, 32 * w + 31);
      m[k] = 0;
      for (int r = lo; r <= hi; ++r)
        m[k] |= (g.x[static_cast<std::ptrdiff_t>(g.a - 1 - r) * (1 - g.MB) + k] != 0.0f ? 1u : 0u) << (r & 31);
      any |= m[k];
    }
    return any;
  }
#pragma GCC unroll 8
  for (int k = 0; k < R; ++k) {
    m[k] = plane[k] & range(most(first, g.a + k - g.MB));
    any |= m[k];
  }
  return any;
}

// x[c] = x[c] / q, copied to out[c] when COPY, and bit `bit` of nz[c] set
// where the quotient is not an exact zero, cleared elsewhere, for c < n.
template <bool COPY>
inline void divideMarkCopy(float* __restrict x, int n, float q, float* __restrict out,
                           std::uint32_t* __restrict nz, std::uint32_t bit) {
  for (int c = 0; c < n; ++c) {
    const float v = x[c] / q;
    x[c] = v;
    if constexpr (COPY) out[c] = v;
    nz[c] = (nz[c] & ~bit) | (v != 0.0f ? bit : 0u);
  }
}

inline void reducedLoop(float* x, int n, float q, float* out, std::uint32_t* nz, std::uint32_t bit) {
  divideMarkCopy<true>(x, n, q, out, nz, bit);
}

inline void divideMarkLoop(float* x, int n, float q, std::uint32_t* nz, std::uint32_t bit) {
  divideMarkCopy<false>(x, n, q, nullptr, nz, bit);
}

// The set bits of v, without the processor's count where the form has none.
inline int ones(std::uint32_t v) {
  v = v - ((v >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  return static_cast<int>((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// The number of a group's n updates (gathered with starts and bits) that
// end before column offset e: those of the rows above before row
// e - (MB - a), counted from the words' bits.
inline int endingBefore(const Group& g, int n, int e) {
  const int r = e - (g.MB - g.a), first = g.a - g.back - 1;
  if (r <= first) return 0;
  if (r > lastAbove(g)) return n;
  const int i = (r >> 5) - (first >> 5);
  return g.starts[i] + ones(g.bits[i] & ((1u << (r & 31)) - 1u));
}

// The rest of a group's reduction (Finish) once its rows have the updates
// of the rows above: row after row, the updates of the group's rows before
// it, one after the other, then its division and its bits.
inline int finishRows(const Group& g, float& d) {
  const int MB = g.MB;
  for (int i = 0; i < g.count; ++i) {
    float* const xi = g.x + static_cast<std::ptrdiff_t>(i) * MB;
    for (int r = 0; r < i; ++r) {
      const float* p = g.x + static_cast<std::ptrdiff_t>(r) * MB + (i - r);
      if (p[0] != 0.0f) updateLoop(p, p[0], xi, r + MB - i);
    }
    d = xi[0];
    if (!(d >= PIVLIM)) return i + 1;
    if (g.endsBand && i == g.count - 1) return 0;
    const int m = g.a - 1 + i;
    divideMarkLoop(xi, MB, std::sqrt(d), g.nz + static_cast<std::size_t>((m >> 5) % g.planes) * g.ld + m,
                   1u << (m & 31));
  }
  return 0;
}

// y[k] = y[k] - xi*r[k] for k < n, skipping the exact zeros of r (the
// product of a zero with -0 or a non-finite xi would change y). The update
// is formed everywhere and the old value kept where r is 0, so that the
// loop has no branch and vectorises, with the same bits per element.
inline void eliminateLoop(float xi, const float* __restrict r, float* __restrict y, int n) {
  for (int k = 0; k < n; ++k) {
    const float u = y[k] - xi * r[k];
    y[k] = r[k] != 0.0f ? u : y[k];
  }
}

// The sum of the products R[c]*x[c] for c < n, each exact in double (a
// float times a float), into sum, and that of their magnitudes into mag:
// in 16 sums side by side (the product of c in sum c % 16, while four
// remain), then those added pairwise, and the last three or fewer apart:
// so not in the order of c, and with short chains of additions at the end
// of a row, which the next row waits on.
inline void productSumsLoop(const float* R, const double* x, int n, double& sum, double& mag) {
  using D4 = double __attribute__((vector_size(32)));
  using L4 = long long __attribute__((vector_size(32)));
  constexpr int W = 16;
  constexpr long long MAG = 0x7fffffffffffffffLL;  // every bit but the sign
  const L4 noSign = {MAG, MAG, MAG, MAG};
  // Four named sums of each (not an array, which a variable index would
  // keep in memory, cleared at every call).
  D4 s0 = {}, s1 = {}, s2 = {}, s3 = {}, a0 = {}, a1 = {}, a2 = {}, a3 = {};
  const auto four = [&](int c, D4& sk, D4& ak) {  // the products of c..c+3
    // Widened element by element: the compiler makes this one conversion
    // of four lanes, where a vector conversion became two of two and an
    // insert.
    const D4 r = {static_cast<double>(R[c]), static_cast<double>(R[c + 1]), static_cast<double>(R[c + 2]),
                  static_cast<double>(R[c + 3])};
    D4 y;
    __builtin_memcpy(&y, x + c, sizeof y);
    const D4 p = r * y;
    sk = sk + p;
    L4 bits;
    __builtin_memcpy(&bits, &p, sizeof bits);
    bits = bits & noSign;  // |p|, not a number kept as not a number
    D4 m;
    __builtin_memcpy(&m, &bits, sizeof m);
    ak = ak + m;
  };
  int c = 0;
  for (; c + W <= n; c += W) {
    four(c, s0, a0);
    four(c + 4, s1, a1);
    four(c + 8, s2, a2);
    four(c + 12, s3, a3);
  }
  const auto fourMore = [&](D4& sk, D4& ak) {  // up to three more fours, each into its own sums
    if (c + 4 > n) return;
    four(c, sk, ak);
    c += 4;
  };
  fourMore(s0, a0);
  fourMore(s1, a1);
  fourMore(s2, a2);
  double St = 0.0, At = 0.0;
  for (; c < n; ++c) {
    const double p = static_cast<double>(R[c]) * x[c];
    St = St + p;
    At = At + __builtin_fabs(p);
  }
  const D4 s4 = (s0 + s1) + (s2 + s3), a4 = (a0 + a1) + (a2 + a3);
  sum = ((s4[0] + s4[1]) + (s4[2] + s4[3])) + St;
  mag = ((a4[0] + a4[1]) + (a4[2] + a4[3])) + At;
}

// The eliminations of ELIM rows, each element loaded and stored once.
inline void eliminateRowsLoop(const float* x, const float* __restrict r, int stride, float* __restrict y,
                              int n) {
  const float x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  const float *r0 = r, *r1 = r0 + stride, *r2 = r1 + stride, *r3 = r2 + stride;
  static_assert(ELIM == 4, "four rows");
  for (int k = 0; k < n; ++k) {
    float v = y[k];
    v = r0[k] != 0.0f ? v - x0 * r0[k] : v;
    v = r1[k] != 0.0f ? v - x1 * r1[k] : v;
    v = r2[k] != 0.0f ? v - x2 * r2[k] : v;
    v = r3[k] != 0.0f ? v - x3 * r3[k] : v;
    y[k] = v;
  }
}
