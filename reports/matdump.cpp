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
  // Past the line that holds a row's last band place every value is 0: those
  // lines are written as the text the format gives a line of c zeros, or of
  // fewer at the end of the row.
  const std::vector<float> zeros(static_cast<std::size_t>(c), 0.0f);
  std::vector<std::string> zeroLine(static_cast<std::size_t>(c) + 1);
  for (int k = 1; k <= c; ++k)
    zeroLine[static_cast<std::size_t>(k)] =
        fileio::formatRecords(R, {std::span<const float>(zeros.data(), static_cast<std::size_t>(k))}, {c}).lines[1];
  std::vector<float> row(static_cast<std::size_t>(std::max(NEQ, 0)));
  for (int i = 1; i <= NEQ; ++i) {
    const int n = NEQ - i + 1, b = std::min(MB, n);
    const int k = std::min(n, (b + c - 1) / c * c);  // the values through the line of the last band place
    std::fill(row.begin(), row.begin() + k, 0.0f);
    for (int p = 1; p <= b; ++p) row[static_cast<std::size_t>(p - 1)] = UB(p, i);
    const fileio::Records out =
        fileio::formatRecords(R, {std::span<const float>(row.data(), static_cast<std::size_t>(k))}, {c});
    for (const std::string& line : out.lines) fileio::writeRepeated(10, line);
    fileio::writeRepeated(10, zeroLine[static_cast<std::size_t>(c)], static_cast<std::size_t>((n - k) / c));
    if ((n - k) % c != 0) fileio::writeRepeated(10, zeroLine[static_cast<std::size_t>((n - k) % c)]);
  }
  fileio::close(10);
}

}  // namespace reports
