// Text dumps of the upper triangle of the stiffness or the mass matrix,
// "Stiff.dat" and "Mass.dat", six numbers a line under a title line.
#pragma once
#include <string_view>

#include "model/model.h"

namespace reports {

// Writes the upper triangle of one NEQ x NEQ matrix given by its upper band:
// UB(c, i) = A(i, i+c-1), c = 1..MB (places beyond NEQ ignored); entries
// farther from the diagonal are 0. NAME's first letter chooses the matrix:
// "S", "s", "R", "r" the stiffness ("Stiff.dat"), any other the mass
// ("Mass.dat"). Opens and closes unit 10.
void MATPRINT(const model::Mat2<float>& UB, std::string_view NAME);

}  // namespace reports
