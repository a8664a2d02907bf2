#pragma once

#include <QString>

namespace grid {

// Whether a cell text matches a search text in one of the find modes: 0 equal,
// 1 not less, 2 contained, 4 starting with the same character and not less,
// 5 beginning with, 6 ending with; any other mode matches nothing. Texts
// compare code by code, as given (callers upper-case both for a search that
// ignores case).
bool textMatches(const QString& cell, const QString& search, qint32 mode);

}
