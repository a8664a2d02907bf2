#pragma once

#include <functional>

// The whole program: the application object, every screen, the start-up path
// and the event loop. `started` runs once the start-up path has run (the
// exit driver of the tests uses it to work the program from inside).
int runProgram(int argc, char* argv[], const std::function<void()>& started = {});
