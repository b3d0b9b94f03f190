// A loading case read from a fixture Loading File into a chain model, in a
// fresh current directory, with the Output File on unit 2 and "u01.unf" open.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "input/loading.h"
#include "model/workfiles.h"
#include "tests/fileio/workdir.h"
#include "tests/input/chainmodel.h"

class LoadingFile : public WorkDir {
 protected:
  void TearDown() override {
    model::resetModel();
    WorkDir::TearDown();
  }
  // The chain model, the Output File and the fixture on unit 1.
  void open(const std::string& fixture, int nn = 4, int ngl = 2, bool ro = false) {
    chainModel(nn, ngl, ro);
    fileio::open(2, "case.rez", fileio::Status::UNKNOWN);
    model::openU01(fileio::Status::NEW);
    fileio::open(1, std::string(VELKOR_TEST_DATA) + "/loading/" + fixture, fileio::Status::OLD);
  }
  // The head and the number of loading cases.
  void head() {
    input::RDMETHOD();
    input::READNCASES();
  }
  // One loading case; the exit status when it ends the program, else -1.
  static int incarc(int icase) {
    try {
      input::INCARC(icase);
    } catch (const fileio::ProgramEnd& e) {
      return e.status;
    }
    return -1;
  }
  std::string output() {
    fileio::close(2);
    return slurp("case.rez");
  }
  bool said(const std::string& line) const { return std::find(console.begin(), console.end(), line) != console.end(); }
  // Nothing is left to read on unit 1.
  static bool atEnd() {
    float x = 0.0f;
    return fileio::read(1, {x}, fileio::ENDEXIT) == fileio::IoStat::END;
  }
  static std::vector<float> motion(int n) {
    const int ngl = model::M().NGL;
    std::vector<float> xv(static_cast<std::size_t>(2 * ngl));
    model::readMotion(0, n, xv.data(), xv.data() + ngl);
    return xv;
  }
  static std::vector<float> load(int n) {
    const int ngl = model::M().NGL;
    std::vector<float> pp(static_cast<std::size_t>(2 * ngl));
    model::readLoad(n, pp.data(), pp.data() + ngl);
    return pp;
  }
};

inline std::string lines(const std::vector<std::string>& ls) {
  std::string s;
  for (const auto& l : ls) s += l + "\r\n";
  return s;
}
