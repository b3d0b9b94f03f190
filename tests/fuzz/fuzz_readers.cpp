// libFuzzer target of the two readers. One input holds a Geometry File and,
// after a line "#INC", a Loading File; both are read in-process as a run
// reads them, up to the data of the first few loading cases, in a folder of
// their own. A refusal of the input ends one run as it ends the program.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "control/driver.h"
#include "fileio/fileio.h"
#include "input/loading.h"
#include "model/model.h"
#include "platform/platform.h"

namespace {

constexpr std::string_view SEPARATOR = "\n#INC\n";
constexpr int CASES = 3;  // loading cases read from one input

void spit(const std::string& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder made current once; a console that prints nothing and has
// no input (every question is answered at the end of input); small limits of
// memory and disk, so that sizes beyond them are refused instead of taken.
void setUp() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velkor-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  std::cerr.rdbuf(nullptr);  // the file layer's error lines; the sanitizers write on their own
  platform::hooks().consoleOut = [](const std::string&) {};
  platform::hooks().consoleIn = [](std::string&) { return false; };
  platform::hooks().memory = [] { return 256LL << 20; };
  platform::hooks().freeSpace = [](const std::string&) { return 64LL << 20; };
}

void readBoth() {
  auto& m = model::M();
  m.DATFILE = "g.dat";
  m.INCFILE = "g.inc";
  fileio::openRead(1, "g.dat");
  fileio::open(2, "g.rez", fileio::Status::UNKNOWN, fileio::Access::SEQUENTIAL, fileio::Form::FORMATTED);
  control::readGeometry();
  fileio::openRead(1, "g.inc");
  input::RDMETHOD();
  input::READNCASES();
  for (m.ICASE = 1; m.ICASE <= m.NCASES && m.ICASE <= CASES; m.ICASE = m.ICASE + 1) {
    m.IDT = 0;
    input::INCARC(m.ICASE);
  }
  fileio::closeAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (setUp(), true);
  (void)ready;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find(SEPARATOR);
  spit("g.dat", text.substr(0, cut));
  spit("g.inc", cut == std::string_view::npos ? std::string_view() : text.substr(cut + SEPARATOR.size()));
  model::resetModel();
  fileio::resetUnits();
  try {
    readBoth();
  } catch (const fileio::ProgramEnd&) {
  }
  fileio::resetUnits();
  return 0;
}
