#include "platform/report/Report.h"

#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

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

bool isDateFormat(const QString& format) {
    for (QChar c : format)
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            return false;
    return format.contains(QLatin1Char('d')) || format.contains(QLatin1Char('M')) ||
           format.contains(QLatin1Char('y'));
}

QDateTime dateOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime d = QDateTime::fromString(text, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

QString plainText(const QVariant& value) {
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return value.toString();
}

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
    out.replace(QLatin1String("{pages}"), QString::number(pages));
    out.replace(QLatin1String("{row}"), row >= 0 ? QString::number(row + 1) : QString());
    out.replace(QLatin1String("{rows}"), QString::number(rows));
    return out;
}

void drawText(QPainter& painter, const ReportObject& o, const QString& text) {
    if (text.isEmpty() || o.rect.isEmpty())
        return;
    const QFont font = fontOf(o);
    painter.setFont(font);
    painter.setPen(o.color);
    if (o.wrap) {
        painter.drawText(o.rect, int(o.align) | Qt::TextWordWrap, text);
        return;
    }
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, o.rect.width());
    painter.drawText(o.rect, int(o.align) | Qt::TextSingleLine, shown);
}

void drawPicture(QPainter& painter, const ReportObject& o, const QImage& image) {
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
    // Barcodes must keep sharp module edges: never smooth them when scaling.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image);
}

}  // namespace

QString formatValue(const QVariant& value, const QString& format) {
    if (value.isNull() || !value.isValid())
        return {};
    if (format.isEmpty())
        return plainText(value);
    if (isDateFormat(format)) {
        const QDateTime d = dateOf(value);
        return d.isValid() ? d.toString(format) : value.toString();
    }
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok)
        return value.toString();
    const int point = int(format.indexOf(QLatin1Char('.')));
    const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
    if (format.contains(QLatin1Char(','))) {
        QLocale english(QLocale::English);
        return english.toString(number, 'f', decimals);
    }
    return QString::number(number, 'f', decimals);
}

QImage loadPicture(const QString& path) {
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QImage::fromData(file.readAll());
}

Report::Report(Layout layout, RowSource rows) : layout_(std::move(layout)), rows_(std::move(rows)) { paginate(); }

void Report::setSectionHook(const QString& section, SectionHook hook) { hooks_.insert(section, std::move(hook)); }

void Report::paginate() {
    pages_.clear();
    const Section* reportHeader = layout_.sectionOfKind(SectionKind::ReportHeader);
    const Section* pageHeader = layout_.sectionOfKind(SectionKind::PageHeader);
    const Section* detail = layout_.sectionOfKind(SectionKind::Detail);
    const Section* pageFooter = layout_.sectionOfKind(SectionKind::PageFooter);
    const Section* reportFooter = layout_.sectionOfKind(SectionKind::ReportFooter);

    const double top = layout_.marginTop;
    const double bottom = layout_.pageSize.height() - layout_.marginBottom;
    const double footerTop = bottom - (pageFooter ? pageFooter->height : 0);
    double y = top;
    bool detailOnPage = false;
    int printed = 0;
    auto nextRow = [&] { return rows_.count() == 0 ? -1 : std::min(printed, rows_.count() - 1); };

    auto startPage = [&] {
        pages_.append(Page{});
        y = top;
        detailOnPage = false;
        if (pages_.size() == 1 && reportHeader) {
            pages_.last().bands.append(Band{reportHeader, -1, nextRow(), layout_.marginLeft, y});
            y += reportHeader->height;
        }
        if (pageHeader) {
            pages_.last().bands.append(Band{pageHeader, -1, nextRow(), layout_.marginLeft, y});
            y += pageHeader->height;
        }
    };
    auto room = [&](double height) { return y + height <= footerTop + 0.5; };

    startPage();
    if (detail && detail->height > 0) {
        const int across = std::max(1, detail->across);
        for (int first = 0; first < rows_.count(); first += across) {
            // A band too tall for any page still gets a page of its own.
            if (!room(detail->height) && detailOnPage)
                startPage();
            detailOnPage = true;
            for (int k = 0; k < across && first + k < rows_.count(); ++k)
                pages_.last().bands.append(Band{detail, first + k, first + k, layout_.marginLeft + k * detail->acrossStep, y});
            printed = std::min(rows_.count(), first + across);
            y += detail->height;
        }
    }
    if (reportFooter) {
        if (!room(reportFooter->height))
            startPage();
        pages_.last().bands.append(Band{reportFooter, -1, rows_.count() - 1, layout_.marginLeft, y});
    }
    if (pageFooter)
        for (Page& page : pages_) {
            int last = -1;
            for (const Band& band : page.bands)
                last = std::max(last, band.row);
            page.bands.append(Band{pageFooter, -1, last, layout_.marginLeft, footerTop});
        }
}

void Report::paintBand(QPainter& painter, const Band& band, int page) const {
    PictureSet pictures;
    if (band.row >= 0) {
        const auto hook = hooks_.constFind(band.section->name);
        if (hook != hooks_.constEnd() && *hook)
            (*hook)(rows_, band.row, pictures);
    }
    painter.save();
    painter.translate(band.x, band.y);
    for (const ReportObject& o : band.section->objects) {
        switch (o.kind) {
        case ObjectKind::Text:
            drawText(painter, o, expand(o.text, page, pageCount(), band.row, rows_.count(), rows_, band.dataRow));
            break;
        case ObjectKind::Field:
            drawText(painter, o, formatValue(rows_.value(band.dataRow, o.field), o.format));
            break;
        case ObjectKind::Line:
            painter.setPen(QPen(o.color, o.penWidth));
            painter.drawLine(o.rect.topLeft(), o.rect.bottomRight());
            break;
        case ObjectKind::Box:
            painter.setPen(o.penWidth > 0 ? QPen(o.color, o.penWidth) : QPen(Qt::NoPen));
            painter.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(o.rect);
            painter.setBrush(Qt::NoBrush);
            break;
        case ObjectKind::Picture: {
            QImage image = pictures.value(o.name);
            if (image.isNull() && !o.file.isEmpty())
                image = loadPicture(sys::programFile(o.file));
            drawPicture(painter, o, image);
            break;
        }
        }
    }
    painter.restore();
}

void Report::paintPage(QPainter& painter, int page, double scaleX, double scaleY) const {
    if (page < 0 || page >= pages_.size())
        return;
    painter.save();
    painter.scale(scaleX, scaleY);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Band& band : pages_[page].bands)
        paintBand(painter, band, page);
    painter.restore();
}

void Report::preparePage(QPagedPaintDevice& device) const {
    const QPageSize size(QSizeF(layout_.pageSize.width() / 1440.0, layout_.pageSize.height() / 1440.0),
                         QPageSize::Inch, QString(), QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

void Report::print(QPrinter& printer) const {
    printer.setFullPage(true);
    preparePage(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(482, QStringLiteral("Printer error"));
    int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int to = printer.toPage() > 0 ? std::min(printer.toPage(), pageCount()) - 1 : pageCount() - 1;
    const double sx = printer.logicalDpiX() / 1440.0, sy = printer.logicalDpiY() / 1440.0;
    for (int page = from; page <= to; ++page) {
        if (page > from)
            printer.newPage();
        paintPage(painter, page, sx, sy);
    }
    painter.end();
}

void Report::writePdf(const QString& path) const {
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
        for (int page = 0; page < pageCount(); ++page) {
            if (page > 0)
                writer.newPage();
            paintPage(painter, page, scale, scale);
        }
        painter.end();
    }
    if (!file.commit())
        throw AppError(75, QStringLiteral("Path/File access error: ") + path);
}

QImage Report::pageImage(int page, int dotsPerInch) const {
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
