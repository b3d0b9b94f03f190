// Equation numbering, the incidence lists of the element-form topology and
// the half bandwidth.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fileio/fileio.h"
#include "input/geometry.h"
#include "model/model.h"

namespace input {

using model::M;

namespace {

bool isNode(int n) { return n >= 1 && n <= M().NN; }

}  // namespace

void COUNTEQ() {
  auto& m = M();
  m.NEQ = 0;
  for (int n = 1; n <= m.NN; ++n) {
    bool all = true;
    for (int d = 1; d <= m.NGL; ++d) {
      if (m.RESTR(n, d) == 0) {
        all = false;
        m.NEQ = m.NEQ + 1;
      }
    }
    m.NODES(n).FIXED = all;
  }
  fileio::write(fileio::CON, {});
  fileio::write(fileio::CON, {m.LANGRO ? " NUMAR DE ECUATII: " : " NUMBER OF EQUATIONS: ", m.NEQ});
}

void EQTABLE() {
  auto& m = M();
  int q = 0;
  for (int n = 1; n <= m.NN; ++n) {
    if (m.NODES(n).FIXED) continue;
    for (int d = 1; d <= m.NGL; ++d) {
      if (m.RESTR(n, d) != 0) continue;
      q = q + 1;
      m.EQMAP(q, 1) = n;
      m.EQMAP(q, 2) = d;
    }
  }
}

void NUMBEREQ() {
  auto& m = M();
  int q = 0;
  for (int n = 1; n <= m.NN; ++n) {
    auto& ieq = m.NODES(n).IEQ;
    for (int d = 1; d <= m.NGL; ++d) {
      if (m.RESTR(n, d) != 0) {
        ieq(d) = 0;
      } else {
        q = q + 1;
        ieq(d) = q;
      }
    }
  }
}

// One pass over the elements in increasing order gives every node its
// elements in increasing order: ending ones in the odd slots, starting ones in
// the even slots; an element from a node to itself once, in an odd slot.
void INCIDENCE() {
  auto& m = M();
  std::vector<int> starts(static_cast<std::size_t>(m.NN > 0 ? m.NN : 0) + 1, 0);
  std::vector<int> ends(starts.size(), 0);
  int most = 0;
  for (int e = 1; e <= m.NEL; ++e) {
    const auto& el = m.ELEMS(e);
    if (isNode(el.IN)) most = std::max(most, ++starts[static_cast<std::size_t>(el.IN)]);
    if (isNode(el.FN)) most = std::max(most, ++ends[static_cast<std::size_t>(el.FN)]);
  }
  m.MAX = (m.NN < 1 || m.NEL < 1) ? 0 : 2 * most;
  for (int n = 1; n <= m.NN; ++n) m.NODES(n).INCID.allocate(m.MAX, 0);
  std::vector<int> odd(starts.size(), -1), even(starts.size(), 0);  // last slot used
  for (int e = 1; e <= m.NEL; ++e) {
    const auto& el = m.ELEMS(e);
    if (isNode(el.FN)) {
      int& s = odd[static_cast<std::size_t>(el.FN)];
      s += 2;
      m.NODES(el.FN).INCID(s) = e;
    }
    if (isNode(el.IN) && el.IN != el.FN) {
      int& s = even[static_cast<std::size_t>(el.IN)];
      s += 2;
      m.NODES(el.IN).INCID(s) = e;
    }
  }
}

// The same direction of the other end, plus NGL, covers the couplings of two
// nodes free in every direction; between partly restrained nodes a coupling
// can lie farther out, so the band is widened to hold every pair of free
// equations of an element's two ends.
void BANDWIDTH() {
  auto& m = M();
  int same = 0, any = 0;  // widest distance in the same direction, in any two
  for (int q = 1; q <= m.NEQ; ++q) {
    const int n = m.EQMAP(q, 1);
    const int d = m.EQMAP(q, 2);
    const auto& list = m.NODES(n).INCID;
    for (int s = 1; s <= m.MAX && s <= list.size(); ++s) {
      const int e = list(s);
      if (e < 1 || e > m.NEL) continue;
      const int other = (s % 2 == 0) ? m.ELEMS(e).FN : m.ELEMS(e).IN;
      if (!isNode(other)) continue;
      const auto& node = m.NODES(other);
      if (node.FIXED) continue;
      if (node.IEQ(d) != 0) same = std::max(same, std::abs(q - node.IEQ(d)));
      for (int k = 1; k <= m.NGL; ++k)
        if (node.IEQ(k) != 0) any = std::max(any, std::abs(q - node.IEQ(k)));
    }
  }
  m.MB = std::max(same + m.NGL, any + 1);
}

void DOFNODE(int k, int& node, int& direction) {
  const int ngl = M().NGL;
  node = (k + ngl - 1) / ngl;
  direction = ((k + ngl - 1) % ngl) + 1;
}

}  // namespace input
