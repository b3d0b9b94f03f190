// A Geometry File read in a fresh temporary directory: the file on unit 1,
// the Output File "out.rez" on unit 2, the console captured, a fresh model.
#pragma once
#include <functional>
#include <string>

#include "fileio/fileio.h"
#include "input/geometry.h"
#include "model/model.h"
#include "reports/structecho.h"
#include "tests/fileio/workdir.h"

class Geo : public WorkDir {
 protected:
  void SetUp() override {
    WorkDir::SetUp();
    model::resetModel();
  }

  // `text` becomes the Geometry File "g.dat", open on unit 1.
  void open(const std::string& text, bool romanian = false) {
    spit("g.dat", text);
    model::M().LANGRO = romanian;
    fileio::open(1, "g.dat", fileio::Status::OLD);
    fileio::open(2, "out.rez", fileio::Status::UNKNOWN);
  }
  void openFixture(const std::string& name, bool romanian = false) {
    open(slurp(std::string(VELKOR_TEST_DATA) + "/geometry/" + name), romanian);
  }

  // The steps of the run sequence from the title to the structure echo.
  void readAll() {
    int nmat = 0;
    readToDat(nmat);
    if (model::M().LANGRO)
      reports::ECHOSTRRO(nmat);
    else
      reports::ECHOSTREN(nmat);
  }
  void readToDat(int& nmat) {
    input::READHEAD();
    input::CHECK1();
    input::READUNITS();
    model::allocElems();
    input::COUNTEQ();
    model::allocEqmap();
    input::EQTABLE();
    input::NUMBEREQ();
    model::initElems();
    input::DAT(nmat);
  }

  // Status with which `f` ends the run; -1 when it returns.
  static int endStatus(const std::function<void()>& f) {
    try {
      f();
    } catch (const fileio::ProgramEnd& e) {
      return e.status;
    }
    return -1;
  }

  // The Output File so far, without carriage returns.
  static std::string rez() {
    fileio::flush(2);
    std::string s = slurp("out.rez"), t;
    for (char c : s)
      if (c != '\r') t += c;
    return t;
  }
  std::string consoleText() const {
    std::string s;
    for (const auto& l : console) s += l + "\n";
    return s;
  }
};
