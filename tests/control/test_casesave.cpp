// The model summary, the per-case save of the work files, the elastic-support
// export and the execution-time arithmetic of the end of the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "control/casesave.h"
#include "control/driver.h"
#include "fileio/fileio.h"
#include "model/model.h"
#include "model/workfiles.h"
#include "tests/fileio/workdir.h"

namespace {

namespace fs = std::filesystem;
using model::M;

// Drops every carriage return, so output written with CRLF line ends compares equal to the
// fixtures' plain line ends.
std::string unCR(std::string s) {
  std::erase(s, '\r');
  return s;
}

// Reads the fixture in binary so its bytes come back unchanged; a fixture that cannot be opened
// reads as an empty string, so the comparison fails instead of throwing.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VELKOR_TEST_DATA) + "/casesave/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A plane model of nine nodes: node 4 restrained in x and y, node 9 on an
// elastic support (0, 2.5).
void smallModel() {
  // Starts from a reset model so that no field set by an earlier test reaches this one; the counts
  // are set before allocNodes and allocRestr, and RESTR and NODES are filled only after them.
  model::resetModel();
  auto& m = M();
  m.NN = 9, m.NEL = 2, m.NGL = 2, m.kodTopo = 0, m.MAX = 4, m.NCASES = 1, m.MB = 6;
  m.NRN = 1, m.NELAST = 1;
  model::allocNodes();
  model::allocRestr();
  m.RESTR(4, 1) = 1, m.RESTR(4, 2) = 1;
  m.NODES(9).ELSUP = true;
  m.NODES(9).KEL(2) = 2.5f;
  // DT, TT, G, TTK and EPS are exact binary fractions, so their printed forms in the summary do
  // not hang on rounding.
  m.KOD = 0, m.DT = 0.25f, m.TT = 2.0f, m.IMASS = 0, m.G = 9.75f, m.IPRINT = 2, m.TTK = 1.5f;
  m.LNIT = 10, m.EPS = 0.125f;
  m.TP = 1.0f;
  m.AG1(1) = -3.0f;
  m.Y0(1, 1) = 1000.0f, m.SIGMA(1, 1) = 500.0f, m.STRAIN(1, 1) = 0.5f;
  m.RO(1) = 7850.0f, m.LASTEL(1) = 2;
  m.DATFILE = "/data/truss.dat", m.INCFILE = "/data/truss.inc", m.REZFILE = "/data/truss.rez";
  m.UNITS(1) = "m", m.UNITS(2) = "m2", m.UNITS(3) = "kN";
  m.LANGNAME = "English";
}

class CaseSave : public WorkDir {
 protected:
  void SetUp() override {
    WorkDir::SetUp();
    smallModel();
    // Unit 2 is the Output File for every test; outputFile closes it first so that its buffered
    // text is in out.rez before it is read.
    fileio::open(2, "out.rez", fileio::Status::UNKNOWN, fileio::Access::SEQUENTIAL, fileio::Form::FORMATTED);
  }
  std::string outputFile() {
    fileio::close(2);
    return unCR(slurp("out.rez"));
  }
  // The work files of a case, each holding its own name.
  static void makeWorkFiles() {
    // Each file holds its own name, so a copy's contents show which file it came from.
    for (const char* f : {"comvek.dat", "cm.unf", "el.unf", "elem0.unf", "nei.unf", "p.unf", "u01.unf", "u2.unf",
                          "x.unf", "u3.unf"})
      spit(f, f);
  }
  std::string here() const { return fs::current_path().string(); }
};

TEST_F(CaseSave, SummaryHoldsTheThirteenGroups) {
  // As SummaryOpenFailuresEndTheRun shows, a first argument of 0 opens comvek.dat as new and 1 as
  // old; unit 10 must be closed again afterwards.
  control::WRCOMVEK(0, 10);
  EXPECT_EQ(unCR(slurp("comvek.dat")), fixture("comvek.txt"));
  EXPECT_FALSE(fileio::connected(10));
}

TEST_F(CaseSave, SummaryIsRewrittenAsAnExistingFile) {
  // The old file is longer than the summary and has CRLF ends, so a match shows it was truncated
  // rather than written over in place.
  spit("comvek.dat", std::string(5000, 'x') + "\r\n");
  control::WRCOMVEK(1, 1);
  EXPECT_EQ(unCR(slurp("comvek.dat")), fixture("comvek.txt"));
}

TEST_F(CaseSave, SummaryOpenFailuresEndTheRun) {
  EXPECT_THROW(control::WRCOMVEK(1, 10), fileio::ProgramEnd);  // "old" on a missing file
  spit("comvek.dat", "");
  EXPECT_THROW(control::WRCOMVEK(0, 10), fileio::ProgramEnd);  // "new" on an existing one
}

TEST_F(CaseSave, SavesIntoTheCaseFolderAndSaysWhere) {
  makeWorkFiles();
  // The working directory already ends in "/" and the message adds one more, so the expected line
  // holds "//Case3".
  const std::string workdir = here() + "/";
  control::SAVECASE(fileio::Path(workdir), 3);
  const std::string line = " Case3: Work Files saved in: " + workdir + "/Case3";
  ASSERT_EQ(console.size(), 1u);
  EXPECT_EQ(console[0], line);
  EXPECT_EQ(outputFile(), line + "\n");
  for (const char* f : {"comvek.dat", "cm.unf", "el.unf", "elem0.unf", "nei.unf", "p.unf", "u01.unf", "u2.unf",
                        "x.unf"})
    EXPECT_EQ(slurp(std::string("Case3/") + f), f);
  // With METHOD left at its reset value, u3.unf is not among the copies; the next test sets METHOD
  // to 1 and finds it copied.
  EXPECT_FALSE(fs::exists("Case3/u3.unf"));  // NEWMARK
}

TEST_F(CaseSave, ReusesAFolderAndCopiesTheRatesWithXkv) {
  makeWorkFiles();
  fs::create_directory("Case12");
  spit("Case12/x.unf", "old");
  M().METHOD = 1;
  M().LANGRO = true;
  control::SAVECASE(fileio::Path(here() + "/"), 12);
  EXPECT_EQ(slurp("Case12/x.unf"), "x.unf");
  EXPECT_EQ(slurp("Case12/u3.unf"), "u3.unf");
  ASSERT_EQ(console.size(), 1u);
  // LANGRO switches the message to its other language, with the same doubled slash.
  EXPECT_EQ(console[0], " Case12: Fisierele de lucru salvate in: " + here() + "//Case12");
}

TEST_F(CaseSave, WorkFileBuffersAreFlushedBeforeTheCopy) {
  makeWorkFiles();
  // u2.unf is removed so that openU2 can open it as new; its two floats make 8 bytes, which reach
  // the copy only when the buffer is flushed before copying.
  fs::remove("u2.unf");
  model::openU2(fileio::Status::NEW);
  const float a[] = {1.0f, 2.0f};
  model::writeAcc(0, 1, a);
  control::SAVECASE(fileio::Path(here() + "/"), 1);
  EXPECT_EQ(fs::file_size("Case1/u2.unf"), 8u);
}

TEST_F(CaseSave, AFailedCopyIsNotReported) {
  makeWorkFiles();
  // Without p.unf its copy fails, and the run neither prints nor writes anything about it.
  fs::remove("p.unf");
  control::SAVECASE(fileio::Path(here() + "/"), 2);
  EXPECT_TRUE(console.empty());
  EXPECT_EQ(outputFile(), "");
  EXPECT_EQ(slurp("Case2/u2.unf"), "u2.unf");  // the copies after the failed one are made
}

// The folder name filled up to seven characters, in the run's language.
class FolderNotCreated : public CaseSave, public ::testing::WithParamInterface<std::tuple<int, bool, const char*>> {};

TEST_P(FolderNotCreated, SaysSoAndCopiesNothing) {
  // Each case gives the case number, the language flag and the expected line.
  const auto [icase, ro, line] = GetParam();
  M().LANGRO = ro;
  makeWorkFiles();
  control::SAVECASE(fileio::Path(here() + "/missing/"), icase);
  ASSERT_EQ(console.size(), 1u);
  EXPECT_EQ(console[0], line);
  EXPECT_EQ(outputFile(), std::string(line) + "\n");
}

// "Case3" is padded to seven characters as "Case3  " and "Case12" as "Case12 ", while "Case100"
// fills all seven with no padding.
INSTANTIATE_TEST_SUITE_P(Cases, FolderNotCreated,
                         ::testing::Values(std::make_tuple(3, false, " Case3  : Not Able to Create Save Directory"),
                                           std::make_tuple(12, false, " Case12 : Not Able to Create Save Directory"),
                                           std::make_tuple(100, true, " Case100: Nu pot crea Directoriul de salvare")),
                         [](const auto& info) { return "Case" + std::to_string(std::get<0>(info.param)); });

TEST_F(CaseSave, ElasticSupportsExport) {
  M().NODES(2).ELSUP = true;
  M().NODES(2).KEL(1) = 1.0f;
  control::WRELASTIC(11);
  // Marking node 2 as a second support makes WRELASTIC count NELAST again as 2.
  EXPECT_EQ(M().NELAST, 2);
  EXPECT_EQ(unCR(slurp("elastic.dat")),
            "           2   1.000000      0.0000000E+00\n"
            "           9  0.0000000E+00   2.500000    \n"
            " END\n");
  M().NODES(2).ELSUP = M().NODES(9).ELSUP = false;
  control::WRELASTIC(11);
  // With no supports left NELAST drops to 0 and the file holds only " None".
  EXPECT_EQ(M().NELAST, 0);
  EXPECT_EQ(unCR(slurp("elastic.dat")), " None\n");
}

TEST(ElapsedSeconds, SinceTheStartAcrossMidnight) {
  // start is 86390 s; the reading 00:00:10.00 is 10 s, which is below start, so a day is added:
  // 86400 - 86390 + 10 = 20.
  const float start = 23 * 3600.0f + 59 * 60.0f + 50.0f;  // 23:59:50.00
  EXPECT_FLOAT_EQ(control::elapsedSeconds(start, 0, 0, 10, 0), 20.0f);
  // 1:00:02.25 is 3602.25 s; 3602.25 - 3600.5 = 1.75.
  EXPECT_FLOAT_EQ(control::elapsedSeconds(3600.5f, 1, 0, 2, 25), 1.75f);
  EXPECT_FLOAT_EQ(control::elapsedSeconds(start, 23, 59, 50, 0), 0.0f);
  // The same reading of the clock: the single-precision sum comes out just
  // below zero, which is no midnight.
  const float same = static_cast<float>(3600 * 16 + 60 * 42 + 30) + 32.0f / 100.0f;
  // The result must be exactly 0, not a day's worth of seconds from treating the small negative
  // sum as a passed midnight.
  EXPECT_EQ(control::elapsedSeconds(same, 16, 42, 30, 32), 0.0f);
}

}  // namespace
