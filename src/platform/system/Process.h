#pragma once

#include <QString>

namespace sys {

// Starts another program without waiting; false when it could not be started.
bool startProgram(const QString& path);

// Seam for tests: when set, startProgram records the path and reports this result.
void setStartProgramHookForTesting(bool (*hook)(const QString& path));

}
