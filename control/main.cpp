/*
 * Passes the command line to control::WinMain and exits with its result.
 */
#include "control/entry.h"

int main(int argc, char** argv) { return control::WinMain(argc, argv); }
