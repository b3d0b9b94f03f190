// Load vector at the time of the current step, with the load points and
// accelerogram points read from the Loading File as the step time passes them.
#include "analysis/loadvec.h"

#include <cmath>
#include <span>
#include <string>

#include "analysis/entrytools.h"
#include "platform/platform.h"
#include "fileio/fileio.h"
#include "model/steps.h"
#include "reports/helpers.h"
#include "reports/loadrep.h"
#include "reports/runnotes.h"

namespace analysis {

namespace {

constexpr int INC = 1;  // Loading File
constexpr int OUT = 2;  // Output File
constexpr REAL TOL = 1.0E-6f;
constexpr int EXITS = fileio::ERREXIT | fileio::ENDEXIT;

// A point that cannot be read: the box, then the Output File in the editor,
// at the first failure of the loading case only. The loads and the ground
// acceleration keep the values of the previous step.
void readError(Model& m) {
  if (m.READERR) return;
  m.READERR = true;
  static const fileio::Format F("(E7.1)");
  fileio::FText<8> tp0;
  fileio::writet(tp0, F, {m.TP0});
  const char c = m.LANGNAME[0];
  const std::string head = (c == 'R' || c == 'r') ? "Erorare ce citire la TP >" : "Reading Error at TP >";
  platform::messageBox(head + tp0.str(), "Error", platform::Buttons::OK, true);
  reports::notePointsEnd(m.KOD < 0, model::stepTime(m.IDT - 1), m.TT);
  fileio::flush(OUT);
  platform::editFileAndWait(m.REZFILE.trim());
}

// The times of a case's points increase from point to point: one at or
// before the previous point would be passed over without a word.
void checkOrder(REAL tp, REAL previous) {
  if (tp > previous) return;
  fileio::stop("Error in Loadings: the point at TP = " + reports::tidyG(tp) +
               " is not after the previous point at TP = " + reports::tidyG(previous));
}

// Harmonic and exponential loading: the load of every free node is f times
// its amplitudes.
void periodic(const Model& m, REAL t) {
  const REAL f = m.KOD == 1 ? std::sin(m.OMEGA * t + m.PHI) : std::exp(m.OMEGA * t);
  REAL P[MAXDIR], AMP[MAXDIR];
  for (int n = 1; n <= m.NN; ++n) {
    if (m.NODES(n).FIXED) continue;
    model::readLoad(n, P, AMP);
    for (int i = 0; i < m.NGL; ++i) P[i] = f * AMP[i];
    model::writeLoad(n, P, AMP);
  }
}

// The loads of every node become those of the point TP, its second vectors:
// the start of the segment of the load line that follows the point.
void startAtPoint(const Model& m) {
  REAL cur[MAXDIR], nxt[MAXDIR];
  for (int n = 1; n <= m.NN; ++n) {
    model::readLoad(n, cur, nxt);
    model::writeLoad(n, nxt, nxt);
  }
}

// Reads the next load point into the second vectors of "p.unf"; with
// `passed`, once its time has read, the point TP before it first becomes the
// start of the segment. False when the time record does not read, nothing
// changed then.
bool readLoadPoint(Model& m, bool passed) {
  REAL tp = 0.0f;
  if (fileio::read(INC, {tp}, EXITS) != fileio::IoStat::OK) return false;
  checkOrder(tp, m.TP);
  if (passed) startAtPoint(m);
  m.TP = tp;
  int N1 = 0, N2 = 0;
  REAL PN[MAXDIR] = {};
  REAL cur[MAXDIR], nxt[MAXDIR];
  while (fileio::read(INC, {N1, N2, std::span<REAL>(PN, m.NGL)}, EXITS) == fileio::IoStat::OK) {
    if (N2 == 0) N2 = N1;
    if (N1 < 1 || N2 > m.NN || N1 > N2) fileio::stop("Error in Loadings: Node indices out of range");
    for (int n = N1; n <= N2; ++n) {
      model::readLoad(n, cur, nxt);
      model::writeLoad(n, cur, PN);
    }
  }
  return true;
}

// Moves the load of every node along the straight line from its load at the
// time `from` (the previous step, or a point passed since) to its load at the
// next point TP, up to the step time t or, on a point, onto the point; PRATE
// keeps the slope of that line.
void advance(Model& m, REAL from, REAL t, bool onPoint) {
  if (m.PRATE.rows() != m.NN || m.PRATE.cols() != m.NGL) m.PRATE.allocate(m.NN, m.NGL, 0.0f);
  REAL cur[MAXDIR], nxt[MAXDIR];
  for (int n = 1; n <= m.NN; ++n) {
    model::readLoad(n, cur, nxt);
    for (int i = 0; i < m.NGL; ++i) {
      const REAL slope = (nxt[i] - cur[i]) / (m.TP - from);
      m.PRATE(n, i + 1) = slope;
      cur[i] = onPoint ? nxt[i] : nxt[i] - slope * (m.TP - t);
    }
    model::writeLoad(n, cur, nxt);
  }
}

// Discrete load points: the load of a step is the user's load line at its
// time, between the point at or before it and the point after it. While no
// point lies between the previous step t0 and this one, the line runs on from
// the load of t0, which lies on it; a point passed between the two steps
// starts the segment anew, so that its own load is not cut off. A step that
// falls on a point keeps the slope of the segment that ends there; a step
// beyond the last point holds the loads, at slope 0.
void discrete(Model& m, REAL t) {
  const REAL t0 = model::stepTime(m.IDT - 1);
  REAL from = t0;
  for (;;) {
    const REAL d = m.TP - t;
    if (std::fabs(d) <= TOL) {
      advance(m, from, t, true);
      return;
    }
    if (d > TOL) break;
    const bool passed = m.TP - t0 > TOL;  // not reached at the previous step
    const REAL tp = m.TP;
    if (!readLoadPoint(m, passed)) {
      if (passed) startAtPoint(m);  // the last point's loads are the ones held
      m.PRATE.allocate(m.NN, m.NGL, 0.0f);
      readError(m);
      return;
    }
    if (passed) from = tp;
    reports::LOADREP(m.TP);
  }
  m.TP0 = t0;
  advance(m, from, t, false);
}

// Reads the next accelerogram point into TP and AG1 (scaled). False when the
// record does not read; TP and AG1 are then left as they were.
bool readAccPoint(Model& m) {
  REAL tp = 0.0f;
  REAL ag[MAXDIR] = {};
  const fileio::IoStat st = m.AGONE ? fileio::read(INC, {tp, ag[m.AGDIR - 1]}, EXITS)
                                    : fileio::read(INC, {tp, std::span<REAL>(ag, m.NGL)}, EXITS);
  if (st != fileio::IoStat::OK) return false;
  checkOrder(tp, m.TP);
  m.TP = tp;
  for (int i = 1; i <= m.NGL; ++i) m.AG1(i) = ag[i - 1] * m.AGSCALE;
  return true;
}

// Accelerograms: the ground acceleration interpolated at the step time
// between the point before it and the point at or after it.
void accelerogram(Model& m, REAL t) {
  while (t - m.TP > TOL) {
    for (int i = 1; i <= m.NGL; ++i) m.AG0(i) = m.AG1(i);
    m.TP0 = m.TP;
    if (!readAccPoint(m)) {
      readError(m);
      return;
    }
    reports::ACCREP(m.TP);
  }
  const REAL h = m.TP - m.TP0;
  for (int i = 1; i <= m.NGL; ++i) {
    // Two points at the same time: the step takes the later one.
    m.AG(i) = h == 0.0f ? m.AG1(i) : m.AG0(i) + ((m.AG1(i) - m.AG0(i)) * (t - m.TP0)) / h;
  }
}

}  // namespace

void LOADVEC() {
  Model& m = M();
  const REAL t = model::stepTime(m.IDT);
  if (m.KOD >= 1)
    periodic(m, t);
  else if (m.KOD == 0)
    discrete(m, t);
  else
    accelerogram(m, t);
}

}  // namespace analysis
