// Matrix dumps.
#include "reports/matdump.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "reports/helpers.h"

namespace reports {

using model::M;

namespace {

bool firstIs(std::string_view s, std::string_view letters) {
  return !s.empty() && letters.find(s[0]) != std::string_view::npos;
}

// Unit text of the matrix, 20 characters: force/length, or force*s^2/length
// for the mass, which is "kg" in newtons and metres.
std::string unitText(bool stiff) {
  const auto& m = M();
  const std::string force = m.UNITS(3).trim(), length = m.UNITS(1).trim();
  fileio::FText<20> t;
  if (stiff)
    t = force + "/" + length;
  else if (firstIs(force, "Nn") && firstIs(length, "mM"))
    t = "kg";
  else
    t = force + "*s^2/" + length;
  return t.trim();
}

}  // namespace

void MATPRINT(const model::Mat2<float>& UB, std::string_view NAME) {
  const auto& m = M();
  const bool stiff = firstIs(NAME, "SsRr");
  const bool ro = firstIs(m.LANGNAME.view(), "Rr");
  const std::string file = stiff ? "Stiff.dat" : "Mass.dat";
  const char* title =
      stiff
          ? (ro ? " Matricea de rigiditate (Triunghiul superior) (" : " Stiffness Matrix (Upper Triangle) (")
          : (ro ? " Matricea de masa (Triunghiul superior) (" : " Mass Matrix (Upper Triangle) (");
  const char* band = ro ? " Semi-latime de banda: " : " Half-Bandwidth: ";
  fileio::open(10, file, fileio::Status::UNKNOWN, fileio::Access::SEQUENTIAL, fileio::Form::FORMATTED);
  const int NEQ = m.NEQ, MB = m.MB;
  const int c = std::min(NEQ, 6);
  static const fileio::Format T("(A,I<1>)");
  fileio::writef(10, T, {std::string(title) + unitText(stiff) + ");" + band, MB}, {INTWIDTH(MB)});
  static const fileio::Format R("(/,<1>(1P,G17.7))");
  std::vector<float> row(static_cast<std::size_t>(std::max(NEQ, 0)));
  for (int i = 1; i <= NEQ; ++i) {
    const int n = NEQ - i + 1;
    std::fill(row.begin(), row.begin() + n, 0.0f);
    for (int k = 1; k <= std::min(MB, n); ++k) row[static_cast<std::size_t>(k - 1)] = UB(k, i);
    fileio::writef(10, R, {std::span<const float>(row.data(), static_cast<std::size_t>(n))}, {c});
  }
  fileio::close(10);
}

}  // namespace reports
