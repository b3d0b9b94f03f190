// Start-up: the program folder, the files and the language, the working
// directory, the Geometry File and the Output File.
#include "control/startup.h"

#include <string>
#include <utility>
#include <vector>

#include "control/banners.h"
#include "platform/platform.h"
#include "fileio/fileio.h"
#include "model/model.h"

namespace control {

using fileio::CON;
using fileio::Format;
using fileio::Path;
using model::M;

namespace {

constexpr std::size_t DIRLEN = 248;  // the longest root or working directory kept

using model::tr;

std::string prefix(const std::string& s, int n) { return n > 0 ? s.substr(0, static_cast<std::size_t>(n)) : ""; }

// Position (from 1) of the last "/" of s, 0 when there is none.
int lastSlash(const std::string& s) { return fileio::indexBack(s, "/"); }

std::string absoluteFrom(const std::string& start, const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  return start + "/" + name;
}

std::string absolute(const std::string& name) { return absoluteFrom(M().STARTDIR.trim(), name); }

// What became of a name given for a file that was not found.
std::string notFound(const std::string& name) { return name.empty() ? "" : "not found: " + name; }

// A path longer than its field would be cut where it no longer names the
// same file or folder: the run ends instead, naming the path and the limit.
std::string fitting(const std::string& path, std::size_t limit, const char* what) {
  if (path.size() > limit)
    fileio::stop(std::string(" * ") + what + " is longer than " + std::to_string(limit) + " characters: " + path,
                 1);
  return path;
}

// A folder named where a file is expected is said to be one, on standard
// error too: the run then ends on a file that is not found.
void noteFolder(const std::string& path) {
  if (!path.empty() && platform::isDirectory(path)) {
    static const Format F("(A)");
    fileio::writef(fileio::CONERR, F, {" * A folder, not a file: " + path});
  }
}

// The work files are made and deleted in the working directory: one that
// cannot be written ends the run before any of them is touched.
void refuseReadOnly(const std::string& dir) {
  std::string why;
  if (!platform::canWriteIn(dir, why))
    fileio::stop(" * The working directory cannot be written: " + dir + " (" + why + ")", 1);
}

constexpr int NOT_CHOSEN = 1;  // the run ends without a file it needs

// The chooser's own file-name buffer is kept from one use to the next. One
// cancelled before any file was chosen in it leaves no file to go on with:
// the run ends, naming what was not chosen and, when there was one, the
// name it stood for.
void choose(std::string& buffer, const char* what, const std::string& lost, const char* description,
            const char* pattern, const char* ext, const char* title, Path& path) {
  platform::chooseFile(M().STARTDIR.trim(), {{description, pattern}}, 1, ext, title, buffer);
  path = fitting(buffer, Path::size(), "The chosen file's path");
  if (!buffer.empty()) return;
  fileio::stop(lost.empty() ? std::string(" * No ") + what + " was chosen."
                            : std::string(" * ") + what + " " + lost + "; none was chosen.",
               NOT_CHOSEN);
}

void readLanguageFile(char& letter, bool& given) {
  static std::string buffer;
  if (!platform::chooseFile("", {{"Data files (*.dat)", "*.dat"}}, 1, "dat",
                            "Select \"Language.dat\" File\"", buffer))
    return;
  fileio::openRead(11, buffer);
  fileio::FText<1> first;
  if (fileio::readLine(11, first, fileio::ERREXIT | fileio::ENDEXIT) == fileio::IoStat::OK) letter = first[0];
  given = true;
  fileio::close(11);
}

// Files and language from the choosers (no argument) or the command line.
void chooseFiles(char& letter, bool& given) {
  auto& m = M();
  if (platform::argCount() == 0) {
    SELDAT(m.DATFILE);
    SELINC(m.INCFILE);
    readLanguageFile(letter, given);
    return;
  }
  // Relative names are taken from the start directory.
  const std::size_t limit = Path::size();
  m.DATFILE = fitting(absolute(platform::arg(1)), limit, "The Geometry File's path");
  noteFolder(m.DATFILE.trim());
  if (!fileio::exists(m.DATFILE.trim())) SELDAT(m.DATFILE, notFound(m.DATFILE.trim()));
  // The existence test is made on the name that will be opened.
  const std::string inc = loadingPath(m.STARTDIR.trim(), m.DATFILE.trim(), platform::arg(2));
  if (!fileio::exists(inc)) {
    const std::string named = platform::arg(2).empty() ? "" : inc;
    noteFolder(named);
    m.INCFILE = fitting(platform::arg(2), limit, "The Loading File's path");
    SELINC(m.INCFILE, notFound(named));
    return;
  }
  const std::string lang = platform::arg(4);
  letter = lang.empty() ? ' ' : lang[0];
  given = letter != ' ';
  m.INCFILE = fitting(inc, limit, "The Loading File's path");
}

void setLanguage(char letter) {
  auto& m = M();
  m.LANGRO = letter == 'R' || letter == 'r';
  m.LANGNAME = m.LANGRO ? "Romanian" : "English";
  platform::setRomanian(m.LANGRO);
}

// The extension is the part after the last dot of the file name: a dot in a
// folder's name never cuts the path.
void setOutputName() {
  auto& m = M();
  const std::string inc = m.INCFILE.trim();
  const int slash = lastSlash(inc);
  const int dot = fileio::indexBack(inc.substr(static_cast<std::size_t>(slash)), ".");
  m.REZFILE = fitting((dot > 0 ? prefix(inc, slash + dot) : "") + "rez", Path::size(), "The Output File's path");
}

void consoleBanners(const platform::ClockTime& t) {
  writeDateBanner(CON, t);
  writeProgramBanner(CON);
  static const Format S1("(/,A,/,A,/)");
  fileio::writef(CON, S1,
                 {tr(" * For last updates with respect to the User's Guide", " * Modificarile fata de manualul de utilizare"),
                  tr("   see the file \"README.TXT\"", "   sunt continute in fisierul \"README.TXT\"")});
}

// The Loading File's name without folder and extension.
std::string namePart(const std::string& path) {
  std::string name = path.substr(static_cast<std::size_t>(lastSlash(path)));
  const int dot = fileio::indexBack(name, ".");
  if (dot > 0) name = prefix(name, dot - 1);
  return prefix(name, 255);
}

// The name part as a folder name: ".", "..", an empty name or one holding a
// separator would put the working directory, and the deletion of its work
// files, somewhere else than a folder of its own in the root.
std::string workName(const std::string& inc) {
  const std::string name = namePart(inc);
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
    fileio::stop(" * The Loading File's name \"" + name + "\" cannot name a working directory: " + inc, 1);
  return name;
}

// The Output File is written from its start: it must be neither input file.
void refuseOverwrite() {
  const auto& m = M();
  const std::string rez = m.REZFILE.trim();
  const std::pair<std::string, const char*> inputs[] = {{m.DATFILE.trim(), "Geometry File"},
                                                         {m.INCFILE.trim(), "Loading File"}};
  for (const auto& [file, what] : inputs)
    if (platform::sameFile(rez, file))
      fileio::stop(std::string(" * The Output File would overwrite the ") + what + ": " + rez, 1);
}

// One line typed on the console, trimmed. A line longer than 248 characters
// is said to be so and counts as a folder that cannot be created.
std::string typedLine() {
  fileio::FText<DIRLEN + 1> line;
  fileio::readLine(CON, line);
  const std::string typed = line.trim();
  if (typed.size() <= DIRLEN) return typed;
  static const Format F("(A)");
  fileio::writef(CON, F, {" * The folder is longer than 248 characters: " + typed});
  return "";
}

bool create(const std::string& dir) { return !dir.empty() && platform::makeDir(dir); }

// Two runs in one working directory would delete and overwrite each other's
// work files. A run holds the lock on this file of the working directory to
// its end; a hidden name that no work-file pattern matches, so neither the
// deletion of the work files nor the case save touches it.
constexpr const char* LOCKNAME = ".velkor.lock";

// A run that finds the working directory held ends before it touches a file.
void holdWorkDir(const std::string& dir) {
  std::string why;
  switch (platform::lockFile((dir.ends_with('/') ? dir : dir + "/") + LOCKNAME, why)) {
    case platform::Lock::HELD:
      return;
    case platform::Lock::BUSY:
      fileio::stop(" * Another run is using the working directory: " + dir, 1);
    case platform::Lock::FAILED:
      fileio::stop(" * The working directory cannot be locked: " + dir + " (" + why + ")", 1);
  }
}

// Reports on the console a folder that cannot be created, asks for another
// one and returns the line typed.
std::string askAnother(const char* unable, const std::string& folder, const char* prompt) {
  static const Format TEXT("(A,A)");
  static const Format PROMPT("(A)");
  fileio::writef(CON, TEXT, {fileio::trimView(unable), folder});
  fileio::writef(CON, PROMPT, {fileio::trimView(prompt)});
  return typedLine();
}

std::string workRoot() {
  const std::string exe = M().EXEDIR.trim();
  std::string root = prefix(exe, lastSlash(exe)) + "work";
  while (!platform::fileExists(root)) {
    // A run started with this one may have made it meanwhile.
    if (create(root) || platform::fileExists(root)) break;
    root = askAnother(tr(" * Unable to create first \"Directory\\WORK\":", " * Nu pot crea primul \"Director\\WORK\":"),
                      root,
                      tr(" Input another working directory (full path):",
                         " Introdu un alt director de lucru (cale completa):"));
    if (platform::fileExists(root)) break;
  }
  return root;
}

}  // namespace

std::string loadingPath(const std::string& start, const std::string& datfile, const std::string& name) {
  // A bare name is taken from the folder of the Geometry File.
  if (name.find('/') == std::string::npos) return prefix(datfile, lastSlash(datfile)) + name;
  return absoluteFrom(start, name);
}

void SELDAT(Path& path, const std::string& lost) {
  static std::string buffer;
  choose(buffer, "Geometry File", lost, "Data files (*.dat)", "*.dat", "dat", "Select Input File \".dat\"", path);
}

void SELINC(Path& path, const std::string& lost) {
  static std::string buffer;
  choose(buffer, "Loading File", lost, "Incarc files (*.inc)", "*.inc", "inc", "Select Loading File \".inc\"",
         path);
}

void DATFILEDLG(std::string& file, bool& result, const std::string& title) {
  const std::string cwd = platform::currentDir();
  result = platform::chooseFile(cwd.empty() ? "" : cwd + "/Dat/",
                                {{"Data Files (*.dat)", "*.dat"},
                                 {"Text Files (*.txt)", "*.txt"},
                                 {"Source Files (*.cpp, *.h)", "*.cpp"},
                                 {"All files (*.*)", "*.*"}},
                                1, "dat", title, file);
}

void MKWORKDIR(const std::string& name, Path& workdir) {
  const std::string root = workRoot();
  std::string dir = fitting(root + "/" + name + "/", DIRLEN, "The working directory");
  const char* status = nullptr;
  for (;;) {
    if (create(dir)) {
      status = tr(" (created)", " (creat)");
      break;
    }
    // There before, or made meanwhile by a run started with this one.
    if (platform::fileExists(dir)) {
      status = tr(" (exists)", " (exista)");
      break;
    }
    dir = askAnother(tr(" * Unable to create working directory: ", " * Nu pot crea directoriul de lucru: "), dir,
                     tr(" Input another working directory (full path): ",
                        " Introdu alt directoriu de lucru (cale completa): "));
  }
  refuseReadOnly(dir);
  holdWorkDir(dir);
  static const Format S6("(A,A,A)");
  fileio::writef(CON, S6, {fileio::trimView(tr(" Working Directory: ", " Directoriul de lucru: ")), dir, status});
  static const Format LINE("(A)");
  fileio::open(1, "work_dir.dat", fileio::Status::UNKNOWN, fileio::Access::SEQUENTIAL, fileio::Form::FORMATTED);
  fileio::writef(1, LINE, {dir});
  fileio::close(1);
  workdir = dir;
}

void STARTUP() {
  auto& m = M();
  m.STARTDIR = fitting(platform::currentDir(), Path::size(), "The start folder");
  const std::string start = m.STARTDIR.trim();
  const int p = lastSlash(start);
  m.EXEDIR = prefix(start, fileio::indexBack(prefix(start, p - 1), "/")) + "Exe";
  const platform::ClockTime t = platform::now();

  char letter = ' ';
  bool given = false;
  chooseFiles(letter, given);
  m.LANGGIVEN = given;
  setLanguage(letter);
  setOutputName();
  consoleBanners(t);

  MKWORKDIR(workName(m.INCFILE.trim()), m.WORKDIR);
  if (!platform::setCurrentDir(m.WORKDIR.trim()))
    fileio::stop(" * The working directory cannot be entered: " + m.WORKDIR.trim(), 1);

  if (!fileio::openRead(1, m.DATFILE.trim(), true)) {
    noteFolder(m.DATFILE.trim());
    platform::messageBox("Not opened: " + m.DATFILE.trim(), "VEK Error Message", platform::Buttons::OK);
    SELDAT(m.DATFILE, "not opened: " + m.DATFILE.trim());
    fileio::openRead(1, m.DATFILE.trim());
  }
  refuseOverwrite();
  fileio::open(2, m.REZFILE.trim(), fileio::Status::UNKNOWN, fileio::Access::SEQUENTIAL, fileio::Form::FORMATTED);
  if (!given) {
    static const Format S8("(A,/)");
    fileio::writef(2, S8, {"Language not provided. \"English\" was chosen."});
  }
}

void OPENINC() {
  auto& m = M();
  if (fileio::openRead(1, m.INCFILE.trim(), true)) return;
  noteFolder(m.INCFILE.trim());
  platform::messageBox("Not opened: " + m.INCFILE.trim(), "VEK Error Message", platform::Buttons::OK);
  SELINC(m.INCFILE, "not opened: " + m.INCFILE.trim());
  fileio::openRead(1, m.INCFILE.trim());
}

}  // namespace control
