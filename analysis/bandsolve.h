// The band solution with a factor of BANDFACT on the threads of a pool.
#pragma once
#include "analysis/bandforms.h"
#include "model/model.h"
#include "platform/pool.h"

namespace analysis {

// Rows of a panel: the threads take the unknowns in panels of this many
// rows, one panel at a time (a multiple of bandforms::ELIM).
constexpr int SOLVE_PANEL = 64;
// Bands at least this wide are solved on SOLVE_THREADS threads, where the
// process may use several CPUs. The chain of the panels, each done after the
// one before, bounds the solution at about twice the speed of one thread:
// more threads would mostly wait, and take CPU time from other work.
constexpr int SOLVE_POOL_MB = 100;
constexpr int SOLVE_THREADS = 2;

// Whether the program's pool solves a band of NEQ rows and MB places a row.
bool poolSolves(int NEQ, int MB);

// Solves U^T U x = x in place with the band U (row i at band + (i-1)*MB,
// the last row's pivot unrooted) on at most `threads` threads of `pool`: the
// same bits as the solution on one thread. NEQ >= 1, MB >= 1.
void pooledBandSolve(model::REAL* x, const model::REAL* band, int NEQ, int MB, const bandforms::Kernels& k,
                     platform::Pool& pool, int threads);

}  // namespace analysis
