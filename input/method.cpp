// The head of the Loading File: comment lines, the method line and the
// method parameters; then the number of loading cases.
#include "fileio/fileio.h"
#include "input/incunits.h"
#include "input/loading.h"
#include "model/model.h"

namespace input {

using fileio::CON;
using fileio::Format;
using model::M;
using namespace input::inc;

namespace {

constexpr int KV = 15;  // the X.KV. parameter echo (no file: "fort.15")

// NBETA and NGAMA are read as denominators: a zero takes 6 or 2, and the stored value is its
// inverse, so an input of 4 for NBETA gives beta = 0.25 and zeros give 1/6 and 1/2.
void readNewmark() {
  auto& m = M();
  m.METHOD = 0;
  static const Format H("(/,A,/,'   ',14('='),/)");
  const char* title = tr("   NEWMARK method", "   Metoda NEWMARK");
  fileio::writef(REZ, H, {title});
  fileio::writef(CON, H, {title});

  fileio::read(INC, {m.NBETA, m.NGAMA});
  if (m.NBETA == 0.0f) m.NBETA = 6.0f;
  m.NBETA = 1.0f / m.NBETA;
  if (m.NGAMA == 0.0f) m.NGAMA = 2.0f;
  m.NGAMA = 1.0f / m.NGAMA;

  fileio::write(CON, {" beta = ", m.NBETA, " gama = ", m.NGAMA});
  static const Format P("(/,'  beta = ',F10.7,'  gama = ',F10.7,/)");
  fileio::writef(REZ, P, {m.NBETA, m.NGAMA});
}

// `named` is false when the method letter was neither X nor K; X.KV. is then used anyway, with a
// warning on the console and in the Output File.
void readXkv(bool named) {
  auto& m = M();
  m.METHOD = 1;
  if (named) {
    static const Format H("(/,A,/,'   ',12('='),/)");
    const char* title = tr("   X.KV. Method", "   Metoda X.KV.");
    fileio::writef(CON, H, {title});
    fileio::writef(REZ, H, {title});
  } else {
    static const Format U("(/,A,/,A)");
    const char* l1 = tr(" *** Undefined Method in inputed data!", " *** Metoda nedefinita in datele de intrare!");
    const char* l2 = tr(" *** X.KV. method has been set!", " *** Se ia metoda X.KV.!");
    fileio::writef(CON, U, {l1, l2});
    fileio::writef(REZ, U, {l1, l2});
  }

  // Unlike NEWMARK, these coefficients are taken as values, not inverted; only a zero is replaced
  // by its default, and each pair is echoed to unit KV after its defaults are applied.
  fileio::read(INC, {m.beta, m.teta, m.gama, m.teta1, m.delta, m.teta2});
  if (m.beta == 0.0f) m.beta = 1.0f / 6.0f;
  if (m.teta == 0.0f) m.teta = 0.25f;
  fileio::write(KV, {" beta  = ", m.beta, "  teta  = ", m.teta});
  if (m.gama == 0.0f) m.gama = 0.5f;
  if (m.teta1 == 0.0f) m.teta1 = 1.0f / 3.0f;
  fileio::write(KV, {" gama = ", m.gama, "  teta1 = ", m.teta1});
  if (m.delta == 0.0f) m.delta = 1.0f;
  if (m.teta2 == 0.0f) m.teta2 = 0.5f;
  fileio::write(KV, {" delta = ", m.delta, "  teta2 = ", m.teta2});

  // clang-format off
  static const Format P("(A,/,"
                        "' beta =',F10.7,TR2,'teta =',F10.7,/,"
                        "' gama =',F10.7,TR2,'teta1=',F10.7,/,"
                        "' delta=',F10.7,TR2,'teta2=',F10.7,/)");
  // clang-format on
  fileio::writef(REZ, P, {tr("Coefficients:", "Coeficienti:"), m.beta, m.teta, m.gama, m.teta1, m.delta,
                          m.teta2});
}

}  // namespace

// Lines starting with "//" are skipped, and the first other line selects the method by its first
// character: N or n selects NEWMARK, and any other character selects X.KV.
void RDMETHOD() {
  fileio::FText<70> line;
  do {
    fileio::readLine(INC, line);
  } while (line[0] == '/' && line[1] == '/');

  const char c = line[0];
  if (c == 'N' || c == 'n')
    readNewmark();
  else
    readXkv(c == 'X' || c == 'x' || c == 'K' || c == 'k');
}

// Reads the line after the method parameters, so it must be called after RDMETHOD.
void READNCASES() { fileio::read(INC, {M().NCASES}); }

}  // namespace input
