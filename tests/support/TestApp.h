#pragma once

// The body of every test program's main: a QApplication, then the tests.
int runTests(int argc, char** argv);
