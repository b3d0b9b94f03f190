// Matrix dumps: title line, unit texts, both languages, six values a line.
#include <gtest/gtest.h>

#include <string>

#include "model/model.h"
#include "reports/matdump.h"
#include "tests/fileio/workdir.h"

namespace {

using model::M;

class MatDump : public WorkDir {
 protected:
  void SetUp() override {
    WorkDir::SetUp();
    model::resetModel();
  }
  void TearDown() override {
    model::resetModel();
    WorkDir::TearDown();
  }
  static std::string unCR(std::string s) {
    std::erase(s, '\r');
    return s;
  }
};

// NEQ = 14, MB = 4: each row is an empty line and then lines of 6, 6 and 2
// values (row 1), of which only the first 4 can be nonzero.
TEST_F(MatDump, RowsWrapAtSixValues) {
  auto& m = M();
  m.NEQ = 14, m.MB = 4, m.UNITS(1) = "m", m.UNITS(3) = "kN", m.LANGNAME = "English";
  model::Mat2<float> ub(4, 14, 0.0f);
  for (int i = 1; i <= 14; ++i) ub(1, i) = 2.5E+08f, ub(4, i) = -3.0f;
  reports::MATPRINT(ub, "rig ");
  const std::string z = "     0.000000    ", d = "    2.5000000E+08", o = "    -3.000000    ";
  std::string want = " Stiffness Matrix (Upper Triangle) (kN/m); Half-Bandwidth: 4\n";
  want += "\n" + d + z + z + o + z + z + "\n" + z + z + z + z + z + z + "\n" + z + z + "\n";
  const std::string text = unCR(slurp("Stiff.dat"));
  EXPECT_EQ(text.substr(0, want.size()), want);
  const std::string tail = "\n\n" + d + z + "\n\n" + d + "\n";  // rows 13 and 14: two values, one
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(MatDump, TitlesAndUnits) {
  const struct {
    const char *lang, *force, *length, *name, *file, *title;
  } cases[] = {
      {"English", "N", "mm", "mass", "Mass.dat", " Mass Matrix (Upper Triangle) (kg); Half-Bandwidth: 1"},
      {"English", "kN", "m", "masa", "Mass.dat",
       " Mass Matrix (Upper Triangle) (kN*s^2/m); Half-Bandwidth: 1"},
      {"romanian", "kN", "cm", "Rig", "Stiff.dat",
       " Matricea de rigiditate (Triunghiul superior) (kN/cm); Semi-latime de banda: 1"},
      {"Romanian", "n", "M", "m", "Mass.dat",
       " Matricea de masa (Triunghiul superior) (kg); Semi-latime de banda: 1"},
  };
  for (const auto& c : cases) {
    auto& m = M();
    m.NEQ = 0, m.MB = 1, m.LANGNAME = c.lang, m.UNITS(1) = c.length, m.UNITS(3) = c.force;
    reports::MATPRINT(model::Mat2<float>(1, 0), c.name);
    EXPECT_EQ(unCR(slurp(c.file)), std::string(c.title) + "\n") << c.name;  // NEQ = 0: the title alone
  }
}

}  // namespace
