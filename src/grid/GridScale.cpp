#include "grid/GridScale.h"

#include "grid/GridConvert.h"

#include "platform/ui/Drawing.h"

namespace grid::scale {

double twipsPerUnit(qint32 scaleMode, bool vertical) {
    switch (scaleMode) {
    case 1: return 1.0;
    case 2: return 20.0;
    case 3: return ui::pixelsToTwips(1);
    case 4: return vertical ? 240.0 : 120.0;
    case 5: return 1440.0;
    case 6: return 1440.0 / 25.4;
    case 7: return 1440.0 / 2.54;
    default: return 0.0;
    }
}

bool isScaleMode(qint32 scaleMode) { return scaleMode >= 1 && scaleMode <= 7; }

qint32 toPixels(double value, qint32 scaleMode, bool vertical) {
    // A mode we do not know reads as twips, the grid's own unit.
    const double perUnit = isScaleMode(scaleMode) ? twipsPerUnit(scaleMode, vertical) : 1.0;
    // Error 6 for a size with no pixels (infinite, not a number, beyond 32 bits).
    return conv::toInt32(value * perUnit / ui::pixelsToTwips(1));
}

double fromPixels(qint32 pixels, qint32 scaleMode, bool vertical) {
    const double perUnit = isScaleMode(scaleMode) ? twipsPerUnit(scaleMode, vertical) : 1.0;
    return ui::pixelsToTwips(pixels) / perUnit;
}

}
