// Does the mass model of the loading case have the masses it needs?
#include "fileio/fileio.h"
#include "input/incunits.h"
#include "input/loading.h"
#include "model/model.h"

namespace input {

using fileio::CONERR;
using fileio::Format;
using model::M;
using namespace input::inc;

namespace {

void both(const Format& f, fileio::Items items) {
  fileio::writef(REZ, f, items);
  fileio::writef(CONERR, f, items);
}

// Every material type that holds an element needs a density.
void densityTest(int& NERR) {
  const auto& m = M();
  static const Format F("(/,A,I3)");
  const char* text = tr("* ERROR: Mass Density =0 - for material type",
                        "* EROARE: Densitatea de masa = 0 - pentru tipul de material");
  const auto used = model::TYPESUSED();
  for (int t = 1; t <= 5; ++t) {
    if (!used(t) || m.RO(t) != 0.0f) continue;
    NERR = NERR + 1;
    both(F, {text, t});
  }
}

}  // namespace

void MASSCHECK(int& NERR) {
  const auto& m = M();
  NERR = 0;
  if (m.IMASS == 0) {
    // Every free node without an elastic support needs a concentrated mass.
    static const Format F("(/,A,I6)");
    const char* text = tr("* ERROR: No MASS specificated in node", "* EROARE: NU s-a specificat masa in nodul");
    for (int n = 1; n <= m.NN; ++n) {
      const auto& node = m.NODES(n);
      if (node.FIXED || node.ELSUP || node.CMASS != 0.0f) continue;
      NERR = NERR + 1;
      both(F, {text, n});
    }
  } else if (m.IMASS == 1) {
    densityTest(NERR);
  } else {
    densityTest(NERR);
    int massed = 0;
    for (int n = 1; n <= m.NN; ++n)
      if (!m.NODES(n).FIXED && m.NODES(n).CMASS != 0.0f) massed = massed + 1;
    if (massed == 0) {
      NERR = NERR + 1;
      static const Format F("(/,A)");
      both(F, {tr("* ERROR: Concentrated mass: NONE specificated", "* EROARE: Mase concentrate: NU s-au specificat.")});
    }
  }
}

}  // namespace input
