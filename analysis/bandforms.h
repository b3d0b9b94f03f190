// The row updates of the blocked band reduction, one form for each
// instruction set. A block's reduced rows are copied into a panel P, a
// zero-padded matrix of NB rows whose column j is the band column i0 + j of
// the block's first row i0.
#pragma once
#include <cstdint>

#include "platform/processor.h"

namespace analysis::bandforms {

constexpr int NB = 32;  // rows of a block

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

// The kernels of one instruction-set family, each built for its set.
struct Kernels {
  const char* family;  // platform::isaName of the family
  int rows;            // rows that updateRows takes together
  UpdateRows updateRows;
  UpdateRow updateRow;
  Reduced reduced;
  Eliminate eliminate;
  EliminateRows eliminateRows;
};

Kernels kernelsBaseline();
Kernels kernelsAvx2();
Kernels kernelsAvx512();

// The table of a family, and the one in use: that of platform::kernelIsa(),
// filled at the first call.
Kernels kernelsOf(platform::Isa isa);
const Kernels& kernels();

}  // namespace analysis::bandforms
