// Motion history of a loading case: per step, the motion of every free node
// and the stress, segment and slope index of every element, read back from
// the work files.
#include <string>

#include "fileio/fileio.h"
#include "model/model.h"
#include "model/steps.h"
#include "model/workfiles.h"
#include "reports/results.h"

namespace reports {

using fileio::Format;
using fileio::FText;
using model::M;
using model::REAL;

namespace {

using model::tr;

// A unit text kept in 40 characters, written without its trailing blanks.
std::string unit40(const std::string& s) { return FText<40>(s).trim(); }
// Unlike parens, this puts a blank before the bracket, so "m" becomes " (m)" after the heading
// word.
std::string paren(const std::string& s) { return " (" + s + ")"; }

// Slope index 1 when the element's ET equals the first Y0 value of its element type, otherwise
// ISEG + 1; ISEG 2 gives 3, and ISEG -1 gives 0.
int slopeIndex(int e, const model::STATEREC& st) {
  return st.ET == M().Y0(model::ELEMTYPE(e), 1) ? 1 : st.ISEG + 1;
}

// Writes the block of step s: a heading line, one displacement and velocity line per free node,
// one acceleration line per free node, then one line per element.
void writeStep(int s, const std::string& len, const std::string& vel, const std::string& acc,
               const std::string& stress) {
  auto& m = M();
  const int ngl = m.NGL;
  const auto n = static_cast<std::size_t>(ngl);
  const REAL t = model::stepTime(s);
  // clang-format off
  static const Format H1("(/,/,' ',TR2,A,I4,TR4,A,F7.4,' (sec)',/)");
  static const Format H2("(A,A,T60,A,A)");
  static const Format H3P("(/,A,T10,'X',T24,'Y',T52,'X',T66,'Y',/)");
  static const Format H3S("(/,A,T10,'X',T24,'Y',T38,'Z',T52,'X',T66,'Y',T80,'Z',/)");
  static const Format H4("(/,A,A)");
  static const Format H5P("(/,A,T10,'X',T24,'Y')");
  static const Format H5S("(/,A,T10,'X',T24,'Y',T38,'Z')");
  // <1> is set to NGL, so each group holds one value per direction. T48 moves the velocities to
  // the right half. The colon ends the record when only the accelerations are given.
  static const Format N1("(' ',I4,<1>G14.6,:,T48,<1>G14.6)");
  static const Format H6("(/,'ELEMENT',T11,'SIGMA',A,T33,'IND',T42,A,/)");
  static const Format E1("(' ',I5,F18.3,TR11,I2,TR7,I2)");
  // clang-format on
  const char* node = tr("NODE", "NOD");
  fileio::writef(2, H1, {tr("Step  ", "Pasul  "), s, tr("MOMENT ", "MOMENTUL "), t});
  fileio::writef(2, H2, {tr("DISPLACEMETS", "DEPLASARI"), paren(len), tr("VELOCITIES", "VITEZE"), paren(vel)});
  // NGL 2 gets the X, Y heading; any other NGL gets the X, Y, Z heading.
  fileio::writef(2, ngl == 2 ? H3P : H3S, {node});
  REAL X[3], V[3];
  for (int i = 1; i <= m.NN; ++i) {
    if (m.NODES(i).FIXED) continue;
    // Fixed nodes are skipped here and in the acceleration table, so both tables list the same
    // nodes.
    model::readMotion(s, i, X, V);
    fileio::writef(2, N1, {i, std::span<const REAL>(X, n), std::span<const REAL>(V, n)}, {ngl});
  }
  fileio::writef(2, H4, {tr("ACCELERATIONS", "ACCELERATII"), paren(acc)});
  fileio::writef(2, ngl == 2 ? H5P : H5S, {node});
  for (int i = 1; i <= m.NN; ++i) {
    if (m.NODES(i).FIXED) continue;
    model::readAcc(s, i, X);
    fileio::writef(2, N1, {i, std::span<const REAL>(X, n)}, {ngl});
  }
  fileio::writef(2, H6, {paren(stress), tr("SLOPE", "PANTA")});
  model::STATEREC st;
  for (int e = 1; e <= m.NEL; ++e) {
    // Each element is read for this step with no skip argument, unlike the extreme-value scans.
    model::readState(s, e, st);
    fileio::writef(2, E1, {e, st.SIG, st.ISEG, slopeIndex(e, st)});
  }
}

}  // namespace

// Builds the unit texts once, then writes every step from 0 through the last step.
void HISTREP() {
  auto& m = M();
  const std::string len = m.UNITS(1).trim();
  const std::string vel = unit40(len + "/sec");
  const std::string acc = unit40(len + "/sec2");
  // The stress unit is force over area: UNITS(3) over UNITS(2).
  const std::string stress = unit40(m.UNITS(3).trim() + "/" + m.UNITS(2).trim());
  // The last step always comes from TTK here, whereas EXTREMES uses TT when its status is 0.
  const int last = model::lastStep(m.TTK);
  for (int s = 0; s <= last; ++s) writeStep(s, len, vel, acc, stress);
}

}  // namespace reports
