#pragma once

#include <QColor>

// The grid's colour values: 0x00BBGGRR, or a system colour 0x800000nn.
namespace grid::colors {

// The RGB value (0x00BBGGRR) of a colour value; -1 for a system colour whose
// index the platform does not know.
qint32 TranslateColor(qint32 color);

// The colour value as a QColor for painting (black for one that cannot be translated).
QColor toQColor(qint32 color);

}
