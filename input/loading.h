// Reading of the Loading File: method and loading cases.
#pragma once

namespace input {

void RDMETHOD();
void READNCASES();  // NCASES, one free-format read without error exit
void INCARC(int ICASE);
void MASSCHECK(int& NERR);
// Refuses a loading case whose work files cannot be numbered or held.
void CHECKSPACE();

}  // namespace input
