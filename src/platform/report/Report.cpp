#include "platform/report/Report.h"

#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/WriteFailure.h"
#include "platform/ui/WorkProgress.h"
#include "platform/values/Formats.h"

#include <QCache>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextLayout>
#include <algorithm>
#include <limits>
#include <cmath>
#include <ctime>
#include <optional>

#include <sys/stat.h>

namespace report {
namespace {

QFont fontOf(const ReportObject& o) {
    QFont font(o.fontFamily);
    // Lengths are twips and a point is 20 of them; the painter's scale does the rest.
    font.setPixelSize(std::max(1, int(std::nearbyint(o.fontSize * 20))));
    font.setBold(o.bold);
    font.setItalic(o.italic);
    font.setUnderline(o.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// `pages` below 0: the layout is not done, and -pages pages are known so far.
QString expand(const QString& text, int page, int pages, int row, int rows, const RowSource& source, int dataRow) {
    if (!text.contains(QLatin1Char('{')))
        return text;
    QString out = text;
    static const QRegularExpression valueMark(QStringLiteral("\\{=([A-Za-z0-9_]+)\\}"));
    bool anyValue = false, anyMark = false;
    for (auto it = valueMark.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString value = formatValue(source.value(dataRow, m.captured(1)), {});
        anyMark = true;
        anyValue = anyValue || !value.isEmpty();
        out.replace(m.captured(0), value);
    }
    // A line of values with nothing in them is left out, captions and all.
    if (anyMark && !anyValue)
        return {};
    out.replace(QLatin1String("{page}"), QString::number(page + 1));
    out.replace(QLatin1String("{pages}"), pages < 0 ? QString::number(-pages) + QLatin1Char('+') : QString::number(pages));
    out.replace(QLatin1String("{row}"), row >= 0 ? QString::number(row + 1) : QString());
    out.replace(QLatin1String("{rows}"), QString::number(rows));
    return out;
}

// Drawn as one line: a text too wide for its rectangle is drawn smaller until
// it fits, so that it is never cut.
QFont fittedFont(const ReportObject& o, const QFont& font, const QFontMetricsF& metrics, const QString& text) {
    const int flags = int(o.align) | (o.wrap ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
    auto fits = [&](const QFontMetricsF& m) {
        if (!o.wrap)
            return m.horizontalAdvance(text) <= o.rect.width() + 0.5;
        const QRectF used = m.boundingRect(o.rect, flags, text);
        return used.width() <= o.rect.width() + 0.5 && used.height() <= o.rect.height() + 0.5;
    };
    if (fits(metrics))
        return font;
    QFont smaller = font;
    int size = font.pixelSize();
    if (!o.wrap) {
        // Widths scale with the size: start near the answer.
        size = std::max(1, int(size * o.rect.width() / std::max(1.0, metrics.horizontalAdvance(text))));
        smaller.setPixelSize(size);
    }
    while (size > 1) {
        smaller.setPixelSize(size);
        if (fits(QFontMetricsF(smaller)))
            break;
        size = std::max(1, std::min(size - 1, int(size * 0.95)));
    }
    smaller.setPixelSize(size);
    return smaller;
}

// A page recorded for the preview writes out every font it is handed and
// reads each back when shown; most texts of a band share one font, so it is
// handed over only when it changes.
void useFont(QPainter& painter, const QFont& font) {
    if (!(painter.font() == font))
        painter.setFont(font);
}

QString oneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// The preview records its pages and lays each recorded text out anew as it
// shows them, placing it by the ascent of the fonts the text was set in: a
// text that falls back to a script's own font (Tamil in a font taller than
// the row's) lands lower or higher than on paper, across the row's rule. On
// such a recording a text that needs another font is handed over as its
// shaped glyphs, which keep the places worked out here.
bool fallsBack(QPainter& painter, const QString& text) {
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Picture)
        return false;
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; }))
        return false;
    // The font itself, without the fonts it falls back to.
    const QRawFont own = QRawFont::fromFont(painter.font());
    const QList<uint> characters = text.toUcs4();
    return std::any_of(characters.begin(), characters.end(), [&](uint c) {
        return !QChar::isSpace(c) && !own.supportsCharacter(c);
    });
}

void drawGlyphs(QPainter& painter, const QTextLayout& layout, const QPointF& origin) {
    for (const QGlyphRun& run : layout.glyphRuns())
        painter.drawGlyphRun(origin, run);
}

// One line of text on its baseline.
void drawLine(QPainter& painter, const QPointF& baseline, const QString& text) {
    if (!fallsBack(painter, text)) {
        painter.drawText(baseline, text);
        return;
    }
    QTextLayout layout(text, painter.font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    drawGlyphs(painter, layout, baseline - QPointF(0, line.ascent()));
}

// Text broken into lines within `rect`, aligned there as `flags` say.
void drawWrapped(QPainter& painter, const QRectF& rect, int flags, const QString& text) {
    if (!fallsBack(painter, text)) {
        painter.drawText(rect, flags, text);
        return;
    }
    QTextLayout layout(oneLine(text), painter.font());
    QTextOption option(Qt::Alignment(flags) & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    const double free = rect.height() - height;
    const double top = (flags & Qt::AlignBottom) ? free : (flags & Qt::AlignVCenter) ? free / 2 : 0;
    drawGlyphs(painter, layout, rect.topLeft() + QPointF(0, top));
}

// Lays `text` out in lines no wider than `width`, breaking between words
// where it can and inside a word only when the word alone is too wide.
void layOut(QTextLayout& layout, const QFont& font, const ReportObject& o, double lineHeight) {
    layout.setFont(font);
    QTextOption option(o.align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(o.rect.width());
        line.setPosition(QPointF(0, i * lineHeight));
    }
    layout.endLayout();
}

// Whether a character is printable Latin-1: the control characters (C0 and
// C1) are in no font, and asking for one sends the font system searching
// every font of the machine for it.
bool printableLatin(char16_t c) { return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff); }

// The advances of the printable Latin-1 characters of a font, measured once a font.
std::shared_ptr<const QVector<double>> latinAdvances(const QFont& font, const QFontMetricsF& metrics) {
    static QHash<QString, std::shared_ptr<const QVector<double>>> known;
    const QString key = font.key();
    auto found = known.constFind(key);
    if (found == known.constEnd()) {
        auto advances = std::make_shared<QVector<double>>(256, 0.0);
        for (char16_t c = 0x20; c <= 0xff; ++c)
            if (printableLatin(c))
                (*advances)[c] = metrics.horizontalAdvance(QChar(c));
        found = known.insert(key, advances);
    }
    return *found;
}

// A plain text whose characters' advances add up to well inside its place
// fits it without being measured, as most values of a list do (measuring
// shapes the whole text). The room spared covers a pair of characters that a
// font sets further apart than their advances.
bool surelyFits(const QVector<double>& latin, const QString& text, double width) {
    double sum = 0;
    for (const QChar c : text) {
        if (!printableLatin(c.unicode()))
            return false;
        sum += latin[c.unicode()];
    }
    return sum * 1.05 + 1 <= width;
}

int lineCount(const ReportObject& o, const QFont& font, const QFontMetricsF& metrics, const QVector<double>& latin,
              const QString& text) {
    if (text.isEmpty() || o.rect.isEmpty())
        return 1;
    const bool breaks = text.contains(QLatin1Char('\n'));
    if (!breaks && (surelyFits(latin, text, o.rect.width()) || metrics.horizontalAdvance(text) <= o.rect.width() + 0.5))
        return 1;
    QTextLayout layout(oneLine(text));
    layOut(layout, font, o, metrics.lineSpacing());
    return std::max(1, layout.lineCount());
}

// A label's text in at most `o.lines` lines at its own size, centred in its
// rectangle as a block; what does not fit ends the last line with "…".
void drawClamped(QPainter& painter, const ReportObject& o, const QFont& font, const QFontMetricsF& metrics,
                 const QString& text) {
    const QString shown = oneLine(text);
    QTextLayout layout(shown);
    layOut(layout, font, o, metrics.lineSpacing());
    const int room = std::max(1, int((o.rect.height() + 0.5) / metrics.lineSpacing()));
    const int count = std::min({layout.lineCount(), o.lines, room});
    const double blockHeight = (count - 1) * metrics.lineSpacing() + metrics.height();
    const double top = o.rect.top() + (o.rect.height() - blockHeight) / 2 + metrics.ascent();
    const Qt::Alignment h = o.align & Qt::AlignHorizontal_Mask;
    painter.save();
    painter.setClipRect(o.rect);   // never over the barcode below
    useFont(painter, font);
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout.lineAt(i);
        const bool last = i == count - 1;
        QString part = last ? shown.mid(line.textStart()) : shown.mid(line.textStart(), line.textLength());
        if (last && count < layout.lineCount())
            part = metrics.elidedText(part.simplified(), Qt::ElideRight, o.rect.width());
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        const double width = metrics.horizontalAdvance(part);
        const double free = o.rect.width() - width;
        const double x = o.rect.left() + ((h & Qt::AlignRight) ? free : (h & Qt::AlignHCenter) ? free / 2 : 0);
        drawLine(painter, QPointF(x, top + i * metrics.lineSpacing()), part);
    }
    painter.restore();
}

void drawText(QPainter& painter, const ReportObject& o, const QFont& font, const QFontMetricsF& metrics,
              const QString& text, int lines) {
    if (text.isEmpty() || o.rect.isEmpty())
        return;
    painter.setPen(o.color);
    if (o.grow && lines > 1) {
        const QString shown = oneLine(text);
        QTextLayout layout(shown);
        layOut(layout, font, o, metrics.lineSpacing());
        useFont(painter, font);
        // The first line sits where a single line would; the rest follow below.
        const double top = o.rect.top() + (o.rect.height() - metrics.height()) / 2 + metrics.ascent();
        const Qt::Alignment h = o.align & Qt::AlignHorizontal_Mask;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const double free = o.rect.width() - line.naturalTextWidth();
            const double x = o.rect.left() + ((h & Qt::AlignRight) ? free : (h & Qt::AlignHCenter) ? free / 2 : 0);
            QString part = shown.mid(line.textStart(), line.textLength());
            while (!part.isEmpty() && part.back().isSpace())   // the break's blank or line separator
                part.chop(1);
            drawLine(painter, QPointF(x, top + line.y()), part);
        }
        return;
    }
    if (o.wrap && o.lines > 0) {
        drawClamped(painter, o, font, metrics, text);
        return;
    }
    if (o.wrap) {
        useFont(painter, fittedFont(o, font, metrics, text));
        drawWrapped(painter, o.rect, int(o.align) | Qt::TextWordWrap, text);
        return;
    }
    // One line, placed here rather than by QPainter's rectangle layout, which
    // would measure it a second time.
    QString line = text;
    if (line.contains(QLatin1Char('\n')))
        line = line.simplified();
    const Qt::Alignment h = o.align & Qt::AlignHorizontal_Mask;
    // A growing text known to fit one line needs no measure at all when it starts at the left.
    const bool fits = o.grow && lines == 1;
    double width = (fits && !(h & (Qt::AlignRight | Qt::AlignHCenter))) ? 0 : metrics.horizontalAdvance(line);
    QFont shown = font;
    QFontMetricsF m = metrics;
    if (!fits && width > o.rect.width() + 0.5) {
        shown = fittedFont(o, font, metrics, line);
        m = QFontMetricsF(shown);
        width = m.horizontalAdvance(line);
    }
    const double free = o.rect.width() - width;
    const double x = o.rect.left() + ((h & Qt::AlignRight) ? free : (h & Qt::AlignHCenter) ? free / 2 : 0);
    useFont(painter, shown);
    drawLine(painter, QPointF(x, o.rect.top() + (o.rect.height() - m.height()) / 2 + m.ascent()), line);
}

bool hasValueMark(const QString& text) { return text.contains(QLatin1String("{=")); }

bool isGrowing(const ReportObject& o) { return o.grow && (o.kind == ObjectKind::Text || o.kind == ObjectKind::Field); }

void drawPicture(QPainter& painter, const ReportObject& o, const QImage& image, const PictureDrawing& drawing) {
    if (image.isNull())
        return;
    QRectF target = o.rect;
    if (o.nativeSize) {
        QSizeF size = QSizeF(image.size()) * 15.0;
        if (size.width() > o.rect.width() || size.height() > o.rect.height())
            size.scale(o.rect.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(o.rect.center().x() - size.width() / 2, o.rect.top()), size);
    } else if (o.keepAspect) {
        QSizeF size = QSizeF(image.size()).scaled(o.rect.size(), Qt::KeepAspectRatio);
        target = QRectF(o.rect.topLeft(), size);
        target.moveCenter(o.rect.center());
    }
    if (drawing) {
        drawing(painter, target);
        return;
    }
    // Barcodes must keep sharp module edges: never smooth them when scaling.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image);
}

}  // namespace

QString formatValue(const QVariant& value, const QString& format) { return values::layoutValue(value, format); }

namespace {

// Labels show the same pictures at every drawing of their pages (the preview,
// a print, a PDF): a picture is read and decoded again only when its file has
// changed since. A file renamed over it is another file (its own inode); one
// rewritten in place has a new modification time or size. But a file's times
// move in steps of the file clock (a few milliseconds here, two seconds on
// some shared disks), so a rewrite of the same size within a step looks
// unchanged: while the file was that recent when it was kept, its bytes are
// compared too.
constexpr qint64 FileClockStepNs = 3'000'000'000;

struct Decoded {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    QImage image;
    bool recent = false;   // modified within a file-clock step of being kept
    size_t digest = 0;     // of the file's bytes, kept when recent
    bool same(const struct stat& now) const {
        return device == now.st_dev && inode == now.st_ino && size == now.st_size &&
               modified.tv_sec == now.st_mtim.tv_sec && modified.tv_nsec == now.st_mtim.tv_nsec;
    }
};

QCache<QString, Decoded>& decodedPictures() {
    static QCache<QString, Decoded> decoded(64 * 1024);   // in kilobytes of pictures
    return decoded;
}

bool statFile(const QString& path, struct stat& now) {
    return ::stat(QFile::encodeName(path).constData(), &now) == 0 && S_ISREG(now.st_mode);
}

bool withinAStep(const struct stat& now) {
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    const qint64 age = (qint64(clock.tv_sec) - now.st_mtim.tv_sec) * 1'000'000'000 + (clock.tv_nsec - now.st_mtim.tv_nsec);
    return age < FileClockStepNs;
}

std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void keepDecoded(const QString& path, const struct stat& now, const QImage& image, const QByteArray* bytes) {
    auto* kept = new Decoded{now.st_dev, now.st_ino, now.st_size, now.st_mtim, image};
    if (withinAStep(now)) {
        const std::optional<QByteArray> read = bytes ? std::optional<QByteArray>(*bytes) : readWhole(path);
        if (!read) {
            delete kept;
            return;
        }
        kept->recent = true;
        kept->digest = qHash(*read);
    }
    decodedPictures().insert(path, kept, std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

}  // namespace

QImage loadPicture(const QString& path) {
    struct stat now {};
    if (path.isEmpty() || !statFile(path, now))
        return {};
    Decoded* known = decodedPictures().object(path);
    if (known && known->same(now) && !known->recent)
        return known->image;
    const std::optional<QByteArray> bytes = readWhole(path);
    if (!bytes)
        return {};
    if (known && known->same(now) && known->digest == qHash(*bytes)) {
        known->recent = withinAStep(now);
        return known->image;
    }
    const QImage image = QImage::fromData(*bytes);
    keepDecoded(path, now, image, &*bytes);
    return image;
}

void rememberPicture(const QString& path, const QImage& image) {
    struct stat now {};
    if (!path.isEmpty() && statFile(path, now))
        keepDecoded(path, now, image, nullptr);
}

QImage knownPicture(const QString& path) {
    struct stat now {};
    if (path.isEmpty() || !statFile(path, now))
        return {};
    Decoded* known = decodedPictures().object(path);
    if (!known || !known->same(now))
        return {};
    if (known->recent) {
        const std::optional<QByteArray> bytes = readWhole(path);
        if (!bytes || known->digest != qHash(*bytes))
            return {};
        known->recent = withinAStep(now);
    }
    return known->image;
}

// A report's layout and rows never change after it is made, so its pages, laid
// out as they are first asked for, and the bands kept of the pages drawn last
// stay true for its whole life.
Report::Report(Layout layout, RowSource rows) : layout_(std::move(layout)), rows_(std::move(rows)) { prepare(); }

void Report::setSectionHook(const QString& section, SectionHook hook) { hooks_.insert(section, std::move(hook)); }

void Report::prepare() {
    prepared_.clear();
    for (const Section& section : layout_.sections) {
        QVector<Prepared> objects;
        objects.reserve(section.objects.size());
        for (const ReportObject& o : section.objects) {
            Prepared p;
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Field) {
                p.font = fontOf(o);
                p.metrics = QFontMetricsF(p.font);
                p.latin = latinAdvances(p.font, p.metrics);
                if (o.kind == ObjectKind::Field)
                    p.column = rows_.indexOf(o.field);
            }
            objects << p;
        }
        prepared_ << objects;
    }
}

void prepareFonts(const Layout& layout, double pixelsPerTwip) {
    static const QString printable = [] {
        QString s;
        for (char16_t c = 0x21; c < 0x7f; ++c)
            s += QChar(c);
        return s;
    }();
    // The printable ASCII characters drawn in each font at the scale they
    // will be shown at: their glyphs are then ready in the font's cache.
    QImage sheet(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    painter.scale(pixelsPerTwip, pixelsPerTwip);
    QHash<QString, bool> done;
    for (const Section& section : layout.sections)
        for (const ReportObject& o : section.objects) {
            if (o.kind != ObjectKind::Text && o.kind != ObjectKind::Field)
                continue;
            const QFont font = fontOf(o);
            if (std::exchange(done[font.key()], true))
                continue;
            latinAdvances(font, QFontMetricsF(font));
            painter.setFont(font);
            // Each glyph is kept at each of the places within a pixel that text falls on.
            for (int quarter = 0; quarter < 4; ++quarter)
                painter.drawText(QPointF(quarter / (4 * pixelsPerTwip), 0), printable);
        }
}

const QVector<Report::Prepared>& Report::prepared(const Section* section) const {
    return prepared_[int(section - layout_.sections.constData())];
}

QString Report::objectText(const ReportObject& o, const Prepared& prep, int page, int pages, int row, int dataRow) const {
    if (o.kind == ObjectKind::Field)
        return formatValue(rows_.value(dataRow, prep.column), o.format);
    return expand(o.text, page, pages == 0 ? 1 : pages, row, rows_.count(), rows_, dataRow);
}

QVector<quint16> Report::lineCounts(const Section& section, int dataRow, int page, int pages, int row) const {
    QVector<quint16> lines;
    const QVector<Prepared>& prep = prepared(&section);
    bool more = false;
    for (int i = 0; i < section.objects.size(); ++i) {
        const ReportObject& o = section.objects[i];
        if (!isGrowing(o))
            continue;
        const int n = lineCount(o, prep[i].font, prep[i].metrics, *prep[i].latin, objectText(o, prep[i], page, pages, row, dataRow));
        lines << quint16(std::min(n, 65535));
        more = more || n > 1;
    }
    if (!more)
        lines.clear();
    return lines;
}

namespace {

// How far each object of a grown band moves down (`shift`) and how much
// taller it becomes (`stretch`): an object below a growing text moves down
// with it; a box or line reaching below it stretches; the band grows by the
// most any of them needs.
struct Placement {
    QVector<double> shift, stretch;
    double extra = 0;
};

double topOf(const ReportObject& o) { return std::min(o.rect.top(), o.rect.bottom()); }
double bottomOf(const ReportObject& o) { return std::max(o.rect.top(), o.rect.bottom()); }

Placement place(const Section& section, const QVector<quint16>& lines, const QVector<double>& lineHeights) {
    const int count = int(section.objects.size());
    Placement p;
    p.shift.fill(0, count);
    p.stretch.fill(0, count);
    if (lines.isEmpty())
        return p;
    // Growing objects by their top, each with its own growth.
    struct Grower { int index; double grow; };
    QVector<Grower> growers;
    int k = 0;
    for (int i = 0; i < count; ++i) {
        const ReportObject& o = section.objects[i];
        if (!isGrowing(o))
            continue;
        const int n = lines.value(k);
        growers << Grower{i, n > 1 ? (n - 1) * lineHeights[k] : 0.0};
        ++k;
    }
    std::sort(growers.begin(), growers.end(),
              [&](const Grower& a, const Grower& b) { return topOf(section.objects[a.index]) < topOf(section.objects[b.index]); });
    // The push each grower passes on: its own shift plus its growth.
    QVector<double> push(count, 0);
    auto shiftAt = [&](double y, int self) {
        double s = 0;
        for (const Grower& g : growers)
            if (g.index != self && bottomOf(section.objects[g.index]) <= y + 1)
                s = std::max(s, push[g.index]);
        return s;
    };
    for (const Grower& g : growers) {
        p.shift[g.index] = shiftAt(topOf(section.objects[g.index]), g.index);
        push[g.index] = p.shift[g.index] + g.grow;
        p.extra = std::max(p.extra, push[g.index]);
    }
    for (int i = 0; i < count; ++i) {
        const ReportObject& o = section.objects[i];
        if (isGrowing(o))
            continue;
        p.shift[i] = shiftAt(topOf(o), i);
        if (o.kind == ObjectKind::Box || o.kind == ObjectKind::Line)
            p.stretch[i] = shiftAt(bottomOf(o), i) - p.shift[i];
    }
    return p;
}

}  // namespace

double Report::growth(const Section& section, const QVector<quint16>& lines) const {
    if (lines.isEmpty())
        return 0;
    QVector<double> heights;
    const QVector<Prepared>& prep = prepared(&section);
    for (int i = 0; i < section.objects.size(); ++i)
        if (isGrowing(section.objects[i]))
            heights << prep[i].metrics.lineSpacing();
    return place(section, lines, heights).extra;
}

bool Report::isBlankRow(const Section& section, int row) const {
    static const QRegularExpression valueMark(QStringLiteral("\\{=([A-Za-z0-9_]+)\\}"));
    bool anyData = false;
    const QVector<Prepared>& prep = prepared(&section);
    for (int i = 0; i < section.objects.size(); ++i) {
        const ReportObject& o = section.objects[i];
        if (o.kind == ObjectKind::Field) {
            anyData = true;
            if (!formatValue(rows_.value(row, prep[i].column), o.format).isEmpty())
                return false;
        } else if (o.kind == ObjectKind::Text && hasValueMark(o.text)) {
            anyData = true;
            for (auto it = valueMark.globalMatch(o.text); it.hasNext();)
                if (!formatValue(rows_.value(row, it.next().captured(1)), {}).isEmpty())
                    return false;
        }
    }
    return anyData;
}

// The next row from `row` on that prints: a detail row with nothing in its
// fields is left out. The row count when none is left.
int Report::nextShown(const Section& detail, int row) const {
    while (hasRow(row) && !detail.keepEmpty && isBlankRow(detail, row))
        ++row;
    return row;
}

bool Report::hasRow(int row) const {
    while (row >= rows_.count() && rows_.readMore()) {
    }
    return row < rows_.count();
}

const Section* Report::detailSection() const {
    const Section* detail = layout_.sectionOfKind(SectionKind::Detail);
    return detail && detail->height > 0 ? detail : nullptr;
}

double Report::placeHeaders(int page, int headerRow, QList<Band>* bands) const {
    double y = layout_.marginTop;
    for (const SectionKind kind : {SectionKind::ReportHeader, SectionKind::PageHeader}) {
        const Section* section = layout_.sectionOfKind(kind);
        if (!section || (kind == SectionKind::ReportHeader && page != 0))
            continue;
        Band band{section, -1, headerRow, layout_.marginLeft, y, lineCounts(*section, headerRow, page, page + 1, -1)};
        y += section->height + growth(*section, band.lines);
        if (bands)
            bands->append(band);
    }
    return y;
}

double Report::nextGroup(const Section& detail, int page, int& row, int end, QVector<int>& group,
                         QVector<QVector<quint16>>& lines) const {
    group.clear();
    lines.clear();
    // Every row of a band of labels shares the tallest one's height.
    double height = detail.height;
    const int across = std::max(1, detail.across);
    while (group.size() < across) {
        row = nextShown(detail, row);
        if (row >= end || !hasRow(row))
            break;
        group << row;
        lines << lineCounts(detail, row, page, page + 1, row);
        height = std::max(height, detail.height + growth(detail, lines.last()));
        ++row;
    }
    return height;
}

double Report::footerTop() const {
    const Section* pageFooter = layout_.sectionOfKind(SectionKind::PageFooter);
    return layout_.pageSize.height() - layout_.marginBottom - (pageFooter ? pageFooter->height : 0);
}

// The row a page's headers read: its first printed row; past the last one, the last.
int Report::headerRowAt(int row) const {
    if (row < rows_.count())
        return row;
    return paging_.lastShown >= 0 ? paging_.lastShown : rows_.count() == 0 ? -1 : 0;
}

void Report::startLayout() const {
    const Section* detail = detailSection();
    if (!detail)
        hasRow(std::numeric_limits<int>::max());   // the headers and footers read the last row
    const int firstShown = detail ? nextShown(*detail, 0) : rows_.count();
    pages_.append(PageMark{firstShown, firstShown, headerRowAt(firstShown), false});
    paging_.y = placeHeaders(0, pages_.last().headerRow, nullptr);
    paging_.started = true;
}

bool Report::layOutBand() const {
    if (!paging_.started)
        startLayout();
    if (paging_.done)
        return false;
    const Section* detail = detailSection();
    if (!detail) {
        finishLayout();
        return false;
    }
    const double bottom = footerTop();
    auto room = [&](double y, double height) { return y + height <= bottom + 0.5; };
    int& row = paging_.row;
    const int groupStart = nextShown(*detail, row);
    // Rows still to come are read as the layout reaches them.
    constexpr int AllRows = std::numeric_limits<int>::max();
    double height = nextGroup(*detail, int(pages_.size()) - 1, row, AllRows, paging_.group, paging_.lines);
    if (paging_.group.isEmpty()) {
        finishLayout();
        return false;
    }
    // A band too tall for any page still gets a page of its own.
    if (!room(paging_.y, height) && paging_.detailOnPage) {
        pages_.append(PageMark{groupStart, groupStart, groupStart, false});
        paging_.y = placeHeaders(int(pages_.size()) - 1, groupStart, nullptr);
        paging_.detailOnPage = false;
        // Measured again on the page that prints it, as drawing does.
        row = groupStart;
        height = nextGroup(*detail, int(pages_.size()) - 1, row, AllRows, paging_.group, paging_.lines);
    }
    paging_.detailOnPage = true;
    pages_.last().end = row;
    paging_.lastShown = paging_.group.last();
    paging_.y += height;
    return true;
}

void Report::finishLayout() const {
    if (const Section* reportFooter = layout_.sectionOfKind(SectionKind::ReportFooter)) {
        const int page = int(pages_.size()) - 1;
        const QVector<quint16> lines = lineCounts(*reportFooter, rows_.count() - 1, page, page + 1, -1);
        if (!(paging_.y + reportFooter->height + growth(*reportFooter, lines) <= footerTop() + 0.5)) {
            const int after = pages_.last().end;
            pages_.append(PageMark{after, after, headerRowAt(rows_.count()), false});
        }
        pages_.last().reportFooter = true;
    }
    paging_.done = true;
    paging_.group = {};
    paging_.lines = {};
}

int Report::pagesLaidOut() const {
    if (!paging_.started)
        startLayout();
    // The last page takes rows until the next one begins.
    return paging_.done ? int(pages_.size()) : int(pages_.size()) - 1;
}

void Report::layOutPages(int pages) const {
    while (!paging_.done && pagesLaidOut() < pages)
        layOutBand();
}

void Report::layOutRows(int rows) const {
    while (!paging_.done && paging_.row < rows)
        layOutBand();
}

bool Report::layOutSome(const std::function<bool()>& enough) const {
    for (int bands = 0; !paging_.done; ++bands) {
        layOutBand();
        // The clock is read now and then: a band of one row costs microseconds.
        if (bands % 16 == 15 && enough())
            break;
    }
    return paging_.done;
}

void Report::layOutAll(bool stoppable) const {
    if (paging_.done)
        return;
    ui::WorkProgress progress;
    if (stoppable)
        progress.allowStop();
    progress.stage(QStringLiteral("Laying out the pages"), rows_.expectedCount());
    while (layOutBand()) {
        progress.step(paging_.row);
        progress.throwIfStopped();
    }
}

int Report::pageCount() const {
    layOutAll(false);
    return int(pages_.size());
}

QList<Report::Band> Report::bandsOf(int page) const {
    for (const auto& [number, bands] : bandCache_)
        if (number == page)
            return bands;
    const PageMark& mark = pages_[page];
    QList<Band> bands;
    double y = placeHeaders(page, mark.headerRow, &bands);
    int last = -1;
    if (const Section* detail = detailSection()) {
        QVector<int> group;
        QVector<QVector<quint16>> lines;
        for (int row = mark.first;;) {
            const double height = nextGroup(*detail, page, row, mark.end, group, lines);
            if (group.isEmpty())
                break;
            for (int k = 0; k < group.size(); ++k)
                bands.append(Band{detail, group[k], group[k], layout_.marginLeft + k * detail->acrossStep, y, lines[k]});
            last = group.last();
            y += height;
        }
    }
    if (mark.reportFooter) {
        const Section* reportFooter = layout_.sectionOfKind(SectionKind::ReportFooter);
        bands.append(Band{reportFooter, -1, rows_.count() - 1, layout_.marginLeft, y,
                          lineCounts(*reportFooter, rows_.count() - 1, page, page + 1, -1)});
    }
    if (const Section* pageFooter = layout_.sectionOfKind(SectionKind::PageFooter)) {
        // The footer reads the page's last row and keeps its height: its texts
        // fit it by size, not by growing.
        const double footerTop = layout_.pageSize.height() - layout_.marginBottom - pageFooter->height;
        bands.append(Band{pageFooter, -1, last, layout_.marginLeft, footerTop, {}});
    }
    // The pages on the screen are drawn again and again as it scrolls.
    bandCache_.push_front({page, bands});
    if (bandCache_.size() > 4)
        bandCache_.pop_back();
    return bands;
}

void Report::paintBand(QPainter& painter, const Band& band, int page) const {
    PictureSet pictures;
    if (band.row >= 0) {
        const auto hook = hooks_.constFind(band.section->name);
        if (hook != hooks_.constEnd() && *hook)
            (*hook)(rows_, band.row, pictures);
    }
    const Section& section = *band.section;
    const QVector<Prepared>& prep = prepared(band.section);
    Placement placement;
    if (!band.lines.isEmpty()) {
        QVector<double> heights;
        for (int i = 0; i < section.objects.size(); ++i)
            if (isGrowing(section.objects[i]))
                heights << prep[i].metrics.lineSpacing();
        placement = place(section, band.lines, heights);
    }
    const bool footer = section.kind == SectionKind::PageFooter;
    // A page shown before the last is laid out counts the pages known so far.
    const int pages = paging_.done ? int(pages_.size()) : -pagesLaidOut();
    // Only the origin is put back after the band: a saved and restored state
    // would hand every font over again at the next band. Each object sets the
    // pen, brush and font it draws with.
    const QTransform origin = painter.worldTransform();
    painter.translate(band.x, band.y);
    int growing = 0;
    for (int i = 0; i < section.objects.size(); ++i) {
        const ReportObject& source = section.objects[i];
        const ReportObject* o = &source;
        ReportObject moved;
        if (!placement.shift.isEmpty() && (placement.shift[i] != 0 || placement.stretch[i] != 0)) {
            moved = source;
            if (moved.kind == ObjectKind::Line) {
                // The upper end moves with what lies above it, the lower end as far as what lies above that.
                QPointF a = moved.rect.topLeft(), b = moved.rect.bottomRight();
                QPointF& upper = a.y() <= b.y() ? a : b;
                QPointF& lower = a.y() <= b.y() ? b : a;
                upper.ry() += placement.shift[i];
                lower.ry() += placement.shift[i] + placement.stretch[i];
                moved.rect = QRectF(a, b);
            } else {
                moved.rect.translate(0, placement.shift[i]);
                moved.rect.setHeight(moved.rect.height() + placement.stretch[i]);
            }
            o = &moved;
        }
        switch (o->kind) {
        case ObjectKind::Text:
        case ObjectKind::Field: {
            int lines = 0;   // not known: fit by size
            if (isGrowing(*o) && !footer) {
                lines = band.lines.isEmpty() ? 1 : band.lines.value(growing);
                ++growing;
            }
            if (pages < 0 && o->kind == ObjectKind::Text && o->text.contains(QLatin1String("{pages}")))
                drewPartialCount_ = true;
            drawText(painter, *o, prep[i].font, prep[i].metrics, objectText(*o, prep[i], page, pages, band.row, band.dataRow), lines);
            break;
        }
        case ObjectKind::Line:
            painter.setPen(QPen(o->color, o->penWidth));
            painter.drawLine(o->rect.topLeft(), o->rect.bottomRight());
            break;
        case ObjectKind::Box:
            painter.setPen(o->penWidth > 0 ? QPen(o->color, o->penWidth) : QPen(Qt::NoPen));
            painter.setBrush(o->fill.isValid() ? QBrush(o->fill) : QBrush(Qt::NoBrush));
            painter.drawRect(o->rect);
            painter.setBrush(Qt::NoBrush);
            break;
        case ObjectKind::Picture: {
            QImage image = pictures.value(o->name);
            // A drawing stands in only for the row's own picture.
            const PictureDrawing drawing = image.isNull() ? PictureDrawing() : pictures.drawings.value(o->name);
            if (image.isNull() && !o->file.isEmpty())
                image = loadPicture(sys::shippedFile(o->file));
            drawPicture(painter, *o, image, drawing);
            break;
        }
        }
    }
    painter.setWorldTransform(origin);
}

double textWidth(const ReportObject& style, const QString& text) {
    return QFontMetricsF(fontOf(style)).horizontalAdvance(text);
}

void Report::paintPage(QPainter& painter, int page, double scaleX, double scaleY) const {
    if (page < 0)
        return;
    layOutPages(page + 1);
    if (page >= pagesLaidOut())
        return;
    painter.save();
    // A hook that throws leaves the painter as it found it.
    const std::unique_ptr<QPainter, void (*)(QPainter*)> restore(&painter, [](QPainter* p) { p->restore(); });
    painter.scale(scaleX, scaleY);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Band& band : bandsOf(page))
        paintBand(painter, band, page);
}

void Report::preparePage(QPagedPaintDevice& device) const {
    const QPageSize size(QSizeF(layout_.pageSize.width() / 1440.0, layout_.pageSize.height() / 1440.0),
                         QPageSize::Inch, QString(), QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

void Report::print(QPrinter& printer) const {
    layOutAll(true);
    printer.setFullPage(true);
    preparePage(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(482, QStringLiteral("Printer error"));
    int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int to = printer.toPage() > 0 ? std::min(printer.toPage(), pageCount()) - 1 : pageCount() - 1;
    const double sx = printer.logicalDpiX() / 1440.0, sy = printer.logicalDpiY() / 1440.0;
    ui::WorkProgress progress;
    progress.stage(QStringLiteral("Printing the pages"), to - from + 1);
    for (int page = from; page <= to; ++page) {
        if (page > from)
            printer.newPage();
        paintPage(painter, page, sx, sy);
        progress.step(page - from + 1);
    }
    painter.end();
}

void Report::writePdf(const QString& path) const {
    // Laid out before the file is touched: stopped here, nothing is written.
    layOutAll(true);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(75, QStringLiteral("Path/File access error: ") + path);
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setCreator(sys::appTitle());
        writer.setTitle(layout_.name);
        preparePage(writer);
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(75, QStringLiteral("Path/File access error: ") + path);
        const double scale = writer.resolution() / 1440.0;
        ui::WorkProgress progress;
        progress.stage(QStringLiteral("Saving the pages"), pageCount());
        for (int page = 0; page < pageCount(); ++page) {
            if (page > 0)
                writer.newPage();
            paintPage(painter, page, scale, scale);
            progress.step(page + 1);
        }
        painter.end();
    }
    if (!file.commit())
        throw sys::writeFailure(file, path);
}

QImage Report::pageImage(int page, int dotsPerInch) const {
    // A picture of a page is a page as printed: numbered against every page.
    layOutAll(false);
    const double scale = dotsPerInch / 1440.0;
    QImage image(int(std::ceil(layout_.pageSize.width() * scale)), int(std::ceil(layout_.pageSize.height() * scale)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(int(dotsPerInch / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, scale, scale);
    return image;
}

}
