// The band places that can hold an entry other than an exact zero: equations
// I and J are neighbours when their nodes are one node or the two ends of an
// element in the node's incidence list. Every entry function (mass,
// stiffness, damping and their derivatives) is 0 at the other places. The
// pattern is made once per loading case, with the joining element of every
// place; the entries themselves are evaluated at every assembly.
#pragma once
#include <vector>

#include "model/model.h"

namespace analysis {

// Some places of every row, ascending, each with the joining element of the
// node of the row towards the node of the column (0 for one node or when no
// element joins them): row I holds eqs[first[I-1]] .. eqs[first[I]-1].
struct RowPlaces {
  std::vector<int> first, eqs, joins;
  const int* begin(int I) const { return eqs.data() + first[static_cast<std::size_t>(I - 1)]; }
  const int* end(int I) const { return eqs.data() + first[static_cast<std::size_t>(I)]; }
  // The joining element of the place j of a row.
  int joinAt(const int* j) const { return joins[static_cast<std::size_t>(j - eqs.data())]; }
};

// The neighbours of every equation (itself included) within the half
// bandwidth; `joins` are taken by the entries (I, J) of the rows.
struct BandPattern : RowPlaces {
  // For the place k, (I, J) with J = eqs[k]: the joining element of the node
  // of J towards the node of I, taken by the entry (J, I).
  std::vector<int> colJoin;
  // The term places (termPlace) of the entries (I, J) and (J, I) of the
  // place k, by joins[k] and by colJoin[k].
  std::vector<int> rowTerms, colTerms;
  // A band place that is no neighbour pair (row, col), row <= col; row 0
  // when every band place is one.
  int zeroRow = 0, zeroCol = 0;
  // Joining element of the entry (I, J) of the band (|I-J| < MB): 0 when J
  // is no neighbour of I.
  int join(int I, int J) const;
};

// The pattern of the model's equations.
BandPattern makePattern(const model::Model& m);

// The joining elements of the entries (r, c) of one column c after the
// other, the rows of each column ascending, as the band factorisation takes
// them: each look-up goes on from the one before (other orders are found
// too, by a new search of the column).
class ColumnJoins {
 public:
  explicit ColumnJoins(const BandPattern& p) : first_(p.first.data()), eqs_(p.eqs.data()), join_(p.colJoin.data()) {}
  int operator()(int r, int c) {
    if (c != col_ || k_ == end_ || eqs_[k_] > r) {
      col_ = c;
      k_ = first_[c - 1];
      end_ = first_[c];
    }
    while (k_ < end_ && eqs_[k_] < r) ++k_;
    return k_ < end_ && eqs_[k_] == r ? join_[k_] : 0;
  }

 private:
  const int* first_;
  const int* eqs_;
  const int* join_;
  int col_ = 0, k_ = 0, end_ = 0;
};

}  // namespace analysis
