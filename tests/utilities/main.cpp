/*
 * Runs the utilities tests through the shared test runner.
 */
#include "support/TestApp.h"

int main(int argc, char** argv) { return runTests(argc, argv); }
