#pragma once

#include <QColor>

class QWidget;

namespace ui {

// Twips to pixels at 96 dots per inch (15 twips a pixel), rounding half to even.
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);

// Rounds half to even, the old engine's rounding of fractions.
long long roundHalfEven(double value);

// An old colour number: a plain BGR value, or a system colour (&H800000nn) that maps
// to the palette role of the same meaning.
QColor oleColor(qint64 value);

// The property that holds a screen's wanted place in pixels.
inline constexpr const char* PlaceProperty = "tomevalePlace";

// Places a child screen at the given twips offsets within the main window's client area.
void placeScreen(QWidget* screen, double topTwips, double leftTwips);

}
