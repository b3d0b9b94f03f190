/*
 * Writes the run's two banners on a given unit through fixed Fortran-style formats: a
 * date-and-time line and a starred box with three text lines. Both take Romanian or English labels
 * from the model's LANGRO flag, so the model must exist before either is called.
 */
#include "control/banners.h"

#include "fileio/fileio.h"
#include "model/model.h"

namespace control {

using fileio::Format;

void writeDateBanner(int unit, const platform::ClockTime& t) {
  // I2.2 pads with zeros, so day 5 and month 3 print as 05-03; the time ends in hundredths after
  // the dot.
  static const Format F("(/,A20,TR10,A,I2.2,'-',I2.2,'-',I4,TR10,A,I2.2,':',I2.2,':',I2.2,'.',I2.2,/)");
  const bool ro = model::M().LANGRO;
  // The values fill the edit descriptors in order, so the list must keep this order.
  fileio::writef(unit, F,
                 {" **  V E L K O R  **", ro ? "Data: " : "Date: ", t.day, t.month, t.year,
                  ro ? "Timp: " : "Time: ", t.hour, t.minute, t.second, t.hundredth});
}

// TR18 starts the box at column 19, so 34 stars end at column 52, where T52 puts each side's
// closing star.
void writeProgramBanner(int unit) {
  // clang-format off
  static const Format F(
      "(/,/,TR18,34('*'),/,"
      "TR18,'*',TR32,'*',/,"
      "TR18,'*      PROGRAM  V E L K O R',T52,'*',/,"
      "TR18,'*',TR32,'*',/,"
      "TR18,34('*'),/,/,"
      "TR6,A,/,/,"
      "TR6,A,/,"
      "TR6,A,/)");
  // clang-format on
  if (model::M().LANGRO) {
    fileio::writef(unit, F,
                   {"ANALIZA  DINAMICA  NELINIARA  A  STRUCTURILOR DIN BARE ARTICULATE SI CABLURI",
                    "Program realizat si intretinut de echipa VELKOR",
                    "Echipa de dezvoltare VELKOR"});
  } else {
    fileio::writef(unit, F,
                   {"NONLINEAR DYNAMIC ANALYSIS OF PIN-JOINTED BAR AND CABLE STRUCTURES ",
                    "Written and maintained by the VELKOR team",
                    "The VELKOR development team"});
  }
}

}  // namespace control
