#include "analysis/pattern.h"

#include <algorithm>

#include "analysis/entries.h"
#include "analysis/entrytools.h"
#include "model/model.h"

namespace analysis {

namespace {

// The equations of every node, by node.
std::vector<std::vector<int>> nodeEquations(const model::Model& m) {
  std::vector<std::vector<int>> eqs(static_cast<std::size_t>(std::max(m.NN, 0)) + 1);
  for (int q = 1; q <= m.NEQ; ++q) eqs[static_cast<std::size_t>(m.EQMAP(q, 1))].push_back(q);
  return eqs;
}

// The neighbour equations of equation I within the band, ascending.
void neighbours(const model::Model& m, const std::vector<std::vector<int>>& eqs, int I, std::vector<int>& out) {
  out.clear();
  const int n = m.EQMAP(I, 1);
  const auto add = [&](int node) {
    for (int J : eqs[static_cast<std::size_t>(node)])
      if (J > I - m.MB && J < I + m.MB) out.push_back(J);
  };
  add(n);
  const auto& nd = m.NODES(n);
  for (int s = 1; s <= m.MAX; ++s) {
    const int e = nd.INCID(s);
    if (e == 0) continue;
    const auto& el = m.ELEMS(e);
    if (el.IN != n) add(el.IN);
    if (el.FN != n) add(el.FN);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// The joining elements of the places of equation I's list, both ways, and
// the term places of their entries.
void joins(const model::Model& m, int I, const int* J, const int* end, BandPattern& p) {
  const int nI = m.EQMAP(I, 1), dI = m.EQMAP(I, 2);
  for (; J != end; ++J) {
    const int nJ = m.EQMAP(*J, 1), dJ = m.EQMAP(*J, 2);
    p.joins.push_back(nI == nJ ? 0 : joinElem(m, nI, nJ));
    p.colJoin.push_back(nI == nJ ? 0 : joinElem(m, nJ, nI));
    p.rowTerms.push_back(termPlace(m, {nI, dI, nJ, dJ, p.joins.back()}));
    p.colTerms.push_back(termPlace(m, {nJ, dJ, nI, dI, p.colJoin.back()}));
  }
}

}  // namespace

BandPattern makePattern(const model::Model& m) {
  const auto eqs = nodeEquations(m);
  // Both ways, so that a pair stands whichever node's list names the element.
  std::vector<std::vector<int>> lists(static_cast<std::size_t>(std::max(m.NEQ, 0)) + 1);
  std::vector<int> nb;
  for (int I = 1; I <= m.NEQ; ++I) {
    neighbours(m, eqs, I, nb);
    for (int J : nb) {
      lists[static_cast<std::size_t>(I)].push_back(J);
      lists[static_cast<std::size_t>(J)].push_back(I);
    }
  }
  BandPattern p;
  p.first.push_back(0);
  for (int I = 1; I <= m.NEQ; ++I) {
    auto& l = lists[static_cast<std::size_t>(I)];
    std::sort(l.begin(), l.end());
    l.erase(std::unique(l.begin(), l.end()), l.end());
    p.eqs.insert(p.eqs.end(), l.begin(), l.end());
    p.first.push_back(static_cast<int>(p.eqs.size()));
    joins(m, I, l.data(), l.data() + l.size(), p);
    if (p.zeroRow != 0) continue;
    int c = I;  // the first place of row I's upper band that is no neighbour
    for (int J : l)
      if (J == c) ++c;
    if (c <= std::min(m.NEQ, I + m.MB - 1)) p.zeroRow = I, p.zeroCol = c;
  }
  return p;
}

int BandPattern::join(int I, int J) const {
  const int* j = std::lower_bound(begin(I), end(I), J);
  return j != end(I) && *j == J ? joinAt(j) : 0;
}

}  // namespace analysis
