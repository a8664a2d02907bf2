// The grid's life as its host drives it: new instance, loading and saving the
// stored properties, resizing.
#include "grid/RecordGrid.h"

#include "grid/GridColors.h"
#include "grid/GridConvert.h"
#include "grid/GridError.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace grid {

namespace {

// Default custom theme colours; when used as defaults on loading and on a new instance they go
// through colors::TranslateColor.
constexpr qint32 PlainColorFrom = 0x00404080;
constexpr qint32 PlainColorTo = 0x00C0E0FF;

// Reads one stored value as the kind its property has; a value of another kind
// is a type mismatch naming the key.
class Reader {
public:
    // Keeps only a reference to the store, which must outlive the reader; every read hands its
    // default to PropertyStore::read.
    explicit Reader(const PropertyStore& store) : store_(store) {}

    // A stored bool is used as is, text must parse through conv::textToBool, and any other kind is
    // true when numerically non-zero, so a stored 2 reads as true; anything unparsable throws
    // TypeMismatch with the key.
    bool boolean(const char* key, bool def) const {
        const QVariant v = store_.read(QString::fromLatin1(key), def);
        if (v.metaType().id() == QMetaType::Bool)
            return v.toBool();
        if (v.metaType().id() == QMetaType::QString)
            return orMismatch(conv::textToBool(v.toString()), key);
        return numeric(v, key) != 0.0;
    }

    double number(const char* key, double def) const {
        const QVariant v = store_.read(QString::fromLatin1(key), def);
        // A bool becomes -1 for true and 0 for false, so a stored true read into a number property
        // gives -1.
        if (v.metaType().id() == QMetaType::Bool)
            return v.toBool() ? -1.0 : 0.0;
        if (v.metaType().id() == QMetaType::QString)
            return orMismatch(conv::textToDouble(v.toString()), key);
        return numeric(v, key);
    }

    // Goes through number, so a stored true gives -1; an Overflow raised while narrowing is
    // rethrown naming the key.
    qint32 long32(const char* key, qint32 def) const {
        return narrowed(key, [&] { return conv::toInt32(number(key, def)); });
    }

    qint16 int16(const char* key, qint16 def) const {
        return narrowed(key, [&] { return conv::toInt16(number(key, def)); });
    }

    QString string(const char* key, const QString& def) const {
        const QVariant v = store_.read(QString::fromLatin1(key), def);
        // A font is refused even where its variant could convert to text; any other value that
        // cannot become a string is a mismatch as well.
        if (!v.canConvert<QString>() || v.metaType().id() == QMetaType::QFont)
            throw GridError(gerr::TypeMismatch, QString::fromLatin1(key));
        return v.toString();
    }

    QFont font(const char* key, const QFont& def) const {
        // Wraps the default in a variant and reads through fontOrNothing, so a font stored as text
        // is parsed the same way.
        return *fontOrNothing(key, QVariant::fromValue(def));
    }

    // The stored font, or nothing when the key holds none and there is no default.
    std::optional<QFont> fontOrNothing(const char* key, const QVariant& def = QVariant()) const {
        const QVariant v = store_.read(QString::fromLatin1(key), def);
        // An invalid variant yields nothing rather than a mismatch; readFonts relies on this to
        // tell a header font of its own from none.
        if (!v.isValid())
            return std::nullopt;
        if (v.metaType().id() == QMetaType::QFont)
            return v.value<QFont>();
        QFont font;
        // Text is accepted when QFont::fromString parses it; text that fails and every other kind
        // throw TypeMismatch.
        if (v.metaType().id() == QMetaType::QString && font.fromString(v.toString()))
            return font;
        throw GridError(gerr::TypeMismatch, QString::fromLatin1(key));
    }

private:
    template <typename T>
    static T orMismatch(const std::optional<T>& value, const char* key) {
        // An empty optional, meaning a failed parse, becomes a TypeMismatch carrying the key.
        if (!value)
            throw GridError(gerr::TypeMismatch, QString::fromLatin1(key));
        return *value;
    }

    static double numeric(const QVariant& v, const char* key) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return orMismatch(ok ? std::optional<double>(d) : std::nullopt, key);
    }

    // An overflow while narrowing names the key.
    template <typename Convert>
    static auto narrowed(const char* key, Convert convert) -> decltype(convert()) {
        try {
            return convert();
        } catch (const AppError& e) {
            // Only Overflow is renamed with the key; other AppErrors, such as a TypeMismatch from
            // number, pass through unchanged.
            if (e.number() == gerr::Overflow)
                throw GridError(gerr::Overflow, QString::fromLatin1(key));
            throw;
        }
    }

    const PropertyStore& store_;
};

// What loading reads into the control's window rather than into a property.
struct WindowValues {
    qint16 appearance = 1;
    bool enabled = true;
    // Comes from the same Enabled key as enabled and feeds StoredEnabled, which KeyPress checks
    // before handling any character.
    bool storedEnabled = true;
    QFont font;
};

// The colours, lines, theme and caption, in the stored order.
void readLook(const Reader& in, GridProperties& q) {
    // Fills the copy q, not p_, so a throw part way through leaves the grid's properties
    // unchanged.
    q.ApplySelectionToImages = in.boolean("ApplySelectionToImages", false);
    q.BackColor = in.long32("BackColor", qint32(0x80000005));
    q.BackColorBkg = in.long32("BackColorBkg", qint32(0x8000000C));
    q.BackColorEdit = in.long32("BackColorEdit", qint32(0x80000018));
    q.BackColorSel = in.long32("BackColorSel", qint32(0x8000000D));
    q.ForeColor = in.long32("ForeColor", qint32(0x80000008));
    q.ForeColorEdit = in.long32("ForeColorEdit", qint32(0x80000017));
    q.ForeColorHdr = in.long32("ForeColorHdr", qint32(0x80000008));
    q.ForeColorSel = in.long32("ForeColorSel", qint32(0x8000000E));
    q.ColumnHeaders = in.boolean("ShowColumnHeaders", true);
    q.CenterRowImage = in.boolean("CenterRowImage", true);
    q.ScrollBars = in.long32("ScrollBars", 2);
    q.MinVerticalOffset = in.long32("MinVerticalOffset", 2);
    q.BackColorEvenRows = in.long32("BackColorEvenRows", 0x00EDEBE0);
    q.BackColorEvenRowsEnabled = in.boolean("BackColorEvenRowsEnabled", true);
    q.GridColor = in.long32("GridColor", 0x00C0C0C0);
    q.CellProgressBarColor = in.long32("ProgressBarColor", 0x008080FF);
    q.AlphaBlendSelection = in.boolean("AlphaBlendSelection", false);
    q.BorderStyle = in.long32("BorderStyle", 1);
    q.DisplayEllipsis = in.boolean("DisplayEllipsis", true);
    q.FocusRectColor = in.long32("FocusRectColor", 0x0000FFFF);
    q.FocusRectMode = in.long32("FocusRectMode", 0);
    q.FocusRectStyle = in.long32("FocusRectStyle", 1);
    // A negative GridLines is taken as its magnitude, so -2 reads as 2; widening to 64 bits keeps
    // qAbs from overflowing before conv::toInt32 narrows it back.
    q.GridLines = conv::toInt32(qAbs(qint64(in.long32("GridLines", 1))));
    q.GridLineWidth = in.long32("GridLineWidth", 1);
    q.ThemeColor = in.long32("ThemeColor", 6);
    q.ThemeStyle = in.long32("ThemeStyle", 2);
    q.ColumnHeaderSmall = in.boolean("ColumnHeaderSmall", false);
    q.ThemeCustomColorFrom = in.long32("CustomColorFrom", colors::TranslateColor(PlainColorFrom));
    q.ThemeCustomColorTo = in.long32("CustomColorTo", colors::TranslateColor(PlainColorTo));
    // Read as a 16-bit value, so a stored count beyond that range raises Overflow naming
    // ColumnHeaderLines.
    q.ColumnHeaderLines = in.int16("ColumnHeaderLines", 1);
    q.Caption = in.string("Caption", QString());
    q.CaptionAlignment = in.long32("CaptionAlignment", 5);
}

// The window's appearance, then behaviour and layout, in the stored order.
void readBehaviour(const Reader& in, GridProperties& q, WindowValues& window) {
    // Appearance goes to the window values, not to q, and is applied only once every read has
    // succeeded.
    window.appearance = in.int16("Appearance", 1);
    q.ScrollBarStyle = in.long32("ScrollBarStyle", 0);
    q.TotalsLineShow = in.boolean("TotalsLineShow", false);
    q.FocusRowHighlightKeepTextForecolor = in.boolean("FocusRowHighlightKeepTextForecolor", false);
    q.ShowRowNumbers = in.boolean("ShowRowNumbers", false);
    q.ShowRowNumbersVary = in.boolean("ShowRowNumbersVary", true);
    q.AllowColumnResizing = in.boolean("AllowColumnResizing", false);
    q.AllowRowResizing = in.boolean("AllowRowResizing", false);
    q.AllowWordWrap = in.boolean("AllowWordWrap", false);
    q.RowCheckBoxes = in.boolean("Checkboxes", false);
    q.AllowColumnDrag = in.boolean("ColumnDrag", false);
    q.AllowColumnSwap = in.boolean("ColumnSwap", false);
    q.AllowColumnSort = in.boolean("ColumnSort", false);
    q.AllowEdit = in.boolean("Editable", false);
    q.AllowDelete = in.boolean("AllowDelete", false);
    q.AllowInsert = in.boolean("AllowInsert", false);
    // The key handlers test EditTrigger bit 4 for F2, bit 32 for typing, Enter and Escape opening
    // or closing the editor, and bit 2 for KeyPress swallowing Enter and Escape.
    q.EditTrigger = in.long32("EditTrigger", 52);
    q.EditMove = in.long32("EditMove", 0);
    q.FocusRowHighlight = in.boolean("FullRowSelect", true);
    q.FocusRowHighlightStyle = in.long32("FocusRowHighlightStyle", 0);
    q.FocusRectHide = in.boolean("HideSelection", false);
    q.AllowColumnHover = in.boolean("HotHeaderTracking", true);
    // Taken as a magnitude like GridLines; the key handlers read bit 1 for Shift extending arrow
    // selection and bit 2 for Ctrl+A selecting every row.
    q.MultiSelect = conv::toInt32(qAbs(qint64(in.long32("MultiSelect", 0))));
    q.ScrollTrack = in.boolean("ScrollTrack", true);
    q.AutoToolTips = in.boolean("AutoToolTips", true);
    window.enabled = in.boolean("Enabled", true);
    q.FreezeAtCol = in.long32("FreezeAtCol", -1);
    // A negative increment is kept as the setter keeps it, else no row could be added.
    q.CacheIncrement = in.long32("CacheIncrement", 10);
    // For example a stored -5 becomes 10.
    if (q.CacheIncrement < 0)
        q.CacheIncrement = 10;
    window.storedEnabled = in.boolean("Enabled", true);
    q.MaxLineCount = in.long32("MaxLineCount", 0);
    q.ScaleUnits = in.long32("ScaleUnits", 1);
    // Type-ahead in KeyPress searches this column and does nothing when it is not below Cols().
    q.SearchColumn = in.long32("SearchColumn", 0);
    q.MinRowHeight = in.long32("MinRowHeight", 0);
}

// The cell font, the window's font and the header font, last in the stored order.
void readFonts(const Reader& in, GridProperties& q, WindowValues& window, const QFont& ambient) {
    // The Font key is read twice, once into a new shared object for the cells and once as the
    // window's own font value, so a later change to one does not reach the other.
    q.Font = std::make_shared<QFont>(in.font("Font", ambient));
    window.font = in.font("Font", ambient);
    // Without a header font of its own the header shares the cell font object.
    const std::optional<QFont> header = in.fontOrNothing("FontHeader");
    q.FontHeader = header ? std::make_shared<QFont>(*header) : q.Font;
}

}  // namespace

GridFont RecordGrid::AmbientFont() const {
    // A new shared copy on each call: the parent's font, or the application font for a grid
    // without a parent.
    return std::make_shared<QFont>(parentWidget() ? parentWidget()->font() : QApplication::font());
}

void RecordGrid::initProperties() {
    // Cell and header fonts start as two separate ambient copies, whereas loading without a header
    // font makes them one shared object.
    p_.Font = AmbientFont();
    p_.FontHeader = AmbientFont();
    p_.AlphaBlendSelection = false;
    p_.ApplySelectionToImages = false;
    p_.BackColor = qint32(0x80000005);
    p_.BackColorBkg = qint32(0x8000000C);
    p_.BackColorEdit = qint32(0x80000018);
    p_.BackColorEvenRows = 0x00EDEBE0;
    p_.BackColorEvenRowsEnabled = true;
    p_.BackColorSel = qint32(0x8000000D);
    p_.BorderStyle = 1;
    p_.Caption.clear();
    p_.CaptionAlignment = 5;
    p_.CellProgressBarColor = 0x008080FF;
    p_.CenterRowImage = true;
    p_.DisplayEllipsis = true;
    p_.FocusRectColor = 0x0000FFFF;
    p_.FocusRectHide = false;
    p_.FocusRectMode = 0;
    p_.FocusRectStyle = 1;
    p_.FocusRowHighlight = true;
    p_.FocusRowHighlightStyle = 0;
    p_.ForeColor = qint32(0x80000008);
    p_.ForeColorEdit = qint32(0x80000017);
    p_.ForeColorHdr = qint32(0x80000008);
    p_.ForeColorSel = qint32(0x8000000E);
    p_.GridColor = 0x00C0C0C0;
    p_.GridLines = 1;
    p_.GridLineWidth = 1;
    p_.ThemeStyle = 2;

    p_.AllowColumnDrag = false;
    p_.AllowColumnHover = true;
    p_.AllowColumnResizing = true;
    p_.AllowColumnSort = false;
    p_.AllowColumnSwap = false;
    p_.AllowDelete = false;
    p_.AllowEdit = false;
    p_.AllowInsert = false;
    p_.AllowRowResizing = false;
    p_.AllowWordWrap = false;
    p_.AutoToolTips = true;
    p_.CacheIncrement = 10;
    p_.ColumnHeaderLines = 1;
    p_.ColumnHeaders = true;
    p_.ColumnHeaderSmall = false;
    p_.EditTrigger = 52;
    p_.FreezeAtCol = -1;
    p_.MaxLineCount = 0;
    p_.MinRowHeight = 0;
    p_.MinVerticalOffset = 2;
    p_.MultiSelect = 0;
    p_.RowCheckBoxes = false;
    p_.ScaleUnits = 1;
    p_.ScrollBars = 2;
    p_.ScrollTrack = true;
    p_.SearchColumn = 0;

    // Redraw starts off and DefaultRowHeight at 0, so VisibleRowCapacity returns 0 until
    // CalcLayoutMetrics has run.
    StoredEnabled = true;
    RedrawEffective = false;
    Redraw_ = false;
    DefaultRowHeight = 0;
    // ThemeColor and the custom colours are set before ApplyThemeColors is called, the same order
    // readProperties keeps.
    p_.ThemeCustomColorFrom = colors::TranslateColor(PlainColorFrom);
    p_.ThemeCustomColorTo = colors::TranslateColor(PlainColorTo);
    p_.ThemeColor = 6;
    ApplyThemeColors();
    applyWindowBackColor(p_.BackColorBkg);
    applyFrame();
}

void RecordGrid::readProperties(const PropertyStore& store, bool userMode) {
    // Everything is read and converted first: a value that cannot be read
    // leaves the grid as it was.
    const Reader in(store);
    GridProperties q = p_;
    WindowValues window;
    readLook(in, q);
    readBehaviour(in, q, window);
    readFonts(in, q, window, *AmbientFont());

    // Only here is the loaded set committed: p_ first, then the window values, then the user mode.
    p_ = q;
    WindowAppearance = window.appearance;
    // Enabled is applied through the QWidget base, while the same stored key also sets
    // StoredEnabled below.
    QWidget::setEnabled(window.enabled);
    StoredEnabled = window.storedEnabled;
    QAbstractScrollArea::setFont(window.font);
    UserMode = userMode;

    ApplyThemeColors();
    applyWindowBackColor(p_.BackColorBkg);
    applyFrame();
    // A tooltip's bold and italic are always the cell's own; only the name
    // is kept.
    ToolTipFontName = window.font.family();
    // Clear runs before CalcLayoutMetrics, which scans the row table for images, and the caption
    // bar is drawn after the metrics give it its height.
    Clear();
    CalcLayoutMetrics();
    DrawCaptionBar();
    if (userMode)
        startRunTime();
}

// Only a grid loaded at run time takes input, scroll bars and the hand cursor.
void RecordGrid::startRunTime() {
    HookWindow();
    AttachScrollBars();
    ApplyScrollBarStyle(1);
    // Both bars get a large change of 5 and a range of 0 until rows are added.
    SBLargeChange(0, 5);
    SBLargeChange(1, 5);
    SetScrollBarRange(1, 0);
    SetScrollBarRange(0, 0);
    MouseIcon = QCursor(Qt::PointingHandCursor);
    HasMouseIcon = true;
}

void RecordGrid::writeProperties(PropertyStore& store) const {
    // Each write is given its default as the third argument; for the fonts that default is the
    // ambient font at save time, and an unset font pointer goes out as an invalid variant.
    const QVariant ambient = QVariant::fromValue(*AmbientFont());
    const auto font = [](const GridFont& f) { return f ? QVariant::fromValue(*f) : QVariant(); };
    store.write("Font", font(p_.Font), ambient);
    store.write("FontHeader", font(p_.FontHeader), ambient);
    store.write("ApplySelectionToImages", p_.ApplySelectionToImages, false);
    store.write("BackColor", p_.BackColor, qint32(0x80000005));
    store.write("BackColorBkg", p_.BackColorBkg, qint32(0x8000000C));
    store.write("BackColorEdit", p_.BackColorEdit, qint32(0x80000018));
    store.write("BackColorSel", p_.BackColorSel, qint32(0x8000000D));
    store.write("ForeColor", p_.ForeColor, qint32(0x80000008));
    store.write("ForeColorEdit", p_.ForeColorEdit, qint32(0x80000017));
    store.write("ForeColorHdr", p_.ForeColorHdr, qint32(0x80000008));
    store.write("ForeColorSel", p_.ForeColorSel, qint32(0x8000000E));
    store.write("BackColorEvenRows", p_.BackColorEvenRows, 0x00EDEBE0);
    store.write("BackColorEvenRowsEnabled", p_.BackColorEvenRowsEnabled, true);
    store.write("CustomColorFrom", p_.ThemeCustomColorFrom, PlainColorFrom);
    store.write("CustomColorTo", p_.ThemeCustomColorTo, PlainColorTo);
    store.write("GridColor", p_.GridColor, 0x00C0C0C0);
    store.write("ProgressBarColor", p_.CellProgressBarColor, 0x008080FF);
    store.write("AlphaBlendSelection", p_.AlphaBlendSelection, false);
    store.write("BorderStyle", p_.BorderStyle, 1);
    store.write("DisplayEllipsis", p_.DisplayEllipsis, true);
    store.write("FocusRectMode", p_.FocusRectMode, 0);
    store.write("FocusRectColor", p_.FocusRectColor, 0x0000FFFF);
    store.write("FocusRectStyle", p_.FocusRectStyle, 1);
    store.write("GridLines", p_.GridLines, 1);
    store.write("GridLineWidth", p_.GridLineWidth, 1);
    store.write("ThemeColor", p_.ThemeColor, 6);
    store.write("ThemeStyle", p_.ThemeStyle, 2);
    store.write("ShowColumnHeaders", p_.ColumnHeaders, true);
    store.write("CenterRowImage", p_.CenterRowImage, true);
    store.write("ScrollBars", p_.ScrollBars, 2);
    store.write("MinVerticalOffset", p_.MinVerticalOffset, 2);
    store.write("ColumnHeaderLines", p_.ColumnHeaderLines, 1);
    store.write("Caption", p_.Caption, QString());
    store.write("CaptionAlignment", p_.CaptionAlignment, 5);
    store.write("Appearance", WindowAppearance, 1);
    store.write("ColumnHeaderSmall", p_.ColumnHeaderSmall);
    store.write("ScrollBarStyle", p_.ScrollBarStyle, 0);
    store.write("TotalsLineShow", p_.TotalsLineShow);
    store.write("FocusRowHighlightKeepTextForecolor", p_.FocusRowHighlightKeepTextForecolor);
    store.write("ShowRowNumbers", p_.ShowRowNumbers);
    store.write("ShowRowNumbersVary", p_.ShowRowNumbersVary);
    store.write("AllowColumnResizing", p_.AllowColumnResizing, false);
    store.write("AllowRowResizing", p_.AllowRowResizing, false);
    store.write("AllowWordWrap", p_.AllowWordWrap, false);
    store.write("Checkboxes", p_.RowCheckBoxes, false);
    store.write("ColumnSwap", p_.AllowColumnSwap, false);
    store.write("ColumnDrag", p_.AllowColumnDrag, false);
    store.write("ColumnSort", p_.AllowColumnSort, false);
    store.write("Editable", p_.AllowEdit, false);
    store.write("AllowDelete", p_.AllowDelete, false);
    store.write("AllowInsert", p_.AllowInsert, false);
    store.write("EditTrigger", p_.EditTrigger, 52);
    store.write("EditMove", p_.EditMove, 0);
    store.write("FullRowSelect", p_.FocusRowHighlight, true);
    store.write("FocusRowHighlightStyle", p_.FocusRowHighlightStyle, 0);
    store.write("HideSelection", p_.FocusRectHide, false);
    store.write("HotHeaderTracking", p_.AllowColumnHover, true);
    store.write("MultiSelect", p_.MultiSelect, qint16(0));
    store.write("ScrollTrack", p_.ScrollTrack, true);
    store.write("AutoToolTips", p_.AutoToolTips, true);
    // The Enabled key receives the widget's enabled state here and StoredEnabled further down,
    // matching the two reads of that key on loading.
    store.write("Enabled", isEnabled(), true);
    store.write("FreezeAtCol", p_.FreezeAtCol, qint16(-1));
    store.write("CacheIncrement", p_.CacheIncrement, 10);
    store.write("Enabled", StoredEnabled, true);
    store.write("MaxLineCount", p_.MaxLineCount, 0);
    store.write("MinRowHeight", p_.MinRowHeight, 0);
    store.write("ScaleUnits", p_.ScaleUnits, 1);
    store.write("SearchColumn", p_.SearchColumn, 0);
}

// Maps locale-information codes to values of the default QLocale; a code neither listed nor in the
// day or month ranges gives an empty string.
QString RecordGrid::GetInfo(qint32 lInfo) const {
    const QLocale locale;
    switch (lInfo) {
    case 0x2: return QLocale::languageToString(locale.language());           // language
    case 0x3: return locale.name().left(2).toUpper();                          // abbreviated language
    case 0x4: return locale.nativeLanguageName();
    case 0x6: return QLocale::territoryToString(locale.territory());
    case 0x8: return locale.nativeTerritoryName();
    // The list separator is always a comma, whatever the locale.
    case 0xC: return QStringLiteral(",");                                       // list separator
    case 0xE: return locale.decimalPoint();
    case 0xF: return locale.groupSeparator();
    case 0x14: return locale.currencySymbol(QLocale::CurrencySymbol);
    case 0x15: return locale.currencySymbol(QLocale::CurrencyIsoCode);
    case 0x1F: return locale.dateFormat(QLocale::ShortFormat);
    case 0x20: return locale.dateFormat(QLocale::LongFormat);
    case 0x28: return locale.amText();
    case 0x29: return locale.pmText();
    case 0x50: return locale.positiveSign();
    case 0x51: return locale.negativeSign();
    case 0x1001: return QLocale::languageToString(locale.language());        // English name of the language
    case 0x1002: return QLocale::territoryToString(locale.territory());      // English name of the country
    case 0x1003: return locale.timeFormat(QLocale::LongFormat);
    default: break;
    }
    // Each range is offset so its first code is day 1, Monday in QLocale: 0x2A gives Monday's long
    // name and 0x30 Sunday's.
    if (lInfo >= 0x2A && lInfo <= 0x30)   // day names, Monday first
        return locale.dayName(lInfo - 0x2A + 1, QLocale::LongFormat);
    if (lInfo >= 0x31 && lInfo <= 0x37)
        return locale.dayName(lInfo - 0x31 + 1, QLocale::ShortFormat);
    // Twelve codes each for long and short month names: 0x38 gives January, 0x43 December, and
    // 0x44 January again in short form.
    if (lInfo >= 0x38 && lInfo <= 0x43)
        return locale.monthName(lInfo - 0x38 + 1, QLocale::LongFormat);
    if (lInfo >= 0x44 && lInfo <= 0x4F)
        return locale.monthName(lInfo - 0x44 + 1, QLocale::ShortFormat);
    return QString();
}

void RecordGrid::UserControl_Resize() {
    // Nothing happens while ScrollBarWindow is 0; otherwise the view scrolls to the current row,
    // or to the first row when there is no current row but rows exist, and is then refreshed.
    if (ScrollBarWindow == 0)
        return;
    if (CurrentRow != -1)
        SetScrollBarPos(1, CurrentRow);
    else if (Rows() > 0)
        SetScrollBarPos(1, 0);
    Refresh();
}

}
