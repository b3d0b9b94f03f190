// A case of a parameterised test prints as its name, not as a dump of its
// bytes. A test file whose cases have a `name` says `using testcase::PrintTo;`
// in the namespace of its case type.
#pragma once
#include <ostream>

namespace testcase {

template <class Case>
  requires requires(std::ostream& os, const Case& c) { os << c.name; }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace testcase
