#pragma once

// The bare side of a printed report: the pages our viewer holds, recorded once,
// drawn again with QPdfWriter and QPainter (the same strings in the same fonts
// at the same places, each barcode drawn directly as bars from its code), and
// the rows read with one prepared statement.
#include "BenchSupport.h"
#include "PageRecorder.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/ScreenRegistry.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace bench {

// Code 39 as the standard gives it: nine elements a character, bar first,
// 'w' wide (three narrow) and 'n' narrow.
inline QString widths(QChar c) {
    static const char* const table[][2] = {
        {"0", "nnnwwnwnn"}, {"1", "wnnwnnnnw"}, {"2", "nnwwnnnnw"}, {"3", "wnwwnnnnn"}, {"4", "nnnwwnnnw"},
        {"5", "wnnwwnnnn"}, {"6", "nnwwwnnnn"}, {"7", "nnnwnnwnw"}, {"8", "wnnwnnwnn"}, {"9", "nnwwnnwnn"},
        {"A", "wnnnnwnnw"}, {"B", "nnwnnwnnw"}, {"C", "wnwnnwnnn"}, {"D", "nnnnwwnnw"}, {"E", "wnnnwwnnn"},
        {"F", "nnwnwwnnn"}, {"G", "nnnnnwwnw"}, {"H", "wnnnnwwnn"}, {"I", "nnwnnwwnn"}, {"J", "nnnnwwwnn"},
        {"K", "wnnnnnnww"}, {"L", "nnwnnnnww"}, {"M", "wnwnnnnwn"}, {"N", "nnnnwnnww"}, {"O", "wnnnwnnwn"},
        {"P", "nnwnwnnwn"}, {"Q", "nnnnnnwww"}, {"R", "wnnnnnwwn"}, {"S", "nnwnnnwwn"}, {"T", "nnnnwnwwn"},
        {"U", "wwnnnnnnw"}, {"V", "nwwnnnnnw"}, {"W", "wwwnnnnnn"}, {"X", "nwnnwnnnw"}, {"Y", "wwnnwnnnn"},
        {"Z", "nwwnwnnnn"}, {"-", "nwnnnnwnw"}, {".", "wwnnnnwnn"}, {" ", "nwwnnnwnn"}, {"*", "nwnnwnwnn"},
        {"$", "nwnwnwnnn"}, {"/", "nwnwnnnwn"}, {"+", "nwnnnwnwn"}, {"%", "nnnwnwnwn"}};
    for (const auto& entry : table)
        if (c == QLatin1Char(entry[0][0]))
            return QString::fromLatin1(entry[1]);
    return {};
}

// The symbol's bars over the top of `box` and its text below them, drawn directly.
inline void drawCode39(QPainter& painter, const QRectF& box, const QString& code, const QFont& font) {
    const QString framed = QLatin1Char('*') + code.toUpper() + QLatin1Char('*');
    // Each character: three wide and six narrow elements, and a narrow gap after it.
    const int modules = int(framed.size()) * (3 * 3 + 6 + 1);
    const double unit = box.width() / (modules + 1);
    const double barsHeight = box.height() * 0.7;
    double x = box.left() + unit;
    for (QChar c : framed) {
        const QString w = widths(c);
        for (int i = 0; i < w.size(); ++i) {
            const double width = (w[i] == QLatin1Char('w') ? 3 : 1) * unit;
            if (i % 2 == 0)
                painter.fillRect(QRectF(x, box.top(), width, barsHeight), Qt::black);
            x += width;
        }
        x += unit;
    }
    painter.setFont(font);
    painter.drawText(QRectF(box.left(), box.top() + barsHeight, box.width(), box.height() - barsHeight),
                     Qt::AlignHCenter | Qt::AlignVCenter, code.toUpper());
}

// The report in the workspace's front window.
inline const report::Report* shownReport(QMdiArea& area) {
    QMdiSubWindow* front = area.activeSubWindow();
    auto* preview = front && front->widget() ? front->widget()->findChild<report::ReportPreview*>() : nullptr;
    return preview ? preview->report() : nullptr;
}

inline void closeWindows(QMdiArea& area) {
    for (const char* shared : {"frmCRViewer", "frmReport"})
        ui::closeScreen(QLatin1String(shared));
    area.closeAllSubWindows();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &area && w->isVisible())
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::untilIdle();
}

struct Pages {
    QSizeF size;   // twips
    QList<QList<Drawn>> drawn;
};

// The pages our viewer holds, recorded in twips.
inline Pages record(const report::Report& report) {
    Pages pages{report.layout().pageSize, {}};
    RecordingDevice device(pages.size);
    QPainter painter(&device);
    for (int p = 0; p < report.pageCount(); ++p) {
        device.recorder.pages.append(QList<Drawn>());
        report.paintPage(painter, p, 1, 1);
    }
    painter.end();
    pages.drawn = device.recorder.pages;
    return pages;
}

// The bare program's PDF: the recorded strings, lines and boxes, each picture
// being the next code's barcode drawn directly.
inline void writeBare(const QString& path, const Pages& pages, const QStringList& codes) {
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(pages.size.width() / 1440.0, pages.size.height() / 1440.0),
                                               QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont codeFont(QStringLiteral("Liberation Sans"));
    codeFont.setPixelSize(120);
    const double scale = writer.resolution() / 1440.0;
    int image = 0;
    for (int p = 0; p < pages.drawn.size(); ++p) {
        if (p > 0)
            writer.newPage();
        painter.resetTransform();
        painter.scale(scale, scale);
        for (const Drawn& d : pages.drawn[p]) {
            switch (d.kind) {
            case Drawn::Text:
                painter.setPen(d.pen);
                painter.setFont(d.font);
                painter.drawText(d.at, d.text);
                break;
            case Drawn::Line:
                painter.setPen(d.pen);
                painter.drawLine(d.line);
                break;
            case Drawn::Rect:
                painter.setPen(d.pen);
                painter.setBrush(d.brush);
                painter.drawRect(d.rect);
                painter.setBrush(Qt::NoBrush);
                break;
            case Drawn::Image:
                if (image < codes.size())
                    drawCode39(painter, d.rect, codes[image++], codeFont);
                break;
            }
        }
    }
}

// One prepared statement, run once per key.
inline QVector<QVariantList> readRows(const QString& connection, const QString& sql, const QVariantList& keys) {
    QSqlQuery q(QSqlDatabase::database(connection));
    q.setForwardOnly(true);
    q.prepare(sql);
    QVector<QVariantList> rows;
    int columns = -1;
    for (const QVariant& key : keys) {
        q.addBindValue(key);
        q.exec();
        if (columns < 0)
            columns = q.record().count();   // the same columns for every key
        while (q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            rows << row;
        }
    }
    return rows;
}

}
