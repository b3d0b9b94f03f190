// Start-up: program folder, files, language, working directory, Output File.
#pragma once
#include <string>

#include "fileio/text.h"

namespace control {

// From the program start to the opening of the Output File: on return the
// working directory is current, the Geometry File is open on unit 1 at its
// first line and the Output File on unit 2.
void STARTUP();
// Opens the Loading File on unit 1, asking once more when it cannot be opened.
void OPENINC();
// The file choosers. Cancelled before a file was ever chosen in them, they
// end the run; `lost` says what became of the name they stand in for
// ("not found: /p/a.dat"), "" when there was none.
void SELDAT(fileio::Path& path, const std::string& lost = "");
void SELINC(fileio::Path& path, const std::string& lost = "");
// The Loading File that a command line names: a bare name in the folder of
// the Geometry File `datfile`, any other relative name from the folder `start`.
std::string loadingPath(const std::string& start, const std::string& datfile, const std::string& name);
void MKWORKDIR(const std::string& name, fileio::Path& workdir);
// A general file chooser on the caller's buffer (data, text, source or all
// files), starting in the folder "Dat" of the current directory.
void DATFILEDLG(std::string& file, bool& result, const std::string& title);

}  // namespace control
