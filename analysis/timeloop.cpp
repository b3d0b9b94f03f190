// The time loop of one loading case: the method coefficients, the motion of
// step 0, the matrix dumps, then step after step the predictor, the
// equilibrium iterations on the tangent matrices, the element states and the
// monitor.
#include "analysis/timeloop.h"

#include <cmath>
#include <string>

#include "analysis/assembly.h"
#include "analysis/band.h"
#include "analysis/casenotes.h"
#include "analysis/dense.h"
#include "analysis/elemstate.h"
#include "analysis/entrytools.h"
#include "analysis/integrate.h"
#include "analysis/matdump.h"
#include "analysis/raterhs.h"
#include "analysis/steprhs.h"
#include "platform/platform.h"
#include "fileio/fileio.h"
#include "model/workfiles.h"
#include "model/steps.h"
#include "reports/helpers.h"

namespace analysis {

using model::M;
using model::Mat2;
using model::REAL;
using model::Vec1;

namespace {

// The solver arrays of one loading case.
struct Arrays {
  Vec1<REAL> RHS;
  Mat2<REAL> BAND, BAND0, AFULL;
  Vec1<int> IPERM;
};

// The monitor's state over the steps.
struct Monitor {
  int Maxrange = 0;
  REAL TSTART = 0.0f;
  int LASTPCT = 0;
};

REAL timeOfDay() { return static_cast<REAL>(platform::secondsSinceMidnight()); }

// "ITER Monitor: " and the Loading File's name without folder and extension.
void monitorTitle() {
  const auto& m = M();
  const std::string_view f = m.INCFILE.view();
  const int a = fileio::indexBack(f, "/"), b = fileio::indexBack(f, ".");
  std::string name;
  if (b - 1 >= a + 1)
    name = std::string(f.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - 1 - a)));
  const fileio::FText<80> title("ITER Monitor: " + name);
  platform::monitorTitle(title.trim());
}

void setCoefficients() {
  auto& m = M();
  m.DT2 = m.DT * m.DT;
  const REAL DT3 = m.DT * m.DT2;
  if (m.METHOD == 0) {
    m.NBDT2 = m.NBETA * m.DT2;
    m.CK = m.NBDT2;
    m.NGDT = m.NGAMA * m.DT;
    m.CC = m.NGDT;
    m.CM = 1.0f;
  } else {
    m.BDT3 = DT3 * m.beta;
    m.GDT2 = m.DT2 * m.gama;
    m.DDT = m.DT * m.delta;
    m.TBDT3 = (m.teta * DT3) * m.beta;
    m.CK = m.TBDT3;
    m.T1GDT2 = (m.teta1 * m.DT2) * m.gama;
    m.CC = m.T1GDT2;
    m.T2DDT = (m.teta2 * m.DT) * m.delta;
    m.CM = m.T2DDT;
  }
}

// Step-0 records of a node file from the solution x: zero for a FIXED node
// and a restrained direction.
template <class Write>
void writeStep0(const Vec1<REAL>& x, Write write) {
  const auto& m = M();
  REAL w[MAXDIR];
  for (int n = 1; n <= m.NN; ++n) {
    const auto& node = m.NODES(n);
    for (int d = 1; d <= m.NGL; ++d) w[d - 1] = (node.FIXED || m.RESTR(n, d) != 0) ? 0.0f : x(node.IEQ(d));
    write(n, w);
  }
}

bool averaging() {
  const auto& m = M();
  return m.LDAMP && m.METHOD == 1 && m.NIU != 1.0f;
}

// Step-0 element states. A case with initial displacements brings them up to
// those displacements and writes them over the "el.unf" records of step 0,
// keeping the geometry's states in STATESG for the cases after it. False when
// the case ends there (a rupture the user does not go on after).
bool startStates(float& ESTATUS, const Assembly& a) {
  auto& m = M();
  const bool kept = m.STATESG.allocated();
  if (kept) {
    for (int e = 1; e <= m.NEL; ++e) m.STATES(e) = m.STATESG(e);
    model::writeStates(0, m.STATES, 1, m.NEL);
  } else {
    model::readStates(0, m.STATES);
  }
  if (!displacedStart()) return true;
  if (!kept) model::keepStatesG();
  ELEMSTATE(1, ESTATUS, a);
  return ESTATUS != -1.0f;
}

// Step 0: accelerations (and rates) of the initial state, the dumps and the
// progress range. False when the case ends at step 0.
bool initialState(Arrays& A, Assembly& a, float& STATUS, float& ESTATUS, Monitor& mon) {
  auto& m = M();
  if (m.METHOD == 1) {
    model::openU3(fileio::Status::NEW);
    const REAL zero[MAXDIR] = {0.0f, 0.0f, 0.0f};
    for (int n = 1; n <= m.NN; ++n) model::writeRate(0, n, zero);
  }
  if (!startStates(ESTATUS, a)) return false;
  if (m.LDAMP)
    for (int e = 1; e <= m.NEL; ++e) m.STATES0(e) = m.STATES(e);
  BANDFACT(0, STATUS, A.BAND, a);
  if (STATUS < 0.0f) return false;
  if (m.METHOD == 1) checkStability(A.BAND, a);
  if (averaging()) A.BAND0 = A.BAND;
  STEPRHS(0, A.RHS, a);
  BANDSOLVE(A.RHS, A.BAND);
  // Under ground motion the solution is already the acceleration relative to
  // the ground (the ground force is in the right-hand side), stored as it is.
  writeStep0(A.RHS, [](int n, const REAL* w) { model::writeAcc(0, n, w); });
  if (m.METHOD == 1) {
    RATERHS0(A.RHS, a);
    BANDSOLVE(A.RHS, A.BAND);
    writeStep0(A.RHS, [](int n, const REAL* w) { model::writeRate(0, n, w); });
  }
  MATDUMP(a);
  mon.Maxrange = static_cast<int>(std::lround(m.TT / m.DT));
  platform::monitorRange(0, mon.Maxrange + 1);
  fileio::write(fileio::CON, {"Maxrange:", mon.Maxrange});
  return true;
}

// Progress at the end of a step whose number is a multiple of 10.
void updateMonitor(Monitor& mon) {
  const auto& m = M();
  REAL elapsed = timeOfDay() - mon.TSTART;
  if (elapsed < 0.0f) elapsed = elapsed + 86400.0f;
  const REAL remaining =
      static_cast<REAL>((static_cast<double>(elapsed) / 10.0) * static_cast<double>(mon.Maxrange - m.IDT));
  platform::monitorPosition(m.IDT);
  platform::monitorFlush();
  const int p =
      static_cast<int>(std::lround(static_cast<REAL>(m.IDT) / static_cast<REAL>(mon.Maxrange) * 100.0f));
  if (p % 10 == 0 && p > mon.LASTPCT) {
    static const fileio::Format PF("(I<1>,' %')");
    static const fileio::Format SF("(I<1>,' sec')");
    const int sec = static_cast<int>(std::lround(remaining));
    fileio::FText<10> pct, secs;
    fileio::writet(pct, PF, {p}, {reports::INTWIDTH(p)});
    fileio::writet(secs, SF, {sec}, {reports::INTWIDTH(sec)});
    const fileio::FText<20> text(pct.trim() + "        " + secs.trim());
    static const fileio::Format LINE("(A)");
    fileio::writef(fileio::CON, LINE, {text.trim()});
    platform::monitorText(text.trim());
    platform::monitorFlush();
    mon.LASTPCT = p;
  }
  mon.TSTART = timeOfDay();
}

// One equilibrium iteration: assembly, factorisation, residual, solution and
// correction. False when the factorisation failed.
bool iterate(Arrays& A, Assembly& a, int ITER, int KREC, float& STATUS) {
  auto& m = M();
  if (!m.LDAMP || m.IDAMP == 1) {
    BANDFACT(KREC, STATUS, A.BAND, a);
    if (STATUS < 0.0f) return false;
    STEPRHS(KREC, A.RHS, a);
    BANDSOLVE(A.RHS, A.BAND);
  } else {
    FULLMAT(A.AFULL, KREC, a);
    bool IERR = false;
    LUDECOMP(A.AFULL, m.NEQ, A.IPERM, IERR, m.IDT, m.LANGRO);
    if (IERR) {
      STATUS = -2.0f;
      return false;
    }
    STEPRHS(KREC, A.RHS, a);
    LUSOLVE(A.AFULL, A.RHS, A.RHS, m.NEQ, A.IPERM);
  }
  if (m.METHOD == 0)
    CORRNM(ITER, A.RHS);
  else
    CORRXK(ITER, A.RHS);
  REAL cormax = 0.0f;
  for (int i = 1; i <= m.NEQ; ++i) {
    const REAL c = std::fabs(A.RHS(i));
    if (std::isnan(c)) {  // a correction that is not a number is never taken for convergence
      cormax = c;
      break;
    }
    if (c > cormax) cormax = c;
  }
  m.CORMAX = cormax;
  return true;
}

// One step IDT: predictor, iterations, averaging, final element states.
// False when the loading case ends here.
bool step(Arrays& A, Assembly& a, float& STATUS, float& ESTATUS, StepTally& tally) {
  auto& m = M();
  int ITER = 0, KREC = 0;
  if (m.METHOD == 0)
    PREDNM();
  else
    PREDXK();
  // At the first step STATES still holds the states of step 0.
  if (m.IDT > 1) model::readStates(m.IDT - 1, m.STATES);
  a.computeLawStarts();  // they hold for the calls of the step
  ELEMSTATE(0, ESTATUS, a);
  if (ESTATUS == -1.0f) return false;
  for (;;) {
    ITER = ITER + 1;
    if (!iterate(A, a, ITER, KREC, STATUS)) return false;
    if (m.CORMAX <= m.EPS || ITER == m.LNIT) break;
    ELEMSTATE(0, ESTATUS, a);
    if (ESTATUS == -1.0f) return false;
    KREC = 1;
  }
  tally.count(ITER);
  if (averaging()) {
    ELEMSTATE(0, ESTATUS, a);
    if (ESTATUS == -1.0f) return false;
    RATERHS(A.RHS, a);
    BANDSOLVE(A.RHS, A.BAND0);
    AVERAGE(A.RHS);
  }
  ELEMSTATE(1, ESTATUS, a);
  return ESTATUS != -1.0f;
}

void run(Arrays& A, Assembly& a, float& STATUS, float& ESTATUS, StepTally& tally) {
  auto& m = M();
  Monitor mon;
  if (!initialState(A, a, STATUS, ESTATUS, mon)) return;
  a.computeMassPlaces();  // the masses stand from here to the end of the case
  for (;;) {
    m.IDT = m.IDT + 1;
    if (m.IDT == 2 || m.IDT == 11) mon.TSTART = timeOfDay();
    if (!model::withinCase(m.IDT, m.TT)) return;
    platform::stopPoint();
    if (!step(A, a, STATUS, ESTATUS, tally)) return;
    if (m.IDT % 10 == 0) updateMonitor(mon);
  }
}

}  // namespace

void TIMELOOP(float& STATUS) {
  auto& m = M();
  monitorTitle();
  Assembly assembly;  // the kept state of the case's assemblies, freed on return
  assembly.computePattern();
  Arrays A;
  A.RHS.allocate(m.NEQ, 0.0f);
  A.BAND.allocate(m.MB, m.NEQ, 0.0f);
  m.BRKMARK.allocate(m.NEL, 0);
  if (m.IDAMP >= 2) {
    A.AFULL.allocate(m.NEQ, m.NEQ, 0.0f);
    A.IPERM.allocate(m.NEQ, 0);
  }
  setCoefficients();
  STATUS = 0.0f;
  float ESTATUS = 0.0f;
  StepTally tally;
  try {
    run(A, assembly, STATUS, ESTATUS, tally);
  } catch (platform::Stopped& stop) {
    stop.step = m.IDT;  // the run stops in this step
    throw;
  }
  if (ESTATUS < 0.0f) STATUS = 1.0f;
  noteCaseEnd(STATUS, tally);
  static const fileio::Format END("(/)");
  fileio::writef(fileio::CON, END);
  m.BRKMARK.release();  // the solver arrays go with A
  platform::monitorClose();
}

}  // namespace analysis
