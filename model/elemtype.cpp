// Material type of an element from the last element number of each type,
// and the types that hold at least one element.
#include <algorithm>

#include "fileio/fileio.h"
#include "model/model.h"

namespace model {

int ELEMTYPE(int e) {
  const Model& m = M();
  if (e <= m.LASTEL(1)) return 1;
  for (int t = 2; t <= 5; ++t)
    if (e <= m.LASTEL(t)) return t;
  fileio::write(fileio::CONERR, {" * Element:", e, " - Tip nedefinit"});
  fileio::stop("");
}

int LASTTYPED() {
  const Model& m = M();
  int last = m.LASTEL(1);
  for (int t = 2; t <= 5; ++t) last = std::max(last, m.LASTEL(t));
  return last;
}

Fix1<bool, 5> TYPESUSED() {
  const Model& m = M();
  Fix1<bool, 5> used;
  for (int e = 1; e <= m.NEL; ++e) used(ELEMTYPE(e)) = true;
  return used;
}

}  // namespace model
