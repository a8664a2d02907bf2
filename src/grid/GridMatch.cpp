#include "grid/GridMatch.h"

namespace grid {

// A cell never written holds a null text, one written empty an empty text; Qt
// tells them apart in startsWith and endsWith, so an empty text is settled
// here by its length alone and both behave the same.
bool textMatches(const QString& s, const QString& t, qint32 mode) {
    if (t.isEmpty()) {
        switch (mode) {
        case 0: return s.isEmpty();
        case 1:
        case 2:
        case 5:
        case 6: return true;
        default: return false;
        }
    }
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
