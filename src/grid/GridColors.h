#pragma once

#include <QColor>

// The grid's colour values: 0x00BBGGRR, or a system colour 0x800000nn.
namespace grid::colors {

// The RGB value (0x00BBGGRR) of a colour value; -1 for a system colour whose
// index the platform does not know.
qint32 TranslateColor(qint32 color);

// Each channel (255 - alpha)/255 of B plus alpha/255 of A, rounded half to
// even; the values are used as they are, system colours untranslated.
qint32 BlendColors(qint32 a, qint32 b, qint32 alpha);
// The translated colour with `amount` added to each channel, clamped to 0..255.
qint32 OffsetColor(qint32 color, qint16 amount);
// `amount` added to the channels of the untranslated value (a system colour
// reads as red nn, green and blue -255), limited only in the amount's direction.
qint32 LightenColor(qint32 color, qint32 amount);

// The colour value as a QColor for painting (black for one that cannot be translated).
QColor toQColor(qint32 color);

}
