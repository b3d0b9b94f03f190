// The row updates of the narrower instruction sets, written once over the
// vector operations of a form (Ops, defined by the form's file): R rows are
// updated together, C vectors of each at a time, every panel row loaded
// serving the R rows (below a block, and in a group on one thread). A lane takes an update through a select of the new
// value where the lane and the multiplier allow it, the old one elsewhere.
// Included by each form's file after its target setting and the plain loops
// (bandloops.h), inside an unnamed namespace, so that every form compiles
// its own copy.
//
// struct Ops {
//   using V;  (L floats)  using M;  (a mask of L lanes)
//   static constexpr int L;
//   static constexpr bool BROADCAST_IS_LOAD;  set1 of a float in memory takes a load only
//   V load(const float*); void store(float*, V); V set1(float);
//   V mul(V, V); V sub(V, V); M all(bool); M both(M, M);
//   M upTo(int n);        lanes 0..n-1 (n may be <= 0 or >= L)
//   M notZero(V);         lanes that are not an exact zero (a NaN is not)
//   V select(M, V yes, V no);
//   and, where the form has masked loads and stores:
//   V loadLanes(const float*, int lo, int hi);     lanes lo..hi, the others 0
//   void storeLanes(float*, int lo, int hi, V);    lanes lo..hi only
// };

// The band solution's elimination, y[k] = y[k] - xi*r[k] where r[k] is not
// an exact zero, L lanes at a time: the update is formed in every lane and
// the old value kept where r is a zero, as the plain loop does element by
// element.
template <class Ops>
void eliminateLanes(float xi, const float* __restrict r, float* __restrict y, int n) {
  using V = typename Ops::V;
  const V x = Ops::set1(xi);
  int k = 0;
  for (; k + Ops::L <= n; k += Ops::L) {
    const V rk = Ops::load(r + k), yk = Ops::load(y + k);
    Ops::store(y + k, Ops::select(Ops::notZero(rk), Ops::sub(yk, Ops::mul(x, rk)), yk));
  }
  eliminateLoop(xi, r + k, y + k, n - k);
}

// The eliminations of ELIM rows, L lanes at a time, each row's update
// formed and kept where its r is not an exact zero, in the order of the
// rows.
template <class Ops>
void eliminateRowsLanes(const float* x, const float* __restrict r, int stride, float* __restrict y, int n) {
  using V = typename Ops::V;
  V xs[ELIM];
  for (int g = 0; g < ELIM; ++g) xs[g] = Ops::set1(x[g]);
  int k = 0;
  for (; k + Ops::L <= n; k += Ops::L) {
    V v = Ops::load(y + k);
#pragma GCC unroll 4
    for (int g = 0; g < ELIM; ++g) {
      const V rk = Ops::load(r + static_cast<std::ptrdiff_t>(g) * stride + k);
      v = Ops::select(Ops::notZero(rk), Ops::sub(v, Ops::mul(xs[g], rk)), v);
    }
    Ops::store(y + k, v);
  }
  eliminateRowsLoop(x, r + k, stride, y + k, n - k);
}

template <class Ops, int R, int C>
struct RowsKernel {
  using V = typename Ops::V;
  using M = typename Ops::M;
  static constexpr int L = Ops::L;
  static constexpr int STRIP = L * C;
  static constexpr bool BROADCAST_ONCE = !Ops::BROADCAST_IS_LOAD;

  // The block rows r = rBeg..rEnd-1 whose multiplier is not an exact zero
  // for at least one of the R rows, in order, into rs; every[t] tells
  // whether all rows take update t, and where they do not, keep[k][t] holds
  // the lanes of row k (all or none); bit r of `used` tells whether block
  // row r is in rs. Returns their number.
  static int gather(const Panel& p, int b0, int rBeg, int rEnd, int* rs, M (*keep)[NB], bool* every,
                    std::uint32_t& used) {
    const std::uint32_t range = (rEnd >= 32 ? ~0u : (1u << rEnd) - 1u) & ~((1u << rBeg) - 1u);
    std::uint32_t m[R];
    std::uint32_t any = 0, all = range;
#pragma GCC unroll 16
    for (int k = 0; k < R; ++k) {
      m[k] = p.nz[b0 + k] & range;
      any |= m[k];
      all &= m[k];
    }
    used = any;
    int n = 0;
    for (std::uint32_t left = any; left != 0; left &= left - 1, ++n) {
      const int r = __builtin_ctz(left);
      rs[n] = r;
      every[n] = ((all >> r) & 1u) != 0;
      if (every[n]) continue;
#pragma GCC unroll 16
      for (int k = 0; k < R; ++k) keep[k][n] = Ops::all(((m[k] >> r) & 1u) != 0);
    }
    return n;
  }

  // Lanes lo..hi of a chunk of row k, the row's places in it (the others
  // read as 0 and not written), through the form's masked loads and stores
  // where it has them.
  static V loadPart(const float* xs, int lo, int hi) {
    if (lo <= 0 && hi >= L - 1) return Ops::load(xs);
    if constexpr (requires { Ops::loadLanes(xs, lo, hi); }) return Ops::loadLanes(xs, lo, hi);
    alignas(64) float tmp[L] = {};
    for (int l = most(lo, 0); l <= least(hi, L - 1); ++l) tmp[l] = xs[l];
    return Ops::load(tmp);
  }
  static void storePart(float* xs, int lo, int hi, V v) {
    if (lo <= 0 && hi >= L - 1) {
      Ops::store(xs, v);
      return;
    }
    if constexpr (requires { Ops::storeLanes(xs, lo, hi, v); }) {
      Ops::storeLanes(xs, lo, hi, v);
      return;
    }
    alignas(64) float tmp[L];
    Ops::store(tmp, v);
    for (int l = most(lo, 0); l <= least(hi, L - 1); ++l) xs[l] = tmp[l];
  }

  static void run(const Panel& p, float* x, int b0, int rBeg, int rEnd) {
    const int MB = p.MB;
    const std::size_t ldp = static_cast<std::size_t>(p.ldp);
    int rs[NB];
    M keep[R][NB];
    bool every[NB];
    std::uint32_t used = 0;
    const int n = gather(p, b0, rBeg, rEnd, rs, keep, every, used);
    if (n == 0) return;
    // The number of updates from the block rows before row r (r clipped to
    // 0..NB): the counts below need no loop over rs, nor its branches.
    const auto before = [used](int r) {
      const int c = least(most(r, 0), NB);
      return ones(c >= NB ? used : used & ((1u << c) - 1u));
    };
    const int reachAll = rEnd - 1 + MB - 1;  // the last column that an update reaches
    const int jend = least(b0 + R - 1 + MB - 1, reachAll);
    const float* const pb0 = p.P + b0;
    // Where a multiplier spread over the lanes takes the arithmetic units
    // (a shuffle), each is spread once a call rather than at every strip.
    V spread[BROADCAST_ONCE ? NB : 1][R];
    if constexpr (BROADCAST_ONCE)
      for (int t = 0; t < n; ++t)
#pragma GCC unroll 16
        for (int k = 0; k < R; ++k) spread[t][k] = Ops::set1(pb0[static_cast<std::size_t>(rs[t]) * ldp + k]);
    for (int J = b0; J <= jend; J += STRIP) {
      const int t0 = before(J - MB + 1);  // updates whose band ends before the strip
      V acc[R][C];
#pragma GCC unroll 16
      for (int k = 0; k < R; ++k) {
        const float* xs = x + static_cast<std::ptrdiff_t>(k) * MB + (J - b0 - k);
        const int lo = b0 + k - J, hi = least(b0 + k + MB - 1, reachAll) - J;
#pragma GCC unroll 16
        for (int c = 0; c < C; ++c) acc[k][c] = loadPart(xs + c * L, lo - c * L, hi - c * L);
      }
      const float* const pJ = p.P + J;
      // Update t on chunks 0..CC-1 of the strip, the last of them only on
      // its places within the update's band (`last`) when TAIL; a row's
      // lanes take the new values through a select unless every row takes
      // the update (PLAIN).
      const auto apply = [&]<int CC, bool TAIL, bool PLAIN>(int t, M last) {
        const std::size_t off = static_cast<std::size_t>(rs[t]) * ldp;
        const float* const mu = pb0 + off;  // the multipliers of the rows
        const float* const ps = pJ + off;   // the strip of the panel row
        V u[R];
#pragma GCC unroll 16
        for (int k = 0; k < R; ++k) {
          if constexpr (BROADCAST_ONCE) {
            u[k] = spread[t][k];
          } else {
            u[k] = Ops::set1(mu[k]);
          }
        }
#pragma GCC unroll 16
        for (int c = 0; c < CC; ++c) {
          const V s = Ops::load(ps + c * L);
#pragma GCC unroll 16
          for (int k = 0; k < R; ++k) {
            const V next = Ops::sub(acc[k][c], Ops::mul(s, u[k]));
            if (TAIL && c == CC - 1) {
              acc[k][c] = Ops::select(PLAIN ? last : Ops::both(keep[k][t], last), next, acc[k][c]);
            } else {
              acc[k][c] = PLAIN ? next : Ops::select(keep[k][t], next, acc[k][c]);
            }
          }
        }
      };
      // The updates that end in chunk CC-1 of the strip, then those that
      // reach beyond it.
      int t = t0;
      const auto ending = [&]<int CC>() {
        for (const int tEnd = before(J - MB + CC * L + 1); t < tEnd; ++t) {
          const M last = Ops::upTo(rs[t] + MB - J - (CC - 1) * L);
          if (every[t]) {
            apply.template operator()<CC, true, true>(t, last);
          } else {
            apply.template operator()<CC, true, false>(t, last);
          }
        }
      };
      ending.template operator()<1>();
      if constexpr (C >= 2) ending.template operator()<2>();
      if constexpr (C >= 3) ending.template operator()<3>();
      if constexpr (C >= 4) ending.template operator()<4>();
      static_assert(C <= 4, "four chunks at most");
      // The updates that every row takes come in runs: each run goes through
      // a loop of its own, so that the accumulators keep their registers.
      while (t < n) {
        if (!every[t]) {
          apply.template operator()<C, false, false>(t++, Ops::all(true));
          continue;
        }
        do {
          apply.template operator()<C, false, true>(t++, Ops::all(true));
        } while (t < n && every[t]);
      }
#pragma GCC unroll 16
      for (int k = 0; k < R; ++k) {
        float* xs = x + static_cast<std::ptrdiff_t>(k) * MB + (J - b0 - k);
        const int lo = b0 + k - J, hi = least(b0 + k + MB - 1, reachAll) - J;
#pragma GCC unroll 16
        for (int c = 0; c < C; ++c) storePart(xs + c * L, lo - c * L, hi - c * L, acc[k][c]);
      }
    }
  }

  // Rows k = 0..count-1 from x: R at a time, then two of the rest together,
  // then the last one, so that every panel row loaded serves as many rows
  // as it can.
  static void all(const Panel& p, float* x, int b0, int count, int rBeg, int rEnd) {
    int k = 0;
    for (; k + R <= count; k += R) run(p, x + static_cast<std::ptrdiff_t>(k) * p.MB, b0 + k, rBeg, rEnd);
    if constexpr (R > 2)
      for (; k + 2 <= count; k += 2)
        RowsKernel<Ops, 2, C>::run(p, x + static_cast<std::ptrdiff_t>(k) * p.MB, b0 + k, rBeg, rEnd);
    for (; k < count; ++k)
      RowsKernel<Ops, 1, C>::run(p, x + static_cast<std::ptrdiff_t>(k) * p.MB, b0 + k, rBeg, rEnd);
  }
};

// A group's rows take the updates of the rows above them (see Finish),
// R rows of C vectors at a time, the accumulators in registers across all
// the updates of a strip, the updates that end inside it first; every row
// above loaded serves the R rows. The updates that every row takes go in
// runs; one that not every row takes goes, over whole strips, through the
// rows that take it only, and where it ends inside a strip through selects
// of the rows' lanes.
template <class Ops, int R, int C>
struct AboveKernel {
  using V = typename Ops::V;
  using M = typename Ops::M;
  using Parts = RowsKernel<Ops, 1, 1>;
  static constexpr int L = Ops::L;
  static constexpr int STRIP = L * C;
  static constexpr unsigned ALL = (1u << R) - 1u;

  // The rows above whose multipliers of the R rows are not all exact
  // zeros (nor beyond their bands), in ascending order: ends[t] is the last
  // column offset from row a that update t reaches, offs[t] the place of
  // that row's column a from x; odd lists the updates that not every row
  // takes, in order, then their number, and for those, bit k of takers[t]
  // tells whether row k takes it; word i of the rows above starts at
  // update starts[i], bits[i] its rows taken. Returns their number.
  static int gather(const Group& g) {
    const int first = g.a - g.back - 1, last = lastAbove(g);  // the rows above, from 0
    const int step = g.MB - 1;
    // The place, from x, of column a of the row above whose update ends at offset `end`.
    const auto placeOf = [step](int end) { return (end - step) * step; };
    int n = 0, odds = 0;
    for (int w = first >> 5; w <= last >> 5; ++w) {
      std::uint32_t m[R];
      const std::uint32_t any = aboveWord<R>(g, w, first, last, m);
      g.starts[w - (first >> 5)] = n;
      g.bits[w - (first >> 5)] = any;
      std::uint32_t every = any;
#pragma GCC unroll 8
      for (int k = 0; k < R; ++k) every &= m[k];
      const int e0 = g.MB - g.a + 32 * w;
      if (any == 0) continue;
      const int lo = __builtin_ctz(any);
      if (const std::uint32_t run = any >> lo; every == any && (run & (run + 1u)) == 0) {
        // One run of rows, every row taking each: their places in a row.
        const int count = ones(any);
        int* __restrict const ends = g.ends + n;
        int* __restrict const offs = g.offs + n;
        for (int i = 0; i < count; ++i) {
          ends[i] = e0 + lo + i;
          offs[i] = placeOf(e0 + lo + i);
        }
        n += count;
        continue;
      }
      for (std::uint32_t left = any; left != 0; left &= left - 1, ++n) {
        const int b = __builtin_ctz(left);
        unsigned bits = 0;
#pragma GCC unroll 8
        for (int k = 0; k < R; ++k) bits |= ((m[k] >> b) & 1u) << k;
        g.ends[n] = e0 + b;
        g.offs[n] = placeOf(e0 + b);
        if (bits == ALL) continue;
        g.takers[n] = static_cast<std::uint8_t>(bits);
        g.odd[odds++] = n;
      }
    }
    g.odd[odds] = n;
    return n;
  }

  // EDGE: the band's array ends less than a vector after the group's first
  // row.
  template <bool EDGE>
  static void run(const Group& g) {
    const int n = gather(g);
    if (n == 0) return;
    float* const x = g.x;
    const int* const ends = g.ends;
    const std::ptrdiff_t step = g.MB - 1;
    const int reach = ends[n - 1];  // the last column offset an update reaches
    int odd0 = 0;  // the first of the updates that not every row takes, from the strip's runs on
    for (int J = 0; J <= reach; J += STRIP) {
      V acc[R][C];
#pragma GCC unroll 16
      for (int k = 0; k < R; ++k)
#pragma GCC unroll 16
        for (int c = 0; c < C; ++c)
          acc[k][c] = Parts::loadPart(x + k * step + J + c * L, k - J - c * L, reach - J - c * L);
      // Update t, which ends in chunk CC-1 of the strip, on chunks
      // 0..CC-1, the last of them only up to its end (`last`); through
      // selects of the rows' lanes unless every row takes it (PLAIN).
      const auto ending = [&]<int CC, bool PLAIN>(int t, M last) {
        const float* const mu = x + g.offs[t];  // the row above, at column a
        const float* const ps = mu + J;
        V u[R];
        M keep[R];
#pragma GCC unroll 16
        for (int k = 0; k < R; ++k) {
          u[k] = Ops::set1(mu[k]);
          if constexpr (!PLAIN) keep[k] = Ops::all(((g.takers[t] >> k) & 1u) != 0);
        }
#pragma GCC unroll 16
        for (int c = 0; c < CC; ++c) {
          // The last chunk of an update is read beyond its end unless the
          // band's array may end there (EDGE).
          const float* const pc = ps + c * L;
          const V sv = EDGE && c == CC - 1 && pc + L > g.end
                           ? Parts::loadPart(pc, 0, static_cast<int>(g.end - pc) - 1)
                           : Ops::load(pc);
#pragma GCC unroll 16
          for (int k = 0; k < R; ++k) {
            const V next = Ops::sub(acc[k][c], Ops::mul(sv, u[k]));
            if (c == CC - 1) {
              acc[k][c] = Ops::select(PLAIN ? last : Ops::both(keep[k], last), next, acc[k][c]);
            } else if constexpr (PLAIN) {
              acc[k][c] = next;
            } else {
              acc[k][c] = Ops::select(keep[k], next, acc[k][c]);
            }
          }
        }
      };
      // Update t on every chunk, by the rows of TAKE (bit k for row k)
      // only, the others not touched.
      const auto whole = [&]<unsigned TAKE>(int t) {
        const float* const mu = x + g.offs[t];
        const float* const ps = mu + J;
        V u[R];
#pragma GCC unroll 16
        for (int k = 0; k < R; ++k)
          if ((TAKE >> k) & 1u) u[k] = Ops::set1(mu[k]);
#pragma GCC unroll 16
        for (int c = 0; c < C; ++c) {
          const V sv = Ops::load(ps + c * L);
#pragma GCC unroll 16
          for (int k = 0; k < R; ++k)
            if ((TAKE >> k) & 1u) acc[k][c] = Ops::sub(acc[k][c], Ops::mul(sv, u[k]));
        }
      };
      // An update that not every row takes, by the rows that take it: one
      // form of the update for each set of rows.
      const auto wholeSome = [&]<unsigned... T>(int t, std::integer_sequence<unsigned, T...>) {
        const unsigned take = g.takers[t];
        (void)((take == T + 1 ? (whole.template operator()<T + 1>(t), true) : false) || ...);
      };
      // The updates that every row takes come in runs, each through a
      // counted loop of its own, so that the accumulators keep their
      // registers; the others (odd[o] on) one at a time.
      int t = endingBefore(g, n, J);
      while (g.odd[odd0] < t) ++odd0;
      int o = odd0;
      const auto endingIn = [&]<int CC>() {
        const auto last = [&] { return Ops::upTo(ends[t] - J - (CC - 1) * L + 1); };
        for (const int tEnd = endingBefore(g, n, J + CC * L); t < tEnd; ++o) {
          for (const int stop = least(g.odd[o], tEnd); t < stop; ++t)
            ending.template operator()<CC, true>(t, last());
          if (t == tEnd) break;
          ending.template operator()<CC, false>(t, last());
          ++t;
        }
      };
      endingIn.template operator()<1>();
      if constexpr (C >= 2) endingIn.template operator()<2>();
      if constexpr (C >= 3) endingIn.template operator()<3>();
      if constexpr (C >= 4) endingIn.template operator()<4>();
      static_assert(C <= 4, "four chunks at most");
      for (; t < n; ++o) {
        for (const int stop = g.odd[o]; t < stop; ++t) whole.template operator()<ALL>(t);
        if (t < n) wholeSome(t++, std::make_integer_sequence<unsigned, ALL - 1>{});
      }
#pragma GCC unroll 16
      for (int k = 0; k < R; ++k)
#pragma GCC unroll 16
        for (int c = 0; c < C; ++c)
          Parts::storePart(x + k * step + J + c * L, k - J - c * L, reach - J - c * L, acc[k][c]);
    }
  }

  // The updates of the rows above a group of up to R rows (Above), with
  // the kernel of its count.
  static void above(const Group& g) {
    if constexpr (R > 1) {
      if (g.count < R) return AboveKernel<Ops, R - 1, C>::above(g);
    }
    if (g.end - g.x < L) {
      run<true>(g);
    } else {
      run<false>(g);
    }
  }

  // A group of up to R rows: the updates of the rows above, then its own
  // updates, divisions and bits.
  static int finish(const Group& g, float& d) {
    above(g);
    return finishRows(g, d);
  }
};
