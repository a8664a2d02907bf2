/*
 * Keeps one shared visual style that tests may replace, maps its colour scheme to a preset number,
 * and copies a preset's colours into a grid's properties. A preset number outside 0 to 4, such as
 * the 5 given when no style is active, leaves the properties as they are.
 */
#include "grid/GridTheme.h"

#include "grid/GridColors.h"

namespace grid::theme {

namespace {

// A function-local static: it is made on first use and shared by currentStyle and
// setStyleForTesting.
VisualStyle& style() {
    static VisualStyle value;
    return value;
}

struct Preset {
    qint32 from, to, backColorBkg, backColorSel, foreColorSel, focusRectColor;
};

// Colours as 0x00BBGGRR.
constexpr Preset presets[] = {
    {0xFCE1CB, 0xE0A57D, qint32(0x8000000C), 0xC56A31, 0xFFFFFF, 0x96FFFE},   // blue
    {0xFBF4F4, 0x928282, qint32(0x8000000C), 0xBFB4B2, 0x000000, 0x433D39},   // silver
    {0xE1F9F7, 0x69A18B, qint32(0x8000000C), 0x70A093, 0xFFFFFF, 0x96FFFE},   // olive
    {0xF2F8F8, 0x7C9F96, 0x6A7D6A, 0x778A77, 0xE1F9F7, 0x96FFFE},
    {0xA5EFFF, 0x4986A0, 0x0F4C66, 0x37748E, 0xE1EEF9, 0x96FFFE},
};

}  // namespace

VisualStyle currentStyle() { return style(); }
void setStyleForTesting(const VisualStyle& s) { style() = s; }

qint32 presetForStyle(const VisualStyle& s) {
    if (!s.active)
        return 5;
    if (s.colorName == QLatin1String("Metallic"))
        return 1;
    if (s.colorName == QLatin1String("HomeStead"))
        return 2;
    return 0;
}

void SetDefaultThemeColor(GridProperties& p, qint32 preset) {
    if (preset < 0 || preset > 4)
        return;
    const Preset& t = presets[preset];
    p.ThemeCustomColorFrom = t.from;
    p.ThemeCustomColorTo = t.to;
    p.BackColorBkg = t.backColorBkg;
    p.BackColor = qint32(0x80000005);
    p.ForeColor = qint32(0x80000008);
    p.BackColorSel = t.backColorSel;
    p.ForeColorSel = t.foreColorSel;
    p.FocusRectColor = t.focusRectColor;
    // The grid line colour is derived from the preset's "to" colour, so it must be set after
    // ThemeCustomColorTo.
    p.GridColor = colors::OffsetColor(p.ThemeCustomColorTo, 25);
    // Any nonzero highlight style replaces the preset's selection text colour with the value
    // written to ForeColor above.
    if (p.FocusRowHighlightStyle != 0)
        p.ForeColorSel = qint32(0x80000008);
}

}
