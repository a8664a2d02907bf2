#pragma once

#include <QString>

namespace sys {

// The current user's desktop folder, without a trailing separator; empty when
// the system names none.
QString desktopFolder();
// Opens a file with the program the desktop associates with its type; false
// when nothing could open it.
bool openWithAssociatedProgram(const QString& path);
// Tests: a desktop folder of their own (empty restores the real one), and a
// hook that receives the path instead of the desktop opening it.
void setDesktopFolderForTesting(const QString& folder);
void setOpenFileHookForTesting(bool (*hook)(const QString& path));

}
