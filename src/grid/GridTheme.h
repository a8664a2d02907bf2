#pragma once

#include "grid/GridProperties.h"

#include <QString>

// The colour presets and what the desktop's visual style says. Visual styles
// do not exist on this platform: unless a test sets one, there is no active
// style and its colour scheme is "Classic".
namespace grid::theme {

struct VisualStyle {
    bool active = false;
    QString colorName = QStringLiteral("Classic");
};

VisualStyle currentStyle();
void setStyleForTesting(const VisualStyle& style);   // a default VisualStyle restores "none"

// The preset that the style's colour scheme chooses: 5 (nothing) without a style,
// 1 for "Metallic", 2 for "HomeStead", else 0.
qint32 presetForStyle(const VisualStyle& style);

// Writes preset p (0 to 4) into the colour properties, with the derived grid
// colour; any other p changes nothing.
void SetDefaultThemeColor(GridProperties& p, qint32 preset);

}
