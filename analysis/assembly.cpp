/*
 * Computes and frees the parts an Assembly keeps (the pattern, the places of nonzero mass and the
 * law starts) and finds the joining element of an entry's place.
 */
#include "analysis/assembly.h"

#include "analysis/entrytools.h"

namespace analysis {

void Assembly::computePattern() { pattern_ = makePattern(M()); }

void Assembly::freePattern() {
  // The mass places are built from the pattern, so they go with it.
  massPlaces_.reset();
  pattern_.reset();
}

void Assembly::computeMassPlaces() {
  const Model& m = M();
  EntryTerms masses;
  makeTerms(m, MASS_TERMS, masses);
  RowPlaces k;
  // first[0] = 0 and one end pushed per row, so row q's places are eqs[first[q-1] .. first[q]).
  k.first.assign(1, 0);
  for (int q = 1; q <= m.NEQ; ++q) {
    const int dq = m.EQMAP(q, 2);
    forRow(q, pattern(), [&](int j, const EntryPlace& at) {
      // The test `== 0.0f` also drops -0 entries.
      if (at.dJ != dq || massAt(m, at, &masses) == 0.0f) return;
      k.eqs.push_back(j);
      k.joins.push_back(at.e);
    });
    k.first.push_back(static_cast<int>(k.eqs.size()));
  }
  massPlaces_ = std::move(k);
}

void Assembly::computeLawStarts() {
  const Model& m = M();
  starts_.resize(static_cast<std::size_t>(std::max(m.NEL, 0)));
  for (int e = 1; e <= m.NEL; ++e) {
    const STATEREC& s = m.STATES(e);
    starts_[static_cast<std::size_t>(e - 1)] = {s.ISEG, s.SIGREF, s.LAMREF};
  }
  startsStep_ = m.IDT - 1;
}

const LawStart* Assembly::lawStart(int e) const {
  const Model& m = M();
  // Null when the starts were freed or never computed (startsStep_ is -1), were made at another
  // step, or e is past them.
  if (startsStep_ < 0 || startsStep_ != m.IDT - 1 || static_cast<int>(starts_.size()) < e) return nullptr;
  return &starts_[static_cast<std::size_t>(e - 1)];
}

EntryPlace Assembly::place(int I, int J) const {
  const Model& m = M();
  EntryPlace q = entryPlace(m, I, J, 0);
  if (q.nI == q.nJ) return q;
  // Strictly inside the band: for MB = 3 and I = 5, J = 3..7 use the pattern; other columns use
  // the incidence scan.
  const bool band = J > I - m.MB && J < I + m.MB;
  q.e = pattern_ && band ? pattern_->join(I, J) : joinElem(m, q.nI, q.nJ);
  return q;
}

bool finiteFree(const model::NodeStep& step, int offset) {
  const Model& m = M();
  for (int n = 1; n <= m.NN; ++n) {
    if (m.NODES(n).FIXED) continue;
    const REAL* v = step.node(n) + offset;
    for (int d = 0; d < m.NGL; ++d)
      if (!std::isfinite(v[d])) return false;
  }
  return true;
}

}  // namespace analysis
