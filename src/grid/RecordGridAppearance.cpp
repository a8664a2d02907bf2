// Appearance properties: store, tell the host, ask for what each needs.
#include "grid/RecordGrid.h"

#include "grid/GridColors.h"
#include "grid/GridConvert.h"
#include "grid/GridError.h"
#include "grid/GridTheme.h"

#include <QLineEdit>

#include <optional>

namespace grid {

// Both BackColor and BackColorBkg route here, so whichever was set last decides the viewport's
// Window color. Auto-fill has to be on, or that palette color would not be painted behind the
// grid.
void RecordGrid::applyWindowBackColor(qint32 color) {
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, colors::toQColor(color));
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
}

// BorderStyle 0 shows no frame; 1 a flat line (Appearance 0) or a sunken edge.
void RecordGrid::applyFrame() {
    if (p_.BorderStyle == 0)
        setFrameStyle(QFrame::NoFrame);
    else if (WindowAppearance == 0)
        setFrameStyle(QFrame::Box | QFrame::Plain);
    else
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The line width is set to 1 in every branch, the NoFrame case included.
    setLineWidth(1);
}

void RecordGrid::ApplyThemeColors() {
    // ThemeColor 6 takes its preset from the current visual style. Any other value is passed on
    // unchanged as the preset; for example, ThemeColor 2 calls SetDefaultThemeColor(p_, 2).
    if (p_.ThemeColor == 6)
        DetectThemeColor();
    else
        theme::SetDefaultThemeColor(p_, p_.ThemeColor);
}

void RecordGrid::DetectThemeColor() {
    // GetThemeName runs first so that ThemeColorName_ matches the style whose preset is applied
    // next.
    GetThemeName();
    theme::SetDefaultThemeColor(p_, theme::presetForStyle(theme::currentStyle()));
}

void RecordGrid::GetThemeName() {
    const theme::VisualStyle style = theme::currentStyle();
    // When no visual style is active, the name becomes "Classic" instead of the style's own color
    // name.
    ThemeColorName_ = style.active ? style.colorName : QStringLiteral("Classic");
}

void RecordGrid::setAlphaBlendSelection(bool v) { p_.AlphaBlendSelection = v; RefreshIfRedraw(); notify("AlphaBlendSelection"); }

void RecordGrid::setAppearance(qint32 udtValue) {
    // Only 0 and 1 are accepted. Any other value throws before WindowAppearance changes, so the
    // frame stays as it was.
    if (udtValue != 0 && udtValue != 1)
        throw GridError(gerr::InvalidPropertyValue, QStringLiteral("Appearance"));
    WindowAppearance = conv::toInt16(qint64(udtValue));
    // applyFrame reads BorderStyle as well, so while BorderStyle is 0 this change has no visible
    // effect.
    applyFrame();
    notify("Appearance");
}

void RecordGrid::setApplySelectionToImages(bool v) { p_.ApplySelectionToImages = v; notify("ApplySelectionToImages"); repaintGrid(); }

void RecordGrid::setBackColor(qint32 v) {
    p_.BackColor = v;
    applyWindowBackColor(v);
    notify("BackColor");
    repaintGrid();
}

void RecordGrid::setBackColorBkg(qint32 v) {
    p_.BackColorBkg = v;
    applyWindowBackColor(v);
    notify("BackColorBkg");
    RefreshIfRedraw();
}

// These setters only store and notify. The new value is drawn only on a later repaint.
void RecordGrid::setBackColorEdit(qint32 v) { p_.BackColorEdit = v; notify("BackColorEdit"); }
void RecordGrid::setBackColorEvenRows(qint32 v) { p_.BackColorEvenRows = v; notify("BackColorEvenRows"); }
void RecordGrid::setBackColorEvenRowsEnabled(bool v) { p_.BackColorEvenRowsEnabled = v; notify("BackColorEvenRowsEnabled"); }
void RecordGrid::setBackColorSel(qint32 v) { p_.BackColorSel = v; notify("BackColorSel"); RefreshIfRedraw(); }

void RecordGrid::setBorderStyle(qint32 v) {
    // The window takes no other border: refused before anything is stored.
    if (v != 0 && v != 1)
        throw GridError(gerr::InvalidPropertyValue, QStringLiteral("BorderStyle"));
    p_.BorderStyle = v;
    applyFrame();
    notify("BorderStyle");
}

void RecordGrid::setCaption(const QString& v) {
    p_.Caption = v;
    notify("Caption");
    CalcLayoutMetrics();
    // CalcLayoutMetrics runs first so the caption bar is drawn with metrics for the new text. The
    // buffer is then cleared to BackColorBkg so nothing of the previous caption remains.
    buffer_.fill(colors::toQColor(p_.BackColorBkg));
    DrawCaptionBar();
    RefreshIfRedraw();
}

void RecordGrid::setCaptionAlignment(qint32 v) { p_.CaptionAlignment = v; notify("CaptionAlignment"); RefreshIfRedraw(); }
// The change is reported under "ProgressBarColor", not under the field's own name.
void RecordGrid::setCellProgressBarColor(qint32 v) { p_.CellProgressBarColor = v; notify("ProgressBarColor"); repaintGrid(); }
void RecordGrid::setCenterRowImage(bool v) { p_.CenterRowImage = v; notify("CenterRowImage"); }
void RecordGrid::setDisplayEllipsis(bool v) { p_.DisplayEllipsis = v; notify("DisplayEllipsis"); RefreshIfRedraw(); }

QVariant RecordGrid::ExpandRowImage() const {
    // A non-negative value is returned as a number. A negative value -k is looked up as
    // ListImages(k) and returned as that image's key; for example, -3 looks up ListImages(3). With
    // no list or no such image, an empty string is returned.
    const qint16 n = p_.ExpandRowImage;
    if (n >= 0)
        return n;
    const auto* image = ImageList_ ? ImageList_->ListImages(-qint32(n)) : nullptr;
    return image ? QVariant(image->Key) : QVariant(QString());
}

void RecordGrid::setExpandRowImage(const QVariant& vNewValue) {
    // Any failure ends the assignment quietly, keeping the number it had.
    try {
        qint16 n = 0;
        std::optional<double> number;
        // Strings go through textToDouble, so numeric text counts as a number. Other types count
        // as numbers if QVariant can convert them to double. Text that yields no number falls
        // through to the key lookup.
        if (vNewValue.metaType().id() == QMetaType::QString)
            number = conv::textToDouble(vNewValue.toString());
        else if (vNewValue.canConvert<double>())
            number = vNewValue.toDouble();
        if (number) {
            n = conv::toInt16(*number);
        } else {
            // Text that is not a number is treated as an image key. If no list is set or no image
            // has that key, the setter returns and the stored number is left unchanged.
            const auto* image = ImageList_ ? ImageList_->ListImages(vNewValue.toString()) : nullptr;
            if (!image)
                return;
            n = conv::toInt16(qint64(image->Index));
        }
        // Unlike the other setters, this one stores and repaints without calling notify.
        p_.ExpandRowImage = n;
        repaintGrid();
    } catch (const AppError&) {
    }
}

void RecordGrid::setFocusRectColor(qint32 v) { p_.FocusRectColor = v; notify("FocusRectColor"); }
// Listeners see this change as "HideSelection", not "FocusRectHide".
void RecordGrid::setFocusRectHide(bool v) { p_.FocusRectHide = v; notify("HideSelection"); RefreshIfRedraw(); }
void RecordGrid::setFocusRectMode(qint32 v) { p_.FocusRectMode = v; notify("FocusRectMode"); RefreshIfRedraw(); }
void RecordGrid::setFocusRectStyle(qint32 v) { p_.FocusRectStyle = v; notify("FocusRectStyle"); RefreshIfRedraw(); }
// Listeners see this change as "FullRowSelect", not "FocusRowHighlight".
void RecordGrid::setFocusRowHighlight(bool v) { p_.FocusRowHighlight = v; notify("FullRowSelect"); RefreshIfRedraw(); }

void RecordGrid::setFocusRowHighlightKeepTextForecolor(bool v) {
    p_.FocusRowHighlightKeepTextForecolor = v;
    notify("FocusRowHighlightKeepTextForecolor");
    // The theme preset is applied from p_, so it is re-applied here to take the new flag into
    // account.
    ApplyThemeColors();
    RefreshIfRedraw();
}

void RecordGrid::setFocusRowHighlightStyle(qint32 v) {
    p_.FocusRowHighlightStyle = v;
    notify("FocusRowHighlightStyle");
    ApplyThemeColors();
    RefreshIfRedraw();
}

void RecordGrid::setFont(const GridFont& vNewValue) {
    p_.Font = vNewValue;
    // A null font is still stored, but the widget keeps the font it already had.
    if (vNewValue)
        QAbstractScrollArea::setFont(*vNewValue);
    notify("Font");
    CalcLayoutMetrics();
    // An existing editor has its own font adjusted through takeGridFontSize and set back, so open
    // edits follow the new grid font.
    if (txtEdit) {
        QFont editFont = txtEdit->font();
        takeGridFontSize(editFont);
        txtEdit->setFont(editFont);
    }
    repaintGrid();
}

void RecordGrid::setFontHeader(const GridFont& v) { p_.FontHeader = v; notify("FontHeader"); CalcLayoutMetrics(); repaintGrid(); }
void RecordGrid::setForeColor(qint32 v) { p_.ForeColor = v; notify("ForeColor"); }
void RecordGrid::setForeColorEdit(qint32 v) { p_.ForeColorEdit = v; notify("ForeColorEdit"); }

void RecordGrid::setForeColorHdr(qint32 v) {
    p_.ForeColorHdr = v;
    notify("ForeColorHdr");
    // Only the caption bar and the hot header are redrawn here, not the whole grid.
    DrawCaptionBar();
    UpdateHotHeader(false);
}

void RecordGrid::setForeColorSel(qint32 v) { p_.ForeColorSel = v; notify("ForeColorSel"); RefreshIfRedraw(); }
void RecordGrid::setGridColor(qint32 v) { p_.GridColor = v; notify("GridColor"); repaintGrid(); }
void RecordGrid::setGridLines(qint32 v) { p_.GridLines = v; notify("GridLines"); RefreshIfRedraw(); }
void RecordGrid::setGridLineWidth(qint32 v) { p_.GridLineWidth = v; notify("GridLineWidth"); repaintGrid(); }

void RecordGrid::setImageList(const std::shared_ptr<grid::ImageList>& vNewValue) {
    // Clearing the list with null leaves ImageListScaleMode unchanged.
    ImageList_ = vNewValue;
    // The list draws in pixels, the unit of the grid's own surface.
    if (vNewValue)
        ImageListScaleMode = 3;
    RefreshIfRedraw();
}

void RecordGrid::setShowRowNumbers(bool v) {
    // While an edit is pending, the change is dropped silently: nothing is stored and nothing is
    // notified.
    if (EditPending_)
        return;
    p_.ShowRowNumbers = v;
    notify("ShowRowNumbers");
    repaintGrid();
}

void RecordGrid::setShowRowNumbersVary(bool v) {
    if (EditPending_)
        return;
    p_.ShowRowNumbersVary = v;
    notify("ShowRowNumbersVary");
    repaintGrid();
}

void RecordGrid::setThemeColor(qint32 vData) {
    // Setting the same value returns early, with no notify, no theme re-application and no
    // repaint.
    if (vData == p_.ThemeColor)
        return;
    p_.ThemeColor = vData;
    notify("ThemeColor");
    ApplyThemeColors();
    repaintGrid();
}

void RecordGrid::setThemeCustomColorFrom(qint32 new_ColorFrom) {
    // The color is translated and notified in every case, but it is stored only while ThemeColor
    // is 5. Under any other theme the grid still refreshes and the value is discarded.
    const qint32 c = colors::TranslateColor(new_ColorFrom);
    notify("ThemeColorFrom");
    if (p_.ThemeColor == 5)
        p_.ThemeCustomColorFrom = c;
    Refresh();
}

void RecordGrid::setThemeCustomColorTo(qint32 new_ColorTo) {
    // The same rule as ThemeColorFrom applies: the value is kept only under ThemeColor 5.
    const qint32 c = colors::TranslateColor(new_ColorTo);
    notify("ThemeColorTo");
    if (p_.ThemeColor == 5)
        p_.ThemeCustomColorTo = c;
    Refresh();
}

void RecordGrid::setThemeStyle(qint32 v) { p_.ThemeStyle = v; notify("ThemeStyle"); repaintGrid(); }

void RecordGrid::setTotalsLineShow(bool v) {
    p_.TotalsLineShow = v;
    notify("TotalsLineShow");
    // A failing repaint is swallowed, so the new value stays stored and notified.
    try {
        repaintGrid();
    } catch (const AppError&) {
    }
}

}
