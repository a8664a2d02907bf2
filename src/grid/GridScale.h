#pragma once

#include <QtGlobal>

// The grid's public sizes are in its ScaleUnits; layout and painting use pixels.
// Every unit goes through twips, at 15 twips a pixel.
namespace grid::scale {

// Twips per unit of a scale mode (1 twips, 2 points, 3 pixels, 4 characters,
// 5 inches, 6 millimetres, 7 centimetres); characters are 120 twips wide and
// 240 high. 0 for a mode that is not one of these.
double twipsPerUnit(qint32 scaleMode, bool vertical);

bool isScaleMode(qint32 scaleMode);

// A size in the given units as whole pixels, rounding half to even.
qint32 toPixels(double value, qint32 scaleMode, bool vertical = false);
// Pixels as a size in the given units.
double fromPixels(qint32 pixels, qint32 scaleMode, bool vertical = false);

}
