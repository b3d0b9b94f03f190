// The model summary "comvek.dat" and the saving of a finished loading case's
// work files into its "Case" folder under the working directory.
#include "control/casesave.h"

#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "fileio/fileio.h"
#include "model/model.h"

namespace control {

using fileio::Format;
using model::M;
using model::REAL;

namespace {

// Reads the fixed two-dimensional array row after row from v[0][0], which holds only while v is
// one contiguous block.
template <typename T, int N1, int N2>
std::span<const T> whole(const model::Fix2<T, N1, N2>& a) {
  return {&a.v[0][0], static_cast<std::size_t>(N1 * N2)};
}
// No check: n must not exceed N.
template <typename T, int N>
std::span<const T> first(const model::Fix1<T, N>& a, int n) {
  return {a.v, static_cast<std::size_t>(n)};
}

// Writes one record per node whose restraint codes do not all sum to zero: the node number, then
// its NGL codes.
void writeRestraints(int unit) {
  auto& m = M();
  // A negative NGL gives an empty buffer.
  std::vector<int> codes(static_cast<std::size_t>(m.NGL > 0 ? m.NGL : 0));
  for (int n = 1; n <= m.NN; ++n) {
    int sum = 0;
    for (int d = 1; d <= m.NGL; ++d) {
      codes[static_cast<std::size_t>(d - 1)] = m.RESTR(n, d);
      sum += m.RESTR(n, d);
    }
    if (sum != 0) fileio::write(unit, {n, std::span<const int>(codes)});
  }
}

void writeSupports(int unit) {
  auto& m = M();
  // Without elastic supports nothing is written at all.
  if (m.NELAST < 1) return;
  for (int n = 1; n <= m.NN; ++n)
    if (m.NODES(n).ELSUP) fileio::write(unit, {n, first(m.NODES(n).KEL, m.NGL)});
}

}  // namespace

void WRCOMVEK(int status, int unit) {
  auto& m = M();
  // The driver passes ICASE-1 for each case, so the first case creates the file and later cases
  // reopen it.
  fileio::open(unit, "comvek.dat", status == 0 ? fileio::Status::NEW : fileio::Status::OLD,
               fileio::Access::SEQUENTIAL, fileio::Form::FORMATTED);
  fileio::write(unit, {m.NN, m.NRN, m.NELAST, m.NEL, m.NGL, m.MAX, m.NCASES, m.MB});
  writeRestraints(unit);
  writeSupports(unit);
  fileio::write(unit, {m.KOD, m.DT, m.TT, m.IMASS, m.G, m.IPRINT, m.TTK});
  fileio::write(unit, {m.LNIT, m.EPS, m.CORMAX, m.IDT});
  fileio::write(unit, {m.TP0, m.TP, m.OMEGA, m.PHI, m.METHOD});
  fileio::write(unit, {first(m.AG0, 3), first(m.AG1, 3), first(m.AG, 3)});
  fileio::write(unit, {whole(m.Y0), whole(m.SIGMA), whole(m.STRAIN)});
  fileio::write(unit, {whole(m.Y0_), whole(m.SIGMA_), whole(m.STRAIN_)});
  fileio::write(unit, {first(m.RO, 5), first(m.LASTEL, 5)});
  static const Format F("(A)");
  // Each name goes out trimmed of trailing blanks, one per line.
  fileio::writef(unit, F, {m.DATFILE.trim(), m.INCFILE.trim(), m.REZFILE.trim()});
  fileio::writef(unit, F, {m.UNITS(1), m.UNITS(2), m.UNITS(3)});
  fileio::writef(unit, F, {m.LANGNAME});
  fileio::close(unit);
}

void SAVECASE(const fileio::Path& workdir, int icase) {
  static const char* const files[] = {"comvek.dat", "cm.unf", "el.unf", "elem0.unf", "nei.unf",
                                      "p.unf",      "u01.unf", "u2.unf", "x.unf",     "u3.unf"};
  static const Format F("(TR1,A)");
  const bool ro = M().LANGRO;
  // For example, icase 3 gives "Case3".
  const std::string name = "Case" + std::to_string(icase);
  // The working directory ends in a separator; one more precedes the folder.
  const std::string folder = workdir.trim() + "/" + name;
  // The folder counts as ready if it was just made or already exists.
  if (!platform::makeDir(folder) && !platform::fileExists(folder)) {  // there before, or made meanwhile
    std::string padded = name;
    // Names are padded to seven characters, so "Case3" prints as "Case3  : Not Able to Create Save
    // Directory".
    if (padded.size() < 7) padded.resize(7, ' ');
    const std::string text = padded + (ro ? ": Nu pot crea Directoriul de salvare" : ": Not Able to Create Save Directory");
    fileio::writef(fileio::CON, F, {text});
    fileio::writef(2, F, {text});
    return;
  }
  // Buffered records must reach the disk before the copies read the files.
  fileio::flushAll();
  // "u3.unf" stays last in the list, so a count of nine leaves out only it.
  const std::size_t count = M().METHOD != 0 ? 10 : 9;  // "u3.unf" only with X.KV.
  bool ok = true;
  // Every copy is tried even after one fails; the message is written only when all of them
  // succeed.
  for (std::size_t k = 0; k < count; ++k)
    if (!platform::copyFile(files[k], folder + "/" + files[k])) ok = false;
  if (!ok) return;
  const std::string text = name + (ro ? ": Fisierele de lucru salvate in: " : ": Work Files saved in: ") + folder;
  fileio::writef(fileio::CON, F, {text});
  fileio::writef(2, F, {text});
}

}  // namespace control
