/*
 * Passes the command line to RunWendax and returns its exit code.
 */
#include "control/application.h"

int main(int argc, char** argv) { return wx::RunWendax(argc, argv); }
