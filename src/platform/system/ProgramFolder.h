#pragma once

#include <QString>

namespace sys {

// The folder of the executable; every database and picture file lives there.
QString programFolder();
// programFolder() + "/" + relative.
QString programFile(const QString& relative);
// Base name of the running program file ("Tomevale").
QString programBaseName();
// The application's title shown on boxes that carry no title of their own.
QString appTitle();

bool fileExists(const QString& path);

// Tests point the program at a temporary folder; an empty path restores the real one.
void setProgramFolderForTesting(const QString& folder);

}
