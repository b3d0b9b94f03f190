// The row updates of the blocked band reduction, one form for each
// instruction set. A block's reduced rows are copied into a panel P, a
// zero-padded matrix of NB rows whose column j is the band column i0 + j of
// the block's first row i0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/processor.h"

namespace analysis::bandforms {

constexpr int NB = 32;  // rows of a block

// The smallest pivot a row may have, before its root is taken; a pivot
// that is not a number fails too.
constexpr float PIVLIM = 1.0E-12f;

// The panel: P(r, j) at P[r * ldp + j], every row readable 64 places beyond
// the last column a row below the block can reach, NB + MB - 2, and on a
// boundary of 64 bytes (ldp a multiple of 16); bit r of nz[j] tells whether
// P(r, j) is not an exact zero, for j < ldp.
struct Panel {
  const float* P;
  const std::uint32_t* nz;
  int ldp;
  int MB;
};

// Rows k = 0..count-1 at x + k*MB, row k's first entry at panel column
// b0 + k > rEnd - 1, take the updates x[j - b0 - k] -= P(r, j) * P(r, b0 + k)
// of the block rows r = rBeg..rEnd-1 in ascending order, for the columns j of
// row k up to r + MB - 1 (the end of row r's band). Every product is rounded
// and then subtracted, and a row takes no update whose multiplier
// P(r, b0 + k) is an exact zero: the same bits in every form.
using UpdateRows = void (*)(const Panel& p, float* x, int b0, int count, int rBeg, int rEnd);

// A group of rows a..a+count-1 of the band (count <= the form's groupSize),
// row a at x, row k of it at x + k*MB, and the `back` rows m = a-back..a-1
// above it (back < MB) at x - (a-m)*MB, already reduced. Bit b of
// nz[w * ld + c - 1] tells whether U(m, c) is not an exact zero, for the
// reduced row m with m - 1 = 32*v + b and w = v % planes. ends, offs,
// tails, takers and keep are the kernel's work places, of MB + 32 places
// each (keep groupSize times as many), odd of MB + 33, starts and bits of
// MB / 32 + 3.
// endsBand: row a+count-1 is the band's last; end: the end of the band's
// array. skip: the rows a-skip..a-1 right above the group are left out
// of `Above` (0 for Finish, which takes every row above). The words of
// rows from `settled` on (from 0) are not read from nz, which another
// thread may be writing, but from the rows' values.
struct Group {
  float* x;
  const float* end;
  int a, MB, count, back;
  int skip = 0;
  int settled = std::numeric_limits<int>::max();
  bool endsBand;
  std::uint32_t* nz;
  std::size_t ld;
  int planes;
  int* ends;
  int* offs;
  std::uint16_t* tails;
  int* starts;
  std::uint32_t* bits;
  std::uint8_t* takers;
  std::uint16_t* keep;
  int* odd;
};

// Reduces a group: its rows take the updates of the rows above it, in
// ascending order of those rows, x(k, j) -= U(m, j) * U(m, a+k) for the
// columns j of row k up to m + MB - 1, each product rounded and then
// subtracted, none where the multiplier U(m, a+k) is an exact zero or
// beyond row m's band; then row after row the updates of the group's rows
// before it the same way, and its division by the root of its pivot d (the
// band's last row keeps it unrooted), with its bits in nz. Returns 0, or
// k + 1 for the row k whose pivot fails, in d; the rows before it are
// reduced, those from it on hold anything.
using Finish = int (*)(const Group& g, float& d);

// The updates of the rows above a group that Finish takes first, from the
// rows m = a-back..a-1-skip only: so a group can take the updates of the
// rows above it in several calls, each on rows after those of the call
// before, as the rows are reduced.
using Above = void (*)(const Group& g);

// x[j] = x[j] - p[j]*u for j < n: one row's update by one block row.
using UpdateRow = void (*)(const float* p, float u, float* x, int n);

// A row reduced in one pass, for c < n: x[c] = x[c] / q, copied to out[c],
// and bit `bit` of nz[c] set where the quotient is not an exact zero and
// cleared elsewhere.
using Reduced = void (*)(float* x, int n, float q, float* out, std::uint32_t* nz, std::uint32_t bit);

// y[k] = y[k] - xi*r[k] for k < n, where r[k] is not an exact zero.
using Eliminate = void (*)(float xi, const float* r, float* y, int n);

// The eliminations of ELIM rows one after the other, each element taking
// them in order: for g = 0..ELIM-1, y[k] = y[k] - x[g]*r[g*stride + k]
// where that r is not an exact zero, for k < n.
constexpr int ELIM = 4;
using EliminateRows = void (*)(const float* x, const float* r, int stride, float* y, int n);

// sum = the sum of the products r[c]*x[c] for c < n, each exact in double,
// and mag that of their magnitudes, both in no particular order.
using ProductSums = void (*)(const float* r, const double* x, int n, double& sum, double& mag);

// The kernels of one instruction-set family, each built for its set.
struct Kernels {
  const char* family;  // platform::isaName of the family
  int rows;            // rows that updateRows takes together
  int groupSize;       // rows of a Group at most
  UpdateRows updateRows;
  Finish finish;
  Above above;
  UpdateRow updateRow;
  Reduced reduced;
  Eliminate eliminate;
  EliminateRows eliminateRows;
  ProductSums productSums;
};

Kernels kernelsBaseline();
Kernels kernelsAvx2();
Kernels kernelsAvx512();

// The table of a family, and the one in use: that of platform::kernelIsa(),
// filled at the first call.
Kernels kernelsOf(platform::Isa isa);
const Kernels& kernels();

}  // namespace analysis::bandforms
