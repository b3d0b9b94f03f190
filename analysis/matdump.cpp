// Matrix dumps at the start of a loading case. Only the upper band is held:
// every entry beyond it is 0.
#include "analysis/matdump.h"

#include "analysis/assembly.h"
#include "model/model.h"
#include "reports/matdump.h"

namespace analysis {

void MATDUMP(Assembly& a) {
  const auto& m = model::M();
  model::Mat2<float> stiff(m.MB, m.NEQ, 0.0f), mass(m.MB, m.NEQ, 0.0f);
  a.computeTerms(MASS_TERMS | STIFF_TERMS);  // the states stand while the dumps are formed
  // The places beyond the pattern keep the +0 of the arrays when both
  // entries are +0 there.
  const auto massEntry = [&](int r, int c) { return a.mass(a.place(r, c)); };
  const auto stiffEntry = [&](int r, int c) { return a.stiff(a.place(r, c)); };
  const RowPlaces* rows = a.leaveOutBeyond(massEntry) != nullptr ? a.leaveOutBeyond(stiffEntry) : nullptr;
  for (int i = 1; i <= m.NEQ; ++i)
    a.forRow(i, rows, [&](int j, const EntryPlace& q) {
      if (j < i) return;  // the upper triangle
      mass(j - i + 1, i) = a.mass(q);
      stiff(j - i + 1, i) = a.stiff(q);
    });
  a.freeTerms();
  reports::MATPRINT(stiff, "rig ");
  reports::MATPRINT(mass, "mass");
}

}  // namespace analysis
