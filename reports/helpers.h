// Formatting helpers shared by the reports and messages.
#pragma once
#include <string>
#include <string_view>

#include "fileio/text.h"

namespace reports {

// Columns an integer needs, computed through a single-precision logarithm.
int INTWIDTH(int n);
// Left-adjusts a formatted number and drops the trailing zeros of its
// mantissa, keeping the exponent part.
void TIDYNUM(char* s, std::size_t n);
template <std::size_t N>
void TIDYNUM(fileio::FText<N>& s) {
  TIDYNUM(s.data(), N);
}
std::string TIDYNUM(std::string s);
// A real written G14.7 into a 24-character text, tidied and trimmed: the form
// of a number inside running report text.
std::string tidyG(float v);
// The text in round brackets, as the unit columns show it: "(kN/m)".
std::string parens(std::string_view s);

}  // namespace reports
