// The run sequence: Geometry File, Loading File, every loading case with its
// analysis and reports, and the end of the run.
#include "control/driver.h"

#include <string>

#include "analysis/timeloop.h"
#include "control/banners.h"
#include "control/casesave.h"
#include "platform/platform.h"
#include "control/startup.h"
#include "fileio/fileio.h"
#include "input/geometry.h"
#include "input/loading.h"
#include "model/model.h"
#include "model/steps.h"
#include "model/workfiles.h"
#include "reports/helpers.h"
#include "reports/results.h"
#include "reports/structecho.h"

namespace control {

using fileio::CON;
using fileio::Format;
using fileio::FText;
using model::M;

namespace {

using model::tr;

// A label built in a 30-character buffer, shown trimmed and followed by one blank.
std::string label(const char* en, const char* ro) {
  FText<30> buf(tr(en, ro));
  return buf.trim() + " ";
}

void writeOutputFileLine() {
  static const Format F("(A,A)");
  fileio::writef(CON, F, {label("  * Output File:", "  * Fisierul de rezultate:"), M().REZFILE.trim()});
}

float clockSeconds(const platform::ClockTime& t) {
  return static_cast<float>(3600 * t.hour + 60 * t.minute + t.second) +
         static_cast<float>(t.hundredth) / 100.0f;
}

void openNodeWorkFiles() {
  auto& m = M();
  if (m.IDT == 0) {
    platform::deleteMatching("*.unf");
    platform::deleteMatching("comvek.dat");
    model::openU01(fileio::Status::NEW);
    model::openU2(fileio::Status::NEW);
    std::vector<float> zero(static_cast<std::size_t>(m.NGL > 0 ? m.NGL : 0), 0.0f);
    for (int n = 1; n <= m.NN; ++n) model::writeAcc(0, n, zero.data());
  } else {
    model::openU01(fileio::Status::OLD);
    model::openU2(fileio::Status::OLD);
  }
}

// From the open Output File to the number of loading cases; returns the start
// time in seconds since midnight.
float readModel() {
  auto& m = M();
  writeOutputFileLine();
  platform::ClockTime t = platform::now();
  const float start = clockSeconds(t);
  writeDateBanner(CON, t);
  writeDateBanner(2, t);
  writeProgramBanner(2);
  readGeometry();

  OPENINC();
  static const Format L4("(/,A,A)");
  fileio::writef(CON, L4, {label("  * Loading File:", "  * Fisierul de incarcari:"), m.INCFILE.trim()});
  input::RDMETHOD();
  input::READNCASES();
  return start;
}

// Exit status of a run in which a factorisation ended a loading case.
constexpr int FACTORISATION_FAILED = 4;

// Every loading case; returns whether one was analysed, the status of the
// last and whether a factorisation failed in any.
bool runCases(float& status, bool& failed) {
  auto& m = M();
  bool analysed = false;
  m.ICASE = 0;
  for (;;) {
    m.ICASE = m.ICASE + 1;
    m.ASKBRK = true;
    m.READERR = false;
    if (m.NCASES >= 2 && m.ICASE >= 2) {
      WRCOMVEK(1, 10);
      SAVECASE(m.WORKDIR, m.ICASE - 1);
    }
    if (m.ICASE > m.NCASES) break;
    static const Format L5("(/,A,I<1>)");
    fileio::writef(CON, L5, {label(" *  LOADING CASE no.", " *  CAZUL de INCARCARE nr."), m.ICASE},
                   {reports::INTWIDTH(m.ICASE)});
    m.IDT = 0;
    input::INCARC(m.ICASE);
    if (m.LDAMP && !m.STATES0.allocated()) model::allocStates0();
    m.CORMAX = 0.0f;
    WRCOMVEK(m.ICASE - 1, 10);
    platform::ClockTime t = platform::now();
    writeDateBanner(2, t);
    writeDateBanner(CON, t);
    analysis::TIMELOOP(status);
    analysed = true;
    failed = failed || status == -1.0f || status == -2.0f;
    if (status != 0.0f) {
      const float reached = model::stepTime(m.IDT - 1);
      if (reached < m.TTK) m.TTK = reached;
    }
    if (m.IPRINT == 0) {
      reports::EXTREMES(status);
    } else if (m.IPRINT == 1) {
      reports::HISTREP();
    } else if (m.IPRINT >= 2) {
      reports::HISTREP();
      reports::EXTREMES(status);
    }
  }
  return analysed;
}

void playEndSound(bool analysed, float status) {
  const std::string dir = M().EXEDIR.trim();
  const std::string settings = dir + "/Sound.dat";
  if (!fileio::exists(settings)) return;
  bool on = false;
  fileio::openRead(37, settings);
  fileio::read(37, {on});
  fileio::close(37);
  if (!analysed) return;  // no loading case, no status to announce
  const char* name = "IterDone.wav";
  if (status == -1.0f) name = "IterDone_Error-1.wav";
  if (status == -2.0f) name = "IterDone_Error-2.wav";
  const std::string wav = dir + "/Wav/" + name;
  if (on && fileio::exists(wav)) platform::playWav(wav);
}

// The end of the run.
void endRun(float start, bool analysed, float status) {
  auto& m = M();
  fileio::close(1);
  if (m.NCASES <= 0 && !fileio::exists("comvek.dat"))
    fileio::stop(" * The Loading File holds no loading case: nothing was analysed.", 2);
  WRCOMVEK(1, 1);
  writeOutputFileLine();
  platform::ClockTime t = platform::now();
  const float elapsed = elapsedSeconds(start, t.hour, t.minute, t.second, t.hundredth);
  writeDateBanner(2, t);
  writeDateBanner(CON, t);
  static const Format L6("(A,F10.2)");
  const char* time = tr("  * Execution Time:", "  * Timp de executie:");
  fileio::writef(2, L6, {time, elapsed});
  fileio::writef(CON, L6, {time, elapsed});
  static const Format L7("(/,/,' ',TR10,A)");
  const char* closing = tr("* STOP PROGRAM EXECUTION *", "* STOP EXECUTIA PROGRAMULUI *");
  fileio::writef(2, L7, {closing});
  fileio::writef(CON, L7, {closing});
  playEndSound(analysed, status);
  fileio::close(2);
  model::releaseRecords();
  for (int unit : {model::U_U3, model::U_P, model::U_U01, model::U_U2, model::U_EL}) fileio::close(unit);
  if (m.NCASES >= 2) {
    platform::deleteMatching("*.unf");
    platform::deleteMatching("comvek.dat");
    platform::deleteMatching("elastic.dat");
  }
  static const Format L8("(/,A)");
  fileio::writef(fileio::CONASK, L8, {"Press any key"});
  platform::consoleWaitKey();
  platform::consoleRelease();
}

}  // namespace

void readGeometry() {
  input::READHEAD();
  input::CHECK1();
  input::READUNITS();
  model::allocElems();
  input::COUNTEQ();
  model::allocEqmap();
  input::EQTABLE();
  input::NUMBEREQ();
  model::initElems();
  openNodeWorkFiles();
  int nmat = 0;
  input::DAT(nmat);
  if (M().LANGRO)
    reports::ECHOSTRRO(nmat);
  else
    reports::ECHOSTREN(nmat);
  fileio::close(1);
}

float elapsedSeconds(float start, int hour, int minute, int second, int hundredth) {
  float e = static_cast<float>(3600 * hour) - start;
  e = e + static_cast<float>(60 * minute);
  e = e + static_cast<float>(second);
  e = e + static_cast<float>(hundredth) / 100.0f;
  // The sum rounds in single precision: a reading within the clock's
  // hundredth of the start can come out a little below zero. Only a real
  // negative difference means that midnight has passed.
  if (e < -0.01f) return e + 86400.0f;
  return e < 0.0f ? 0.0f : e;
}

void DRIVER() {
  STARTUP();
  const float start = readModel();
  float status = 0.0f;
  bool failed = false;
  const bool analysed = runCases(status, failed);
  endRun(start, analysed, status);
  // The reports are written; a case that could not be solved is no success.
  if (failed) fileio::stop("", FACTORISATION_FAILED);
}

void WRELASTIC(int unit) {
  auto& m = M();
  fileio::open(unit, "elastic.dat", fileio::Status::UNKNOWN);
  m.NELAST = 0;
  for (int n = 1; n <= m.NN; ++n) {
    auto& node = m.NODES(n);
    if (!node.ELSUP) continue;
    m.NELAST = m.NELAST + 1;
    fileio::write(unit, {n, std::span<const float>(node.KEL.v, static_cast<std::size_t>(m.NGL))});
  }
  fileio::write(unit, {m.NELAST > 0 ? "END" : "None"});
  fileio::close(unit);
}

}  // namespace control
