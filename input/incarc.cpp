// The data of one loading case: damping, iteration and case control, initial
// conditions, ground motion, element damping values, masses and initial loads,
// the first point of the loading; then the mass check, the case echo and the
// first loading report.
#include <span>
#include <string>
#include <vector>

#include "analysis/nodemass.h"
#include "platform/platform.h"
#include "fileio/fileio.h"
#include "input/incunits.h"
#include "input/loading.h"
#include "model/model.h"
#include "model/steps.h"
#include "model/workfiles.h"
#include "reports/caseecho.h"
#include "reports/loadrep.h"

namespace input {

using fileio::CON;
using fileio::Format;
using fileio::InItem;
using fileio::IoStat;
using model::M;
using namespace input::inc;

namespace {

constexpr int LIST = fileio::ERREXIT | fileio::ENDEXIT;  // a list section ends on either

// Values the case cannot be run with: the message (followed by the value)
// goes to the console and the Output File, then the run stops.
struct Reject {
  const char* en;
  const char* ro;
  const char* stop;
};
constexpr int STOP_STATUS = 1;  // every rejection of the case data ends the run with it
const Reject BAD_IDAMP{" * Invalid Value for IDAMP: ", " * Valoare invalida pt. IDAMP: ",
                       " INCARC: Invalid Value for IDAMP"};
const Reject BAD_LNIT{" * Invalid Value for LNIT: ", " * Valoare invalida pt. LNIT: ",
                      " INCARC: Invalid Value for LNIT"};
const Reject BAD_KOD{" * Invalid Value for KOD: ", " * Valoare invalida pt. KOD: ",
                     " INCARC: Invalid Value for KOD"};
const Reject BAD_DT{" * Invalid Value for DT: ", " * Valoare invalida pt. DT: ", " INCARC: Invalid Value for DT"};
const Reject BAD_EPS{" * Invalid Value for EPS: ", " * Valoare invalida pt. EPS: ", " INCARC: Invalid Value for EPS"};
const Reject BAD_TT{" * Invalid Value for TT: ", " * Valoare invalida pt. TT: ", " INCARC: Invalid Value for TT"};
const Reject BAD_TTK{" * Invalid Value for TTK: ", " * Valoare invalida pt. TTK: ", " INCARC: Invalid Value for TTK"};
// The node messages stay short: a free-format line holds 80 characters.
const Reject BAD_NODES_DV{" * Node indices out of range (initial conditions):",
                          " * Indici de nod invalizi (conditii initiale):", " INCARC: Node indices out of range"};
const Reject BAD_NODES_MASS{" * Node indices out of range (masses and loads):",
                            " * Indici de nod invalizi (mase si incarcari):", " INCARC: Node indices out of range"};
const Reject BAD_NODES_POINT{" * Node indices out of range (first load point):",
                             " * Indici de nod invalizi (primul punct):", " INCARC: Node indices out of range"};
const Reject BAD_NODES_AMP{" * Node indices out of range (load amplitudes):",
                           " * Indici de nod invalizi (amplitudini):", " INCARC: Node indices out of range"};

template <class... V>
[[noreturn]] void reject(const Reject& r, V... values) {
  const char* text = tr(r.en, r.ro);
  fileio::write(fileio::CONERR, {text, values...});
  fileio::write(REZ, {text, values...});
  fileio::stop(r.stop, STOP_STATUS);
}

// The end of the program after an error box.
[[noreturn]] void boxAndEnd(const char* en, const char* ro) {
  platform::messageBox(tr(en, ro), "VEK Message", platform::Buttons::OK, true);
  fileio::stop("", STOP_STATUS);
}

// A list section of node records "N1 N2 values...": N2 = 0 stands for N1, a
// record with N2 < N1 is skipped, a record that names a node outside 1..NN
// stops the run; `apply(n)` is called for every node of every other record.
template <class Apply>
void nodeSection(std::span<float> values, const Reject& bad, Apply apply) {
  const int NN = M().NN;
  int n1 = 0, n2 = 0;
  const std::vector<InItem> items{InItem(n1), InItem(n2), InItem(values)};
  while (fileio::read(INC, items, LIST) == IoStat::OK) {
    if (n2 == 0) n2 = n1;
    if (n2 < n1) continue;
    if (n1 < 1 || n2 > NN) reject(bad, n1, n2);
    for (int n = n1; n <= n2; ++n) apply(n);
  }
}

// A mass model outside 0..2 is taken as both kinds of mass, and said once on
// the console.
void takeBothMasses() {
  auto& m = M();
  const std::string text = " * IMASS = " + std::to_string(m.IMASS) +
                           tr(" is taken as 2: concentrated + distributed masses",
                              " este considerat 2: mase concentrate + distribuite");
  fileio::write(CON, {text});
  m.IMASS = 2;
}

void readControl() {
  auto& m = M();
  fileio::read(INC, {m.IDAMP});
  m.LDAMP = m.IDAMP != 0;
  if (m.IDAMP < 0 || m.IDAMP > 4) reject(BAD_IDAMP, m.IDAMP);

  fileio::read(INC, {m.EPS, m.LNIT});
  // A negative tolerance is never met: every step would run all iterations.
  if (!(m.EPS >= 0.0f)) reject(BAD_EPS, m.EPS);
  if (m.LNIT < 1) reject(BAD_LNIT, m.LNIT);

  fileio::read(INC, {m.KOD, m.DT, m.TT, m.IMASS, m.G, m.IPRINT, m.TTK});
  if (m.KOD < -2) reject(BAD_KOD, m.KOD);
  if (!(m.DT > 0.0f)) reject(BAD_DT, m.DT);
  // A negative response or history time analyses or prints nothing.
  if (!(m.TT >= 0.0f)) reject(BAD_TT, m.TT);
  if (!(m.TTK >= 0.0f)) reject(BAD_TTK, m.TTK);
  if (m.IMASS < 0 || m.IMASS > 2) takeBothMasses();
  if (m.TT < m.TTK) m.TTK = m.TT;
}

void readInitialMotion() {
  const auto& m = M();
  const auto ngl = static_cast<std::size_t>(m.NGL);
  std::vector<float> zero(ngl, 0.0f);
  for (int n = 1; n <= m.NN; ++n) model::writeMotion(0, n, zero.data(), zero.data());
  std::vector<float> xv(2 * ngl, 0.0f);  // U0 then V0, as in the record
  nodeSection(xv, BAD_NODES_DV, [&](int n) { model::writeMotion(0, n, xv.data(), xv.data() + ngl); });
}

// Scale, direction letter and ground acceleration of time 0.
void readGroundStart() {
  auto& m = M();
  fileio::read(INC, {m.AGSCALE});
  m.AGDIR = 0;
  m.AGONE = false;
  if (m.KOD == -2) {
    fileio::read(INC, {m.AGDIRL});
    const char c = m.AGDIRL[0];
    if (c == 'X' || c == 'x') m.AGDIR = 1;
    if (c == 'Y' || c == 'y') m.AGDIR = 2;
    if (c == 'Z' || c == 'z') m.AGDIR = 3;
    m.AGONE = m.AGDIR != 0;
  }
  m.TP = 0.0f;
  if (m.AGONE)
    fileio::read(INC, {m.AG0(m.AGDIR)});
  else
    fileio::read(INC, {std::span<float>(m.AG0.v, static_cast<std::size_t>(m.NGL))});
  for (int d = 1; d <= 3; ++d) m.AG0(d) = m.AG0(d) * m.AGSCALE;
}

// The diameter section; returns whether a record was in error.
bool readDiameters() {
  auto& m = M();
  static const Format H("(T6,A,T20,A)");
  const std::string unit = tr("Diameter (", "Diametru (") + m.UNITS(1).trim() + ")";
  fileio::writef(REZ, H, {tr("Elements", "Elemente"), unit});
  static const Format ECHO("(I6,TR1,I6,T19,1P,G10.3)");
  static const Format ERR("(A)");
  bool error = false;
  int e1 = 0, e2 = 0;
  float diam = 0.0f;
  while (fileio::read(INC, {e1, e2, diam}, LIST) == IoStat::OK) {
    fileio::writef(REZ, ECHO, {e1, e2, diam});
    if (e1 < 1 || e1 > m.NEL || e2 < 1 || e2 > m.NEL || e1 > e2) {
      fileio::writef(REZ, ERR, {tr(" * Errors in Element Indices for Diameter Specification !",
                                   " * Erori in indicii de element la specificarea diametrelor !")});
      error = true;
      continue;
    }
    for (int e = e1; e <= e2; ++e) m.ELEMS(e).DIAM = diam;
  }
  return error;
}

// Averaging coefficient and damping coefficients; returns whether a diameter
// record was in error.
bool readDamping() {
  auto& m = M();
  if (!m.LDAMP) return false;
  if (m.METHOD == 1) fileio::read(INC, {m.NIU});
  bool error = false;
  if (m.IDAMP == 1) {
    fileio::read(INC, {m.alfa_d, m.beta_d});
  } else if (m.IDAMP == 2) {
    fileio::read(INC, {m.zeta});
  } else if (m.IDAMP == 3 || m.IDAMP == 4) {
    fileio::read(INC, {m.ro_air, m.C_Drag});
    error = readDiameters();
    if (m.IDAMP == 4) fileio::read(INC, {m.zeta});
  }
  return error;
}

void deriveElementDamping() {
  auto& m = M();
  if (m.IDAMP == 2)
    for (int e = 1; e <= m.NEL; ++e) m.ELEMS(e).CE = analysis::STRCOEF(e);
  if (m.IDAMP >= 3) {
    const float f = (m.ro_air * m.C_Drag) * 0.5f;
    for (int e = 1; e <= m.NEL; ++e) m.ELEMS(e).CDR = m.ELEMS(e).DIAM * f;
    if (m.IDAMP == 4)
      for (int e = 1; e <= m.NEL; ++e) m.ELEMS(e).CE = analysis::STRCOEF(e);
  }
}

// Masses and initial loads. The loads are stored as read, also under ground
// motion: the inertia of the ground acceleration is formed by the step
// right-hand side, once for every moment.
void readMassesAndLoads() {
  auto& m = M();
  const auto ngl = static_cast<std::size_t>(m.NGL);
  for (int n = 1; n <= m.NN; ++n) m.NODES(n).CMASS = 0.0f;
  model::openP(fileio::Status::NEW);
  std::vector<float> zero(ngl, 0.0f);
  for (int n = 1; n <= m.NN; ++n) model::writeLoad(n, zero.data(), zero.data());
  m.TP0 = model::stepTime(m.IDT);

  std::vector<float> cp(1 + ngl, 0.0f);  // CMASS, then P
  nodeSection(cp, BAD_NODES_MASS, [&](int n) {
    m.NODES(n).CMASS = cp[0];
    model::writeLoad(n, cp.data() + 1, cp.data() + 1);
  });
}

// The first point of the loading, by KOD.
void readLoading() {
  auto& m = M();
  const auto ngl = static_cast<std::size_t>(m.NGL);
  std::vector<float> pn(ngl, 0.0f), cur(ngl), nxt(ngl);
  if (m.KOD == 0) {
    fileio::read(INC, {m.TP});
    nodeSection(pn, BAD_NODES_POINT, [&](int n) {
      model::readLoad(n, cur.data(), nxt.data());
      model::writeLoad(n, nxt.data(), pn.data());
    });
  } else if (m.KOD == 1 || m.KOD == 2) {
    if (m.KOD == 1)
      fileio::read(INC, {m.OMEGA, m.PHI});
    else
      fileio::read(INC, {m.OMEGA});
    nodeSection(pn, BAD_NODES_AMP, [&](int n) {
      model::readLoad(n, cur.data(), nxt.data());
      model::writeLoad(n, cur.data(), pn.data());
    });
  } else if (m.KOD < 0) {
    if (m.AGONE) {
      for (int d = 1; d <= m.NGL; ++d) m.AG1(d) = 0.0f;
      fileio::read(INC, {m.TP, m.AG1(m.AGDIR)});
    } else {
      fileio::read(INC, {m.TP, std::span<float>(m.AG1.v, ngl)});
    }
    for (int d = 1; d <= 3; ++d) m.AG1(d) = m.AG1(d) * m.AGSCALE;
  }
}

}  // namespace

void INCARC(int ICASE) {
  auto& m = M();
  readControl();
  readInitialMotion();
  for (int d = 1; d <= m.NGL; ++d) m.AG0(d) = m.AG1(d) = m.AG(d) = 0.0f;
  if (m.KOD < 0) readGroundStart();
  const bool diamError = readDamping();
  if (!diamError) deriveElementDamping();
  readMassesAndLoads();

  int nerr = 0;
  MASSCHECK(nerr);
  if (m.LANGRO)
    reports::ECHOCASERO(ICASE);
  else
    reports::ECHOCASEEN(ICASE);

  readLoading();
  if (m.KOD == 1 || m.KOD == 2) reports::HARMREP();
  if (m.KOD == -1 || m.KOD == -2) reports::ACCREP(m.TP);

  if (nerr > 0) boxAndEnd("Invalid Mass Model !", "Model de masa invalid !");
  if (diamError) boxAndEnd("Errors in Element Indices for Diameters !", "Erori in indicii de element pentru diametre !");
  CHECKSPACE();
  model::writeCm();
}

}  // namespace input
