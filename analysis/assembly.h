// What the assemblies of a loading case keep: the time loop makes one
// Assembly for the case and passes it to every routine that assembles a
// matrix, forms a right-hand side over the band or brings the element states
// up. Each part is computed and freed by the time loop or by the routine
// that uses it, and holds only while what it was computed from stands; a
// part not computed is not used: the routines then evaluate what they need
// one by one, with the same bits. A fresh Assembly holds nothing.
//
// One caller at a time; the entries of an assembly are asked for on one
// thread.
#pragma once
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "analysis/damping.h"
#include "analysis/entries.h"
#include "analysis/pattern.h"
#include "model/model.h"
#include "model/workfiles.h"

namespace analysis {

// The segment and the reference point the law of an element starts from.
struct LawStart {
  int ISEG;
  model::REAL SIGREF;
  model::REAL LAMREF;
};

class Assembly {
 public:
  // The pattern: the places of every row within the band where an entry can
  // be other than an exact zero, with their joining elements. Holds while
  // the incidence lists and the equation numbering stand: the time loop
  // computes it at the start of a loading case.
  void computePattern();
  void freePattern();  // frees the places of nonzero mass too
  const BandPattern* pattern() const { return pattern_ ? &*pattern_ : nullptr; }

  // The places of nonzero mass: the places of the pattern, row by row, in the
  // row's direction, whose mass entry is not zero (of either sign). Computed
  // from the pattern; holds while it does and the mass model and the masses
  // stand: the time loop computes it once the step-0 accelerations are found.
  void computeMassPlaces();
  void freeMassPlaces() { massPlaces_.reset(); }
  const RowPlaces* massPlaces() const { return massPlaces_ ? &*massPlaces_ : nullptr; }

  // The law starts of step IDT: those of every element at the end of step
  // IDT-1, taken from STATES as the time loop has just read them back from
  // "el.unf", so that the element states of step IDT need not read them
  // again. Computed at the start of the step; they hold while IDT does, and
  // lawStart gives none at another step.
  void computeLawStarts();
  void freeLawStarts() { startsStep_ = -1; }
  const LawStart* lawStart(int e) const;

  // The element terms of the entries (TermSets, entries.h). Computed at the
  // start of one assembly, for the sets it reads; they hold while the states
  // STATES and STATES0, the geometry and the mass model stand, so the
  // assembly frees them before it returns, and no state changes in between.
  void computeTerms(unsigned sets) { makeTerms(model::M(), sets, terms_); }
  void freeTerms() { terms_.made = 0; }

  // The terms, for entry functions that take them once (the sets computed
  // in `made`).
  const EntryTerms* terms() const { return &terms_; }

  // The entries at a place, from the terms computed, the others evaluated.
  model::REAL mass(const EntryPlace& q) const { return massAt(model::M(), q, &terms_); }
  model::REAL stiff(const EntryPlace& q) const { return stiffAt(model::M(), q, &terms_); }
  model::REAL stiff0(const EntryPlace& q) const { return stiff0At(model::M(), q, &terms_); }
  model::REAL rayl(const EntryPlace& q) const { return raylAt(model::M(), q, &terms_); }

  // The place of the entry (I, J), its joining element from the pattern
  // within the band when it is computed, else by the incidence scan.
  EntryPlace place(int I, int J) const;

  // The pattern when the walks of an assembly may leave out the places beyond
  // it, else nullptr. They may when `entry`(zeroRow, zeroCol), the value of
  // every place beyond the pattern (the entry functions give one value
  // there, from the coefficients), is +0, which leaves a stored +0 and a sum
  // begun at +0 as they are, and `finite` says that every factor those
  // entries would multiply is finite (a zero times an infinite one is not a
  // number).
  template <class Entry>
  const BandPattern* leaveOutBeyond(const Entry& entry, bool finite = true) const {
    const BandPattern* p = pattern();
    if (p == nullptr || !finite) return nullptr;
    if (p->zeroRow == 0) return p;
    const model::REAL z = entry(p->zeroRow, p->zeroCol);
    return (z == 0.0f && !std::signbit(z)) ? p : nullptr;
  }

  // The walk of the places of row I: f(J, place) for the places of `places`
  // with their joining elements, or without it for every column J of the
  // band, |J - I| < MB; the columns ascending.
  template <class F>
  void forRow(int I, const RowPlaces* places, F f) const {
    const model::Model& m = model::M();
    if (places != nullptr) {
      for (const int* j = places->begin(I); j != places->end(I); ++j) f(*j, entryPlace(m, I, *j, places->joinAt(j)));
      return;
    }
    for (int J = std::max(1, I - m.MB + 1); J <= std::min(m.NEQ, I + m.MB - 1); ++J) f(J, place(I, J));
  }

 private:
  std::optional<BandPattern> pattern_;
  std::optional<RowPlaces> massPlaces_;
  std::vector<LawStart> starts_;
  int startsStep_ = -1;  // the step whose end the starts hold
  EntryTerms terms_;
};

// Whether every value of direction 1..NGL at `offset` in the record of a
// free node is finite: the factors of a walk over the band.
bool finiteFree(const model::NodeStep& step, int offset);

}  // namespace analysis
