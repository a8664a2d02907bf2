#pragma once

#include <QString>

// Creates a new, empty, uniquely named file in the system's temporary folder
// (name starts with the first three characters of prefix, extension ".TMP")
// and returns its full path. Throws AppError when no file can be made.
QString MakeTempFileName(const QString& prefix);
