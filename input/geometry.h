// Reading and checking of the Geometry File.
#pragma once

namespace input {

// Comment lines and title, header, restraints, elastic supports (with the
// node records and tables they need), with their echoes.
void READHEAD();
// The header's NGL, and whether the memory can hold the tables of its sizes,
// before anything is allocated from them; a refusal is CHECK1's report.
void CHECKSIZES();
void CHECK1();     // returns only when the head is accepted
void READUNITS();  // the three unit lines
void COUNTEQ();    // FIXED of every node, NEQ, the console line
void EQTABLE();
void NUMBEREQ();
void DAT(int& NMAT);  // heading line to the end of the material section
void INCIDENCE();
void BANDWIDTH();
void DOFNODE(int k, int& node, int& direction);

}  // namespace input
