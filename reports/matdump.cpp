// Matrix dumps.
#include "reports/matdump.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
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

// The line that record R, "(/,<c>(1P,G17.7))", gives `len` values on after
// its empty first line.
std::string valueLine(const fileio::Format& R, const float* v, int len, int c) {
  return fileio::formatRecords(R, {std::span<const float>(v, static_cast<std::size_t>(len))}, {c}).lines[1];
}

bool positiveZeros(const float* v, int len) {
  return std::all_of(v, v + len, [](float x) { return std::bit_cast<std::uint32_t>(x) == 0u; });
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
  // The record of a row is an empty line and then lines of c values, each
  // line the group of the format applied to its own values. A line of zeros
  // (+0, as most of the band holds) is written as the text the format gives
  // c zeros, or fewer at the end of the row; past the line of a row's last
  // band place every line is one.
  const std::vector<float> zeros(static_cast<std::size_t>(c), 0.0f);
  std::vector<std::string> zeroLine(static_cast<std::size_t>(c) + 1);
  for (int k = 1; k <= c; ++k) zeroLine[static_cast<std::size_t>(k)] = valueLine(R, zeros.data(), k, c);
  std::vector<float> row(static_cast<std::size_t>(std::max(NEQ, 0)));
  for (int i = 1; i <= NEQ; ++i) {
    const int n = NEQ - i + 1, b = std::min(MB, n);
    const int k = std::min(n, (b + c - 1) / c * c);  // the values through the line of the last band place
    std::fill(row.begin(), row.begin() + k, 0.0f);
    for (int p = 1; p <= b; ++p) row[static_cast<std::size_t>(p - 1)] = UB(p, i);
    fileio::writeRepeated(10, "");
    for (int at = 0; at < k; at += c) {
      const float* v = row.data() + at;
      const int len = std::min(c, k - at);
      if (positiveZeros(v, len))
        fileio::writeRepeated(10, zeroLine[static_cast<std::size_t>(len)]);
      else
        fileio::writeRepeated(10, valueLine(R, v, len, c));
    }
    fileio::writeRepeated(10, zeroLine[static_cast<std::size_t>(c)], static_cast<std::size_t>((n - k) / c));
    if ((n - k) % c != 0) fileio::writeRepeated(10, zeroLine[static_cast<std::size_t>((n - k) % c)]);
  }
  fileio::close(10);
}

}  // namespace reports
