// The reduction of a symmetric band to its L*Lt factor, in blocks of rows.
// BAND holds row i of U = Lt at BAND + (i-1)*MB, its entry (i, i+k) at [k].
// Every entry receives the updates U(m,c)*U(m,r) of the rows m before it in
// ascending order, each product rounded and then subtracted, and none where
// U(m,r) is an exact zero: the same bits as a reduction row after row.
#pragma once
#include <functional>

#include "analysis/pattern.h"
#include "model/model.h"

namespace analysis {

// Bands at least this wide are reduced on all cores (the rows below a block
// shared among the threads); narrower ones on the calling thread alone.
constexpr int POOL_MB = 300;

// E(row, col) gives the matrix entries, each called once, before any update
// of its place; with `places` only at its neighbour pairs (the others keep
// +0). BAND holds MB*NEQ values; each row is cleared as its first entry is
// loaded, while the places near it are still in the cache. Returns 0, or the row
// whose reduced pivot d is below 1.0E-12 or not a number; BAND then holds
// the rows before it and zeros from it on. NEQ >= 1, MB >= 1.
int blockedBandFactor(const std::function<model::REAL(int, int)>& E, int NEQ, int MB, model::REAL* BAND,
                      model::REAL& d, const BandPattern* places = nullptr);

// The entries of column c at the places k0..k0+n-1 of a pattern (the rows
// eqs[k] up to c, ascending) into out[0..n-1], so that the entries of a
// column are evaluated together.
using ColumnEntries = std::function<void(int c, int k0, int n, model::REAL* out)>;

// The entries of row r at the places k0..k0+n-1 of a pattern (the columns
// eqs[k] from r on, ascending) into out[0..n-1]: the same values as the
// column entries of those places. Called on the pool's threads, for
// several rows at a time: it only reads what it shares, and does not throw.
using RowEntries = std::function<void(int r, int k0, int n, model::REAL* out)>;

// The same reduction with the entries of `places` evaluated by column; the
// others keep +0. With `byRow` too, a band that the pool reduces goes by
// groups of rows on all cores, each group's entries asked for by row.
int blockedBandFactor(const ColumnEntries& E, int NEQ, int MB, model::REAL* BAND, model::REAL& d,
                      const BandPattern& places, const RowEntries* byRow = nullptr);

// The same reduction, with the entries by column and by row: a band of
// 100 and more, with several CPUs, goes by groups or by small groups on all
// cores, block after block on all cores, or on the calling thread alone,
// whichever has been the fastest for bands of its size in this run (each
// the same bits), the others tried again now and then.
int fastestBandFactor(const ColumnEntries& E, const RowEntries& byRow, int NEQ, int MB, model::REAL* BAND,
                      model::REAL& d, const BandPattern& places);

}  // namespace analysis
