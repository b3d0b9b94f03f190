// Matrix dumps at the start of a loading case. Only the upper band is held:
// every entry beyond it is 0.
#include "analysis/matdump.h"

#include <algorithm>

#include "analysis/entries.h"
#include "analysis/pattern.h"
#include "model/model.h"
#include "reports/matdump.h"

namespace analysis {

void MATDUMP() {
  const auto& m = model::M();
  model::Mat2<float> stiff(m.MB, m.NEQ, 0.0f), mass(m.MB, m.NEQ, 0.0f);
  const EntryTermsScope terms;  // the states stand while the dumps are formed
  const auto put = [&](int i, int j, const EntryPlace& q) {
    mass(j - i + 1, i) = massAt(m, q);
    stiff(j - i + 1, i) = stiffAt(m, q);
  };
  // Beyond the loading case's pattern both entries are +0, as the arrays.
  const BandPattern* p = pattern();
  for (int i = 1; i <= m.NEQ; ++i) {
    if (p != nullptr) {
      for (const int* j = p->begin(i); j != p->end(i); ++j)
        if (*j >= i) put(i, *j, entryPlace(m, i, *j, p->rowJoin[p->place(j)]));
      continue;
    }
    for (int j = i; j <= std::min(i + m.MB - 1, m.NEQ); ++j) put(i, j, entryPlace(m, i, j));
  }
  reports::MATPRINT(stiff, "rig ");
  reports::MATPRINT(mass, "mass");
}

}  // namespace analysis
