#include "grid/GridMatch.h"

namespace grid {

bool textMatches(const QString& s, const QString& t, qint32 mode) {
    switch (mode) {
    case 0: return s == t;
    case 1: return QString::compare(s, t, Qt::CaseSensitive) >= 0;
    // Characters, not bytes: a match never starts inside a character.
    case 2: return s.contains(t, Qt::CaseSensitive);
    case 4:
        return !s.isEmpty() && QString::compare(s, t, Qt::CaseSensitive) >= 0 && !t.isEmpty() && s.at(0) == t.at(0);
    case 5: return s.size() >= t.size() && s.startsWith(t, Qt::CaseSensitive);
    case 6: return s.size() >= t.size() && s.endsWith(t, Qt::CaseSensitive);
    default: return false;
    }
}

}
