// Per-case saving of the work files and the model summary "comvek.dat".
#pragma once
#include "fileio/text.h"

namespace control {

void WRCOMVEK(int status, int unit);
void SAVECASE(const fileio::Path& workdir, int icase);

}  // namespace control
