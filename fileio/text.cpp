// Text rules of fixed-length, blank-padded values.
#include "fileio/text.h"

#include <utility>

namespace fileio {

int lenTrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return static_cast<int>(n);
}

std::string_view trimView(std::string_view s) { return s.substr(0, static_cast<std::size_t>(lenTrim(s))); }

// Moves the leading blanks to the end so the length stays the same: "  ab" becomes "ab  "; an
// all-blank or empty text comes back unchanged.
std::string adjustLeft(std::string_view s) {
  std::size_t lead = s.find_first_not_of(' ');
  if (lead == std::string_view::npos) return std::string(s);
  std::string out(s.substr(lead));
  out.append(lead, ' ');
  return out;
}

bool textEqual(std::string_view a, std::string_view b) {
  // The longer text goes first, so the shorter one counts as padded with blanks: "ab" equals "ab
  // " but not "ab c".
  if (a.size() < b.size()) std::swap(a, b);
  if (a.substr(0, b.size()) != b) return false;
  return a.find_first_not_of(' ', b.size()) == std::string_view::npos;
}

int indexBack(std::string_view s, std::string_view what) {
  std::size_t p = s.rfind(what);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

}  // namespace fileio
