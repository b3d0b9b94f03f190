// Whole runs of the program up to the structure echo: files and language
// from the command line or the choosers, the working directory, the Output
// File's first sections and the runs that the Geometry File ends.
#include <gtest/gtest.h>

#include <string>

#include "tests/control/runner.h"
#include "tests/casename.h"

namespace {

using testcase::PrintTo;

using testrun::Sandbox;
using testrun::unCR;

const std::string DATA = std::string(VELKOR_TEST_DATA) + "/geometry/";
const std::string NOTE = "Language not provided. \"English\" was chosen.\n\n";

std::string fixture(const std::string& name) { return testrun::slurp(DATA + name); }

// The banners at the head of the Output File, the date and time masked.
std::string banners(bool ro) {
  const std::string stars = std::string(18, ' ') + std::string(34, '*') + "\n";
  const std::string side = std::string(18, ' ') + "*" + std::string(32, ' ') + "*\n";
  return std::string("\n **  V E L K O R  **          ") + (ro ? "Data: " : "Date: ") + "DD-DD-DDDD          " +
         (ro ? "Timp: " : "Time: ") + "DD:DD:DD.DD\n\n\n\n" + stars + side + std::string(18, ' ') +
         "*      PROGRAM  V E L K O R      *\n" + side + stars + "\n      " +
         (ro ? "ANALIZA  DINAMICA  NELINIARA  A  STRUCTURILOR DIN BARE ARTICULATE SI CABLURI"
             : "NONLINEAR DYNAMIC ANALYSIS OF PIN-JOINTED BAR AND CABLE STRUCTURES ") +
         "\n\n      " + (ro ? "Program realizat si intretinut de echipa VELKOR\n      Echipa de dezvoltare VELKOR\n"
                            : "Written and maintained by the VELKOR team\n      The VELKOR development team\n") + "\n";
}

std::string maskClock(std::string s) {
  for (char& c : s)
    if (c >= '0' && c <= '9') c = 'D';
  return s;
}

// The Output File up to the end of the structure echo, with the clock masked
// in the banner (the only digits before the title).
std::string echoPart(const std::string& rez, const std::string& expectedEcho) {
  const std::string text = unCR(rez);
  const std::size_t title = text.find("\n   ROW OF THREE NODES");
  if (title == std::string::npos) return text;
  return maskClock(text.substr(0, title)) + text.substr(title, expectedEcho.size());
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    box.put("row.dat", fixture("row_elem.dat"));
    box.put("row.inc", fixture("row.inc"));
  }
  std::string console() const { return r.out; }
  Sandbox box;
  testrun::Result r;
};

// Bare names found in the start directory, language letter "R".
TEST_F(Startup, CommandLineRomanian) {
  r = box.run({"row.dat", "row.inc", "ignored", "R"});
  const std::string rez = box.output("row");
  EXPECT_EQ(echoPart(rez, fixture("row_ro.txt")), banners(true) + fixture("row_ro.txt"));
  EXPECT_NE(rez.find("\r\n"), std::string::npos) << "text lines end in CR LF";
  const std::string work = box.workDir("row") + "/";
  EXPECT_NE(console().find(" Directoriul de lucru:" + work + " (creat)\n"), std::string::npos) << console();
  EXPECT_NE(console().find("  * Fisierul de rezultate: " + box.startDir() + "/row.rez\n"), std::string::npos);
  EXPECT_NE(console().find("  NUMARUL NODURILOR =   3\n"), std::string::npos);
  EXPECT_NE(console().find(" * Modificarile fata de manualul de utilizare\n"), std::string::npos);
  EXPECT_EQ(box.read("work_dir.dat"), work + "\r\n");
  // Step 0 and whatever steps the analysis added.
  EXPECT_GE(box.workFile("row", "el.unf").size(), 72u);
  EXPECT_EQ(box.workFile("row", "el.unf").size() % 36u, 0u);
  EXPECT_EQ(box.workFile("row", "x.unf").size(), 24u);
  EXPECT_EQ(box.workFile("row", "nei.unf").size(), 48u);
  EXPECT_EQ(box.workFile("row", "elem0.unf").size(), 64u);
}

// Without a language letter: English and the note first; a second run finds
// the working directory.
TEST_F(Startup, NoLanguageLetter) {
  box.run({"row.dat", "row.inc"});
  r = box.run({"row.dat", "row.inc"});
  const std::string rez = unCR(box.output("row"));
  ASSERT_EQ(rez.substr(0, NOTE.size()), NOTE);
  EXPECT_EQ(echoPart(rez.substr(NOTE.size()), fixture("row_en.txt")), banners(false) + fixture("row_en.txt"));
  EXPECT_NE(console().find(" Working Directory:" + box.workDir("row") + "/ (exists)\n"), std::string::npos);
}

// Relative names with a folder are taken from the start directory.
TEST_F(Startup, RelativePathsWithFolder) {
  box.put("sub/g.dat", fixture("row_elem.dat"));
  box.put("sub/case.inc", fixture("row.inc"));
  r = box.run({"sub/g.dat", "sub/case.inc", "x", "e"});
  EXPECT_EQ(echoPart(box.read("sub/case.rez"), fixture("row_en.txt")), banners(false) + fixture("row_en.txt"));
  EXPECT_TRUE(box.exists(box.workDir("case") + "/el.unf"));
}

// A bare Loading File name is looked for in the Geometry File's folder, the
// one it is opened from: a file of that name in the start directory does not
// count, and the Loading File is asked for at once.
TEST_F(Startup, LoadingFileFromTheGeometryFolder) {
  box.put("sub/row.dat", fixture("row_elem.dat"));
  const std::string other = box.put("elsewhere/row.inc", fixture("row.inc"));
  r = box.run({"sub/row.dat", "row.inc"}, other + "\n");
  EXPECT_EQ(console().find("Not opened: "), std::string::npos) << console();
  EXPECT_NE(console().find("Select Loading File \".inc\""), std::string::npos);
  EXPECT_NE(console().find("  * Loading File: " + other + "\n"), std::string::npos);
  EXPECT_TRUE(box.exists("elsewhere/row.rez"));
}

// A Loading File argument naming no file: chosen on the console, and the
// language letter is then not read.
TEST_F(Startup, LoadingFileChooserSkipsTheLanguage) {
  r = box.run({"row.dat", "none.inc", "x", "R"}, box.startDir() + "/row.inc\n");
  const std::string rez = unCR(box.output("row"));
  ASSERT_EQ(rez.substr(0, NOTE.size()), NOTE);
  EXPECT_NE(rez.find("   NUMBER OF NODES = 3\n"), std::string::npos);
}

// A Geometry File that cannot be found is chosen on the console; with the
// chooser cancelled, the run ends at once, naming the file.
TEST_F(Startup, GeometryFileChooser) {
  r = box.run({"missing.dat", "row.inc"}, box.startDir() + "/row.dat\n");
  EXPECT_NE(console().find("Select Input File \".dat\""), std::string::npos);
  EXPECT_EQ(echoPart(unCR(box.output("row")).substr(NOTE.size()), fixture("row_en.txt")),
            banners(false) + fixture("row_en.txt"));

  r = box.run({"missing.dat", "row.inc"});
  EXPECT_NE(console().find(" * Geometry File not found: " + box.startDir() + "/missing.dat; none was chosen.\n"),
            std::string::npos)
      << console();
  EXPECT_NE(r.status, 0);
}

struct ChooserCase {
  const char* name;
  const char* language;  // contents of the language file; nullptr = cancelled
  bool romanian;
  bool note;
};

class Choosers : public Startup, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(Choosers, LanguageFromTheLanguageFile) {
  const ChooserCase& c = GetParam();
  std::string typed = box.startDir() + "/row.dat\n" + box.startDir() + "/row.inc\n";
  if (c.language)
    typed += box.put("lang/Language.dat", c.language) + "\n";
  else
    typed += "\n";
  r = box.run({}, typed);
  EXPECT_NE(console().find("Select \"Language.dat\" File\""), std::string::npos);
  const std::string rez = unCR(box.output("row"));
  EXPECT_EQ(rez.compare(0, NOTE.size(), NOTE) == 0, c.note);
  EXPECT_NE(rez.find(c.romanian ? "   NUMARUL NODURILOR = 3\n" : "   NUMBER OF NODES = 3\n"), std::string::npos);
  // "work_dir.dat" goes to the folder of the last file chosen.
  EXPECT_TRUE(box.exists(c.language ? "lang/work_dir.dat" : "work_dir.dat"));
}

INSTANTIATE_TEST_SUITE_P(Files, Choosers,
                         ::testing::Values(ChooserCase{"Romanian", "r\n", true, false},
                                           ChooserCase{"OtherLetter", "E\n", false, false},
                                           ChooserCase{"EmptyFile", "", false, false},
                                           ChooserCase{"Cancelled", nullptr, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A working directory that cannot be made is replaced by one typed on the
// console, used as typed.
TEST_F(Startup, TypedWorkingDirectory) {
  box.put(box.workRoot(), "not a folder");
  const std::string typed = box.root() + "/typed";
  std::filesystem::create_directories(typed);
  r = box.run({"row.dat", "row.inc"}, "\n" + typed + "\n");
  const std::string dir = box.workRoot() + "/row/";
  EXPECT_NE(console().find(" * Unable to create working directory:" + dir + "\n Input another working directory (full path):\n"
                           " * Unable to create working directory:\n Input another working directory (full path):\n"
                           " Working Directory:" + typed + " (exists)\n"),
            std::string::npos)
      << console();
  EXPECT_EQ(box.read("work_dir.dat"), typed + "\r\n");
  EXPECT_TRUE(box.exists(typed + "/el.unf"));
}

struct FailureCase {
  const char* name;
  const char* geometry;
  const char* answers;  // typed on the console
  const char* output;   // in the Output File
  const char* console;  // on the console
};

class Failures : public Startup, public ::testing::WithParamInterface<FailureCase> {};

// Each failure writes its message, closes the Output File and ends the run
// with a non-zero status before the Loading File is read.
TEST_P(Failures, EndTheRun) {
  const FailureCase& c = GetParam();
  box.put("row.dat", fixture(c.geometry));
  r = box.run({"row.dat", "row.inc", "", "E"}, std::string(c.answers));
  EXPECT_NE(r.status, 0);
  const std::string rez = unCR(box.output("row"));
  EXPECT_NE(rez.find(c.output), std::string::npos) << rez;
  EXPECT_NE(console().find(c.console), std::string::npos) << console();
  EXPECT_EQ(console().find("Loading File:"), std::string::npos);
  // The message reaches standard error too, once.
  const std::size_t first = r.err.find(c.console);
  EXPECT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(c.console, first + 1), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, Failures,
    ::testing::Values(
        FailureCase{"MobileAnsweredNo", "mobile.dat", "n\n", "\n** ERROR IN DATA: Number of Restraints\n",
                    "ERRORS in input data (Geometry File).\nCheck with Output File !\n"},
        FailureCase{"ZeroLength", "zero_length.dat", "", "ELEMENT    2 HAS ZERO LENGTH\n",
                    " * Element 2 has zero length: the analysis cannot run.\n"},
        FailureCase{"UndeclaredElement", "undeclared.dat", "", "   ROW OF THREE NODES\n",
                    "  Element:   2    Initial Node =   0    Final Node =   0\n * Stopped by \"DAT\"\n"},
        FailureCase{"RestraintBeyondLastNode", "node_range.dat", "",
                    "** ERROR: Restraints, record 2: Node 4 out of range 1 to 3.\n", " * Geometry File: STOP\n"},
        FailureCase{"MissingNode", "few_nodes.dat", "", " NUMBER OF READ NODES   2  DIFFERENT FROM \"NN\"\n",
                    " * Geometry File: STOP\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A restart index keeps the earlier work files, so "x.unf" cannot be made anew.
TEST_F(Startup, RestartFindsTheEarlierCoordinates) {
  box.run({"row.dat", "row.inc"});
  std::string text = fixture("row_elem.dat");
  text.replace(text.find("3 2 2 1 0 0"), 11, "3 2 2 1 0 1");
  box.put("row.dat", text);
  r = box.run({"row.dat", "row.inc"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(console().find("x.unf"), std::string::npos) << console();
  EXPECT_EQ(console().find("Loading File:"), std::string::npos);
}

// The mobile structure accepted: the run goes on to the Loading File.
TEST_F(Startup, MobileAnsweredYes) {
  box.put("row.dat", fixture("mobile.dat"));
  r = box.run({"row.dat", "row.inc", "", "E"}, "y\n");
  EXPECT_NE(console().find("Mobile Structure !\n"), std::string::npos);
  EXPECT_NE(console().find("  * Loading File:"), std::string::npos);
}

}  // namespace
