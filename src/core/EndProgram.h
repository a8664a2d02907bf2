#pragma once

#include <functional>

namespace core {

// Ends the program at once: no question is asked and nothing is saved.
void EndProgram();

// Tests watch the end instead of leaving the event loop; empty restores it.
void setEndProgramForTesting(std::function<void()> hook);

}
