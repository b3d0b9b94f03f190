// The time-varying loading of a loading case: the loads at a load point, the
// ground accelerations at an accelerogram point, the harmonic or exponential
// amplitudes.
#include "reports/loadrep.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "model/model.h"
#include "model/workfiles.h"
#include "reports/helpers.h"
#include "reports/itemlist.h"

namespace reports {

using fileio::Format;
using model::M;

namespace {

// Every report here writes to unit 2.
constexpr int REZ = 2;  // the Output File

using model::tr;

// Node column of the loads table and the column where its values begin.
int loadNodeWidth() { return std::max(INTWIDTH(M().NN), M().LANGRO ? 3 : 4); }
// Values start three columns after the node column. For example, NN = 250 in English gives
// INTWIDTH 3, widened to 4, so values start at column 7.
int loadValueColumn() { return loadNodeWidth() + 3; }

// A load vector is listed when one of its first two (three in space)
// components is not zero.
bool loaded(const std::vector<float>& v) {
  // A load is listed when any of its first three components is nonzero for NGL 3, or its first two
  // for any other NGL. The size check keeps a short vector from being read past its end.
  const int n = M().NGL == 3 ? 3 : 2;
  for (int d = 0; d < n && d < static_cast<int>(v.size()); ++d)
    if (v[static_cast<std::size_t>(d)] != 0.0f) return true;
  return false;
}

}  // namespace

void LOADREP(float T) {
  const auto& m = M();
  // T<1> tabs the title to the value column so it lines up over the values; each of the four texts
  // is followed by one blank.
  static const Format F("(/,A,T<1>,4(A,TR1))");
  const char* dirs = m.NGL == 3 ? tr("in X, Y, Z directions", "in directiile X,Y,Z")
                                : tr("in X, Y directions", "in directiile X,Y");
  fileio::writef(REZ, F,
                 {tr("NODE", "NOD"), tr("LOADINGS at Time", "INCARCARI la timpul"), tidyG(T), dirs,
                  " (" + m.UNITS(3).trim() + ")"},
                 {loadValueColumn()});
  LOADTAB();
}

void LOADTAB() {
  const auto& m = M();
  const auto ngl = static_cast<std::size_t>(m.NGL);
  const int w0 = loadNodeWidth(), w = loadValueColumn();
  std::vector<float> p(ngl), pn(ngl);
  static const Format ROW("(I<1>,T<2>,<3>(A,TR2))");
  bool listed = false;
  for (int n = 1; n <= m.NN; ++n) {
    // readLoad fills two arrays, and only the second, pn, decides and supplies the listed values.
    model::readLoad(n, p.data(), pn.data());
    if (!loaded(pn)) continue;
    listed = true;
    const auto v = tidiedAll(pn.data(), m.NGL);
    fileio::writef(REZ, ROW, numbered(n, v), {w0, w, m.NGL});
  }
  // When no node was listed, "None" is written under the values so the table is never left empty.
  if (!listed) {
    static const Format NONE("(T<1>,A)");
    fileio::writef(REZ, NONE, {tr("None", "Nu")}, {w});
  }
}

// Writes a heading and then the NGL components of AG1 on one line, each tidied.
void ACCREP(float T) {
  const auto& m = M();
  static const Format HEAD("(/,A,A,A,A)");
  fileio::writef(REZ, HEAD,
                 {tr(" ACCELERATIONS at time ", " ACCELERATII la timpul "), tidyG(T),
                  tr(" in X, Y, Z Directions  ", " in directiile X, Y, Z  "), parens(m.UNITS(1).trim() + "/sec2")});
  static const Format VAL("(TR1,<1>(A,TR2))");
  const auto v = tidiedAll(m.AG1.v, m.NGL);
  fileio::writef(REZ, VAL, ItemList(v.begin(), v.end()), {m.NGL});
}

void HARMREP() {
  const auto& m = M();
  static const Format OMEGA("(/,A,A,A)");
  fileio::writef(REZ, OMEGA, {" OMEGA = ", tidyG(m.OMEGA), "  (rad/sec)"});
  // PHI is written only when KOD is 1.
  if (m.KOD == 1) {
    static const Format PHI("(A,A,A)");
    fileio::writef(REZ, PHI, {" PHI =", tidyG(m.PHI), tr("  (radians)", "  (radiani)")});
  }
  const std::string unit = parens(m.UNITS(3).trim());
  static const Format HEAD_EN("(/,/,' NODE',T9,'AMPLITUDES in X, Y, Z Directions',TR2,A)");
  static const Format HEAD_RO("(/,/,' NOD',T8,'AMPLITUDINI in directiile X, Y, Z',TR2,A)");
  fileio::writef(REZ, m.LANGRO ? HEAD_RO : HEAD_EN, {unit});

  const auto ngl = static_cast<std::size_t>(m.NGL);
  // The node column is at least 5 wide (4 when LANGRO is set), or wider for a large NN.
  const int w = std::max(INTWIDTH(m.NN), m.LANGRO ? 4 : 5);
  std::vector<float> p(ngl), amp(ngl);
  static const Format ROW("(I<1>,TR3,<2>(A,TR3))");
  for (int n = 1; n <= m.NN; ++n) {
    // As in LOADTAB, the second array of readLoad supplies the listed amplitudes, and nodes whose
    // amplitudes are all zero are skipped.
    model::readLoad(n, p.data(), amp.data());
    if (!loaded(amp)) continue;
    const auto v = tidiedAll(amp.data(), m.NGL);
    fileio::writef(REZ, ROW, numbered(n, v), {w, m.NGL});
  }
}

}  // namespace reports
