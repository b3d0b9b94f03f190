// The structure echo of whole Geometry Files against Output File text written
// by hand from the layouts.
#include <gtest/gtest.h>

#include "model/workfiles.h"
#include "tests/input/geofixture.h"
#include "tests/casename.h"

namespace {

using testcase::PrintTo;

struct EchoCase {
  const char* name;
  const char* geometry;
  bool romanian;
  const char* expected;
};

class Echo : public Geo, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(Echo, MatchesTheLayouts) {
  const EchoCase& c = GetParam();
  openFixture(c.geometry, c.romanian);
  readAll();
  EXPECT_EQ(rez(), slurp(std::string(VELKOR_TEST_DATA) + "/geometry/" + c.expected));
  EXPECT_FALSE(fileio::connected(10)) << "the echo closes \"x.unf\"";
}

INSTANTIATE_TEST_SUITE_P(Models, Echo,
                         ::testing::Values(EchoCase{"PlaneElementForm", "row_elem.dat", false, "row_en.txt"},
                                           EchoCase{"PlaneIncidenceLists", "row_lists.dat", false, "row_en.txt"},
                                           EchoCase{"PlaneRomanian", "row_elem.dat", true, "row_ro.txt"},
                                           EchoCase{"SpaceElastic", "space_elastic.dat", false, "space_en.txt"},
                                           EchoCase{"SpaceRomanian", "space_elastic.dat", true, "space_ro.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty title line: the skip before the title adds nothing, so the title
// line holds one blank, as the underline does; the echo that follows is the
// same.
class EmptyTitle : public Geo, public ::testing::WithParamInterface<bool> {};

TEST_P(EmptyTitle, EchoesOneBlankOnTheTitleLine) {
  const bool ro = GetParam();
  const std::string dir = std::string(VELKOR_TEST_DATA) + "/geometry/";
  const std::string title = "ROW OF THREE NODES";
  std::string dat = slurp(dir + "row_elem.dat");
  dat.replace(dat.find(title), title.size(), "");
  open(dat, ro);
  readAll();
  std::string expected = slurp(dir + (ro ? "row_ro.txt" : "row_en.txt"));
  const std::string head = "\n   " + title + "\n   " + std::string(title.size(), '=') + "\n";
  ASSERT_EQ(expected.find(head), 0u);
  expected.replace(0, head.size(), "\n \n \n");
  EXPECT_EQ(rez(), expected);
  ASSERT_GE(console.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(console.begin(), console.begin() + 4),
            (std::vector<std::string>{"", " ", " ", ""}));
}

INSTANTIATE_TEST_SUITE_P(Languages, EmptyTitle, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Romanian" : "English"); });

// Units longer than 20 characters are cut, and a type with no curve count
// writes the curve title alone.
TEST_F(Geo, DensityUnitCutAndNoCurves) {
  auto& m = model::M();
  open("T\n");
  fileio::close(1);
  m.NN = 1;
  m.NEL = 1;
  m.NGL = 2;
  model::allocNodes();
  model::allocRestr();
  model::allocElems();
  m.UNITS(1) = "mm";
  m.UNITS(2) = "mm2";
  m.UNITS(3) = "tonf";
  m.LASTEL(1) = 1;
  model::openX(fileio::Status::NEW);
  const float x[2] = {12.5f, 0.0f};
  model::writeCoord(1, x);
  reports::ECHOSTREN(0);
  const std::string out = rez();
  EXPECT_NE(out.find("Mass Densitaty  (tonf/mm/sec2/(mm*mm2)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("1    12.5            0.\n"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 23), "\nCharacteristic Curve:\n");
}

}  // namespace
