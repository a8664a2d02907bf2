/*
 * Prepares one CSV field. Commas may first become spaces. A field that then holds a quote, CR, LF
 * or comma is quoted with its inner quotes doubled, so a"b becomes "a""b".
 */
#include "grid/GridCsv.h"

namespace grid::csv {

QString field(const QString& text, Commas commas) {
    QString out = text;
    if (commas == Commas::ToSpaces)
        out.replace(QLatin1Char(','), QLatin1Char(' '));
    bool quote = false;
    for (QChar c : std::as_const(out)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(',')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return out;
    out.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

}
