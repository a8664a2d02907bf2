#include "platform/report/LayoutFile.h"
#include "platform/report/PageView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/system/SafePath.h"
#include "support/BoxResponder.h"
#include "support/Errors.h"
#include "support/Find.h"
#include "support/IndianScripts.h"
#include "support/PdfText.h"
#include "support/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

using namespace report;

namespace {

// The text poppler finds in a PDF, one entry per page.
QStringList pdfPages(const QString& path) {
    QStringList pages = pdfText(path).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

Layout listOfRows(int rowHeight = 300) {
    Layout layout;
    layout.name = QStringLiteral("Rows");
    Section header;
    header.name = QStringLiteral("PH");
    header.kind = SectionKind::PageHeader;
    header.height = 600;
    header.objects << textObject(QStringLiteral("GREENFIELD LIBRARY {=T2}"), QRectF(0, 0, 8000, 400), 12, true);
    header.objects << lineObject(0, 500, 10000, 500);
    Section detail;
    detail.name = QStringLiteral("D");
    detail.height = rowHeight;
    detail.objects << textObject(QStringLiteral("{row}."), QRectF(0, 0, 600, rowHeight));
    detail.objects << fieldObject(QStringLiteral("T1"), QRectF(700, 0, 3000, rowHeight));
    detail.objects << fieldObject(QStringLiteral("FromDate"), QRectF(3800, 0, 1500, rowHeight), 9, false,
                                  Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("dd-MM-yyyy"));
    Section footer;
    footer.name = QStringLiteral("PF");
    footer.kind = SectionKind::PageFooter;
    footer.height = 300;
    footer.objects << textObject(QStringLiteral("Page {page} of {pages}"), QRectF(0, 0, 4000, 300));
    layout.sections << header << detail << footer;
    return layout;
}

RowSource rowsNamed(int count) {
    RowSource rows({QStringLiteral("T1"), QStringLiteral("t2"), QStringLiteral("FromDate")});
    for (int i = 1; i <= count; ++i)
        rows.addRow(QVariantList{QStringLiteral("Entry %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("REGISTER"),
                                 QStringLiteral("2026-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))});
    return rows;
}

}

TEST(Report, APdfOfSeveralPagesHoldsTheHeaderOnEachPageAndEveryRowInOrder) {
    QTemporaryDir dir;
    const Report report(listOfRows(), rowsNamed(70));
    ASSERT_GE(report.pageCount(), 2);
    const QString pdf = dir.filePath(QStringLiteral("rows.pdf"));
    report.writePdf(pdf);
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), report.pageCount());
    QString all;
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("GREENFIELD LIBRARY REGISTER"))) << "page " << p + 1;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size()))) << p + 1;
        all += pages[p];
    }
    qsizetype at = 0;
    for (int i = 1; i <= 70; ++i) {
        const qsizetype found = all.indexOf(QStringLiteral("Entry %1").arg(i, 3, 10, QLatin1Char('0')), at);
        ASSERT_GE(found, at) << "row " << i << " missing or out of order";
        at = found;
    }
    EXPECT_TRUE(all.contains(QStringLiteral("05-03-2026")));
}

namespace {

// Each word poppler finds on each page of a PDF, with its box in twips from
// the page's top left corner.
struct PlacedWord {
    QString text;
    QRectF box;
};
QList<QList<PlacedWord>> pdfWords(const QString& path) {
    static const QRegularExpression tag(QString::fromLatin1(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<QList<PlacedWord>> pages;
    const QString html = pdfText(path, QStringLiteral("-bbox"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            pages.append(QList<PlacedWord>());
            continue;
        }
        const auto twips = [&](int n) { return m.captured(n).toDouble() * 20; };
        if (!pages.isEmpty())
            pages.last().append({m.captured(5), QRectF(QPointF(twips(1), twips(2)), QPointF(twips(3), twips(4)))});
    }
    return pages;
}

// Every band has a height that divides the page: the first page holds the
// report header, the page header and 33 rows exactly down to the page footer,
// every other page the page header and 35 rows, and the report footer is as
// tall as a row.
constexpr double BandTop = 500, BandRow = 400, BandPageHead = 440, BandReportHead = 800;
constexpr double BandPageHeight = 15840, BandFooterTop = BandPageHeight - 500 - 400;

Layout everyBand() {
    Layout layout;
    layout.name = QStringLiteral("Bands");
    layout.pageSize = QSizeF(11906, BandPageHeight);
    layout.marginTop = BandTop;
    layout.marginBottom = 500;
    const auto section = [](const char* name, SectionKind kind, double height, ReportObject object) {
        Section s;
        s.name = QString::fromLatin1(name);
        s.kind = kind;
        s.height = height;
        s.objects << object;
        return s;
    };
    layout.sections << section("RH", SectionKind::ReportHeader, BandReportHead,
                               textObject(QStringLiteral("REPORTHEAD"), QRectF(0, 0, 6000, BandReportHead), 12, true))
                    << section("PH", SectionKind::PageHeader, BandPageHead,
                               textObject(QStringLiteral("PAGEHEAD"), QRectF(0, 0, 6000, BandPageHead)))
                    << section("D", SectionKind::Detail, BandRow, fieldObject(QStringLiteral("T1"), QRectF(0, 0, 3000, BandRow)))
                    << section("PF", SectionKind::PageFooter, 400, textObject(QStringLiteral("P{page}/{pages}"), QRectF(0, 0, 3000, 400)))
                    << section("RF", SectionKind::ReportFooter, BandRow,
                               textObject(QStringLiteral("END{rows}"), QRectF(0, 0, 3000, BandRow)));
    return layout;
}

}  // namespace

// A report of several pages draws each band where it belongs on every page:
// the report header on the first page alone, the page header on each, as many
// rows as fit exactly down to the page footer, the report footer after the
// last row where it has room above the page footer and on a page of its own
// where the last page is full, the page footer at the foot of every page.
TEST(Report, EveryBandStandsInItsPlaceOnEveryPageAndAFullLastPageSendsTheTotalsOn) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        int rows;
    };
    const Case cases[] = {{"the last page part full", 100},
                          {"the report footer fills the last page exactly", 102},
                          {"the last page full of rows", 103},
                          {"one page, full", 33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowSource rows({QStringLiteral("T1")});
        for (int i = 1; i <= c.rows; ++i)
            rows.addRow(QVariantList{QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'))});
        const Report report(everyBand(), rows);
        // The pages as the band heights make them: the rows of each, and where the totals go.
        struct Want {
            int first = 0, last = -1;   // 1-based rows, none when last < first
            bool totals = false;
        };
        QList<Want> want;
        for (int next = 1; next <= c.rows;) {
            const double top = BandTop + (want.isEmpty() ? BandReportHead : 0) + BandPageHead;
            const int fit = int((BandFooterTop - top) / BandRow);
            want.append({next, std::min(c.rows, next + fit - 1)});
            next = want.last().last + 1;
        }
        const double lastTop = BandTop + (want.size() == 1 ? BandReportHead : 0) + BandPageHead;
        if (lastTop + (want.last().last - want.last().first + 2) * BandRow <= BandFooterTop)
            want.last().totals = true;
        else
            want.append({c.rows + 1, c.rows, true});
        ASSERT_EQ(report.pageCount(), want.size());

        const QString pdf = dir.filePath(QStringLiteral("bands.pdf"));
        report.writePdf(pdf);
        const QList<QList<PlacedWord>> pages = pdfWords(pdf);
        ASSERT_EQ(pages.size(), want.size());
        for (int p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(testing::Message() << "page " << p + 1 << " of " << pages.size());
            // What each word should say and the band it must lie within, top to bottom.
            QList<std::tuple<QString, double, double>> bands;
            double y = BandTop;
            const auto add = [&](const QString& text, double height) {
                bands.append({text, y, y + height});
                y += height;
            };
            if (p == 0)
                add(QStringLiteral("REPORTHEAD"), BandReportHead);
            add(QStringLiteral("PAGEHEAD"), BandPageHead);
            for (int r = want[p].first; r <= want[p].last; ++r)
                add(QStringLiteral("R%1").arg(r, 3, 10, QLatin1Char('0')), BandRow);
            if (want[p].totals)
                add(QStringLiteral("END%1").arg(c.rows), BandRow);
            EXPECT_LE(y, BandFooterTop + 0.5) << "the bands reach into the page footer";
            y = BandFooterTop;
            add(QStringLiteral("P%1/%2").arg(p + 1).arg(pages.size()), 400);

            QStringList said, meant;
            for (const PlacedWord& w : pages[p])
                said << w.text;
            for (const auto& band : bands)
                meant << std::get<0>(band);
            EXPECT_EQ(said, meant);
            for (int i = 0; i < std::min(pages[p].size(), bands.size()); ++i) {
                const auto& [text, top, bottom] = bands[i];
                const QRectF& box = pages[p][i].box;
                EXPECT_TRUE(box.top() >= top - 1 && box.bottom() <= bottom + 1)
                    << text.toStdString() << " drawn from " << box.top() << " to " << box.bottom() << ", its band from "
                    << top << " to " << bottom;
            }
        }
        if (c.rows == 103)
            savePicture(report.pageImage(report.pageCount() - 1), QStringLiteral("report-totals-on-a-page-of-their-own"));
    }
}

TEST(Report, ALayoutFileDrawsAsTheSameLayoutInCode) {
    Layout layout = listOfRows();
    Section& detail = layout.sections[1];
    detail.objects << boxObject(QRectF(5400, 20, 800, 260)) << pictureObject(QStringLiteral("pic"), QRectF(6300, 0, 400, 280));
    detail.objects.last().keepAspect = false;
    detail.objects << fieldObject(QStringLiteral("T1"), QRectF(6800, 0, 1200, 280), 7, true, Qt::AlignRight | Qt::AlignVCenter);
    detail.objects.last().fill = QColor(Qt::yellow);
    detail.objects.last().italic = true;
    const Layout reread = parseLayout(layoutToText(layout), QStringLiteral("same.rpt"));
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    auto hook = [&](const RowSource&, int row, PictureSet& pictures) {
        if (row % 2 == 0)
            pictures.insert(QStringLiteral("pic"), dot);
    };
    Report fromCode(layout, rowsNamed(12));
    Report fromFile(reread, rowsNamed(12));
    fromCode.setSectionHook(QStringLiteral("D"), hook);
    fromFile.setSectionHook(QStringLiteral("D"), hook);
    const QImage a = fromCode.pageImage(0), b = fromFile.pageImage(0);
    ASSERT_FALSE(a.isNull());
    EXPECT_TRUE(a == b);
    // The hook's picture belongs to its row only: the odd rows show none.
    const double scale = 96.0 / 1440;
    auto redAt = [&](int row) {
        const int x = int((layout.marginLeft + 6500) * scale), y = int((layout.marginTop + 600 + row * 300 + 140) * scale);
        return a.pixelColor(x, y) == QColor(Qt::red);
    };
    EXPECT_TRUE(redAt(0));
    EXPECT_FALSE(redAt(1));
    EXPECT_TRUE(redAt(2));
}

TEST(Report, LabelSheetsPlaceRowsSideBySide) {
    Layout layout;
    Section labels;
    labels.name = QStringLiteral("D");
    labels.height = 1000;
    labels.across = 3;
    labels.acrossStep = 3000;
    labels.objects << fieldObject(QStringLiteral("T1"), QRectF(0, 0, 2800, 900));
    layout.sections << labels;
    const Report report(layout, rowsNamed(40));
    // 14 bands of three fit 16838 - 1440 twips once: 15 bands per page.
    EXPECT_EQ(report.pageCount(), 1);
    const Report more(layout, rowsNamed(46));
    EXPECT_EQ(more.pageCount(), 2);
}

TEST(Report, ValuesFormat) {
    struct Case { QVariant value; QString format; QString shown; };
    for (const Case& c : {Case{QVariant(), QStringLiteral("dd-MM-yyyy"), QString()},
                          Case{QStringLiteral("2026-03-05"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("05-03-2026")},
                          Case{QStringLiteral("2026-03-05 14:30:00"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("05-03-2026")},
                          Case{QDate(2025, 12, 31), QStringLiteral("dd-MM-yyyy"), QStringLiteral("31-12-2025")},
                          Case{QStringLiteral("not a date"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("not a date")},
                          Case{2.5, QStringLiteral("0.00"), QStringLiteral("2.50")},
                          Case{QStringLiteral("12"), QStringLiteral("0"), QStringLiteral("12")},
                          Case{1234567.891, QStringLiteral("#,##0.00"), QStringLiteral("1,234,567.89")},
                          Case{QStringLiteral("---"), QStringLiteral("0.00"), QStringLiteral("---")},
                          Case{7.0, QString(), QStringLiteral("7")},
                          Case{0.1, QString(), QStringLiteral("0.1")},
                          Case{QStringLiteral("O'Brien"), QString(), QStringLiteral("O'Brien")}}) {
        EXPECT_EQ(formatValue(c.value, c.format), c.shown) << c.value.toString().toStdString() << " " << c.format.toStdString();
    }
}

TEST(LayoutFile, AMissingFileIsError53NamingIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Gone.rpt"));
    try {
        readLayoutFile(path);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_TRUE(e.description().contains(path));
    }
}

TEST(LayoutFile, AMalformedFileNamesFileAndLine) {
    struct Case { const char* text; QString message; };
    const QStringList columns = {QStringLiteral("T1"), QStringLiteral("T2")};
    for (const Case& c : {
             Case{"{\n \"sections\": [\n  {\"kind\": \"detail\",\n   \"objects\": [{\"type\": \"field\", \"field\": \"T99\"}]}]}\n",
                  QStringLiteral("line 4: unknown column \"T99\"")},
             Case{"{\n \"sections\": [\n  {\"kind\": \"middle\"}]}\n", QStringLiteral("line 3: unknown section kind \"middle\"")},
             Case{"{\n \"sections\": [{\"kind\": \"detail\", \"objects\": [\n {\"type\": \"circle\"}]}]}",
                  QStringLiteral("line 3: unknown object type \"circle\"")},
             Case{"{\n \"sections\": [\n  {\"kind\": \"detail\",,}]}\n", QStringLiteral("line 3: ")},
             Case{"[1, 2]", QStringLiteral("line 1: the file does not hold one layout")}}) {
        try {
            parseLayout(QByteArray(c.text), QStringLiteral("Odd.rpt"), columns);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), BadLayoutFile);
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("Invalid report layout Odd.rpt, ") + c.message))
                << e.description().toStdString();
        }
    }
}

// A layout read before is not parsed again, but the file is: a library's edit
// shows at the next read even when the size and the second of writing stay the
// same, a file broken after a good read fails, and each read checks its own columns.
TEST(LayoutFile, AFileReadAgainShowsItsEditAtOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Edited.rpt"));
    auto write = [&](const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    };
    auto layoutWithField = [](const char* column) {
        return QByteArray("{\n \"name\": \"Edited\",\n \"sections\": [{\"kind\": \"detail\", \"height\": 300, \"objects\": "
                          "[{\"type\": \"field\", \"field\": \"") + column + "\", \"x\": 0, \"y\": 0, \"w\": 900, \"h\": 300}]}]}\n";
    };
    const QStringList columns = {QStringLiteral("T1"), QStringLiteral("T2")};
    write(layoutWithField("T1"));
    EXPECT_EQ(readLayoutFile(path, columns).sections.value(0).objects.value(0).field, QStringLiteral("T1"));
    write(layoutWithField("T2"));   // the same size, rewritten in place
    EXPECT_EQ(readLayoutFile(path, columns).sections.value(0).objects.value(0).field, QStringLiteral("T2"));
    EXPECT_EQ(errorNumberOf([&] { readLayoutFile(path, {QStringLiteral("T1")}); }), BadLayoutFile);
    write(QByteArray("{\n \"sections\": [\n  {\"kind\": \"middle\"}]}\n"));
    EXPECT_EQ(errorNumberOf([&] { readLayoutFile(path, columns); }), BadLayoutFile);
}

TEST(SafePath, NamesFromDataStayInsideTheirFolder) {
    struct Case { QString name; QString safe; bool inside; };
    for (const Case& c : {Case{QStringLiteral("12345.jpg"), QStringLiteral("12345.jpg"), true},
                          Case{QStringLiteral("../x"), QStringLiteral("___x"), false},
                          Case{QStringLiteral("a/b"), QStringLiteral("a_b"), false},
                          Case{QStringLiteral("..\\..\\boot.ini"), QStringLiteral("______boot.ini"), false},
                          Case{QStringLiteral(".."), QStringLiteral("__"), false},
                          Case{QString(), QStringLiteral("_"), false},
                          Case{QStringLiteral("tab\there"), QStringLiteral("tab_here"), false},
                          Case{QStringLiteral("AB-12 X.jpg"), QStringLiteral("AB-12 X.jpg"), true}}) {
        EXPECT_EQ(sys::safeFileName(c.name), c.safe) << c.name.toStdString();
        EXPECT_EQ(!sys::pathInside(QStringLiteral("/lib/Bar"), c.name).isEmpty(), c.inside) << c.name.toStdString();
        EXPECT_TRUE(sys::pathInside(QStringLiteral("/lib/Bar"), sys::safeFileName(c.name)).startsWith(QStringLiteral("/lib/Bar/")));
    }
}

TEST(ReportPreview, PagesZoomsPrintsAndSavesAPdf) {
    QTemporaryDir dir;
    BoxResponder responder;
    ReportPreview preview;
    preview.resize(900, 700);
    preview.show();
    EXPECT_EQ(preview.pageCount(), 0);
    preview.setReport(std::make_shared<Report>(listOfRows(), rowsNamed(120)));
    const int pages = preview.pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(preview.currentPage(), 1);
    mustFind<QPushButton>(&preview, QStringLiteral("cmdNextPage"))->click();
    EXPECT_EQ(preview.currentPage(), 2);
    mustFind<QPushButton>(&preview, QStringLiteral("cmdLastPage"))->click();
    EXPECT_EQ(preview.currentPage(), pages);
    mustFind<QPushButton>(&preview, QStringLiteral("cmdNextPage"))->click();
    EXPECT_EQ(preview.currentPage(), pages);
    mustFind<QPushButton>(&preview, QStringLiteral("cmdFirstPage"))->click();
    EXPECT_EQ(preview.currentPage(), 1);
    preview.setZoomPercent(115);
    mustFind<QPushButton>(&preview, QStringLiteral("cmdZoomIn"))->click();
    EXPECT_NEAR(preview.zoomPercent(), 143.75, 0.01);

    // The box proposes the report's title and today's date.
    sys::setClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 0)); });
    const QString saved = dir.filePath(QStringLiteral("saved"));
    responder.answerText(saved);
    mustFind<QPushButton>(&preview, QStringLiteral("cmdSavePdf"))->click();
    sys::setClockForTesting({});
    EXPECT_EQ(responder.last().fileName, QStringLiteral("Rows 14-12-2026.pdf"));
    EXPECT_EQ(pdfPages(saved + QStringLiteral(".pdf")).size(), pages);

    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    ReportPreview::setPrintChooserForTesting([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setFromTo(2, 3);
        return true;
    });
    mustFind<QPushButton>(&preview, QStringLiteral("cmdPrintReport"))->click();
    ReportPreview::setPrintChooserForTesting({});
    const QStringList printedPages = pdfPages(printed);
    ASSERT_EQ(printedPages.size(), 2);
    EXPECT_TRUE(printedPages[0].contains(QStringLiteral("Page 2 of")));
    EXPECT_TRUE(responder.boxes.size() == 1 && responder.boxes[0].kind == ui::BoxKind::SaveFile);
}

// A picture is decoded once while its file stays as it was, and read again
// once the file is replaced or rewritten.
TEST(Report, APictureIsReadAgainOnlyWhenItsFileChanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("4071.jpg"));
    auto save = [&](const QString& file, int width, const QColor& colour) {
        QImage image(width, 10, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(file, "BMP"));
    };
    save(path, 20, Qt::red);
    EXPECT_EQ(loadPicture(path).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(loadPicture(path).width(), 20);
    struct Change { const char* how; std::function<void()> change; QColor colour; int width; };
    const Change changes[] = {
        {"replaced by rename", [&] {
             save(dir.filePath(QStringLiteral("new.bmp")), 20, Qt::blue);
             ASSERT_EQ(std::rename(QFile::encodeName(dir.filePath(QStringLiteral("new.bmp"))).constData(),
                                   QFile::encodeName(path).constData()), 0);
         }, Qt::blue, 20},
        {"rewritten in place", [&] { save(path, 30, Qt::green); }, Qt::green, 30},
        // The same size within one step of the file clock: its time does not move.
        {"rewritten at the same size and time", [&] {
             struct stat before {};
             ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
             save(path, 30, Qt::yellow);
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
         }, Qt::yellow, 30},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.how);
        c.change();
        const QImage read = loadPicture(path);
        EXPECT_EQ(read.pixelColor(0, 0), c.colour);
        EXPECT_EQ(read.width(), c.width);
    }
    QFile::remove(path);
    EXPECT_TRUE(loadPicture(path).isNull());
}

namespace {

// Runs the event loop a few turns: a window opens, shows and activates.
void settlePreview() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// How often the first row of a report is drawn: once for each paint of its
// page's top.
std::shared_ptr<Report> countedReport(int rows, int& drawn) {
    auto report = std::make_shared<Report>(listOfRows(), rowsNamed(rows));
    report->setSectionHook(QStringLiteral("D"), [&drawn](const RowSource&, int row, PictureSet&) { drawn += row == 0; });
    return report;
}

// The lightness of the window's pixels along the row `y` of the page view,
// as runs of paper (true) and surround (false): [start, end) in pixels.
QList<std::pair<int, int>> paperRuns(const QImage& shot, int y) {
    QList<std::pair<int, int>> runs;
    for (int x = 0; x < shot.width(); ++x) {
        const bool paper = shot.pixelColor(x, y).lightness() > 250;
        if (paper && (runs.isEmpty() || runs.last().second != x))
            runs.append({x, x + 1});
        else if (paper)
            runs.last().second = x + 1;
    }
    return runs;
}

// A report of `rows` rows shown in a window of its own at the page's real size.
void showAtRealSize(ReportPreview& preview, int rows) {
    preview.resize(900, 700);
    preview.setReport(std::make_shared<Report>(listOfRows(), rowsNamed(rows)));
    preview.setZoomPercent(100);
    preview.show();
    settlePreview();
}

QImage shownPages(ReportPreview& preview) {
    return mustFind<PageView>(&preview, QStringLiteral("previewPages"))->viewport()->grab().toImage();
}

}

// Drawing a page is the slow part of a preview: each report set, whether the
// window shows already or not yet, or opens in the workspace, has its first
// page drawn once, and later ones not at all until they are scrolled to.
TEST(ReportPreview, EachReportShownIsDrawnOnceAndOnlyWhatTheWindowShows) {
    enum Where { ShownFirst, ShownAfter, InWorkspace };
    for (const Where where : {ShownFirst, ShownAfter, InWorkspace}) {
        SCOPED_TRACE(int(where));
        QMdiArea area;
        area.resize(1100, 800);
        auto* preview = new ReportPreview;
        preview->resize(900, 700);
        if (where == InWorkspace) {
            area.addSubWindow(new QWidget)->show();   // the screen that asked for the report
            area.show();
            settlePreview();
        } else if (where == ShownFirst) {
            preview->show();
            settlePreview();
        }
        const int rows[] = {120, 10, 60};
        int drawn[3] = {0, 0, 0};
        int lastRowDrawn = 0;
        for (int i = 0; i < 3; ++i) {
            if (i == 2)
                preview->setReport(nullptr);
            auto report = countedReport(rows[i], drawn[i]);
            if (i == 0)
                report->setSectionHook(QStringLiteral("D"), [&](const RowSource&, int row, PictureSet&) {
                    drawn[0] += row == 0;
                    lastRowDrawn += row == rows[0] - 1;
                });
            preview->setReport(report);
            if (where == InWorkspace && i == 0)
                area.addSubWindow(preview)->show();
            else
                preview->show();
            settlePreview();
            EXPECT_EQ(drawn[i], 1) << "report " << i;
            EXPECT_EQ(preview->currentPage(), 1);
        }
        EXPECT_EQ(drawn[0], 1);
        EXPECT_EQ(lastRowDrawn, 0);   // its last page was never shown
        if (where != InWorkspace)
            delete preview;
    }
}

// Once the window has opened its page shows on grey, for a report set before
// or after the window shows, at the zoom asked for from the page's top left
// corner, or whole.
TEST(ReportPreview, ThePageShowsAsPaperOnGreyOnceTheWindowHasOpened) {
    for (const bool shownFirst : {false, true}) {
        SCOPED_TRACE(shownFirst);
        ReportPreview preview;
        preview.resize(900, 700);
        if (shownFirst) {
            preview.show();
            settlePreview();
        }
        preview.setReport(std::make_shared<Report>(listOfRows(), rowsNamed(10)));
        preview.fitPage();
        preview.show();
        settlePreview();
        auto* pages = mustFind<PageView>(&preview, QStringLiteral("previewPages"));
        // The whole page: the middle is paper, the corner the grey around it,
        // and the paper's top and bottom edges both lie within the window;
        // also once the window has been made taller.
        const QSizeF paper = preview.report()->layout().pageSize * pages->logicalDpiY() / 1440.0;
        QImage shot;
        for (const int height : {700, 1100}) {
            preview.resize(900, height);
            settlePreview();
            shot = shownPages(preview);
            EXPECT_GT(shot.pixelColor(shot.width() / 2, shot.height() / 2).lightness(), 250);
            EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::gray));
            int paperRows = 0;
            for (int y = 0; y < shot.height(); ++y)
                paperRows += shot.pixelColor(shot.width() / 2, y).lightness() > 250;
            EXPECT_NEAR(paperRows / (paper.height() * preview.zoomPercent() / 100), 1.0, 0.03);
            EXPECT_LT(paperRows, shot.height());
            EXPECT_GT(paperRows, shot.height() * 0.8);
        }

        // At 115 the paper is 1.15 times its real width, its left edge a 25th of
        // its height from the window's: the page's top left corner shows.
        preview.setZoomPercent(115);
        settlePreview();
        shot = shownPages(preview);
        const auto runs = paperRuns(shot, 200);
        ASSERT_FALSE(runs.isEmpty());
        const double border = std::max(paper.width(), paper.height()) * 1.15 / 25;
        EXPECT_NEAR(runs.first().first, border, 1.5);
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, int(border) - 2), QColor(Qt::gray));
        EXPECT_GT(shot.pixelColor(shot.width() / 2, int(border) + 2).lightness(), 250);
        if (paper.width() * 1.15 + border < shot.width()) {
            EXPECT_NEAR(runs.first().second - runs.first().first, paper.width() * 1.15, 1.5);
        }
    }
}

// Scrolling by keys, wheel and the hand moves through the column of pages,
// and the label follows the page that fills the window.
TEST(ReportPreview, ScrollingMovesThroughThePagesAndTheLabelFollows) {
    ReportPreview preview;
    showAtRealSize(preview, 120);
    auto* pages = mustFind<PageView>(&preview, QStringLiteral("previewPages"));
    auto* label = mustFind<QLabel>(&preview, QStringLiteral("lblPage"));
    const QString last = QString::number(preview.pageCount());
    EXPECT_EQ(label->text(), QStringLiteral("Page 1 of ") + last);
    QScrollBar* bar = pages->verticalScrollBar();
    for (int i = 0; i < 40 && preview.currentPage() == 1; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(pages, &down);
    }
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(label->text(), QStringLiteral("Page 2 of ") + last);
    const int before = bar->value();
    QWheelEvent wheel(QPointF(100, 100), pages->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pages->viewport(), &wheel);
    EXPECT_GT(bar->value(), before);
    const int wheeled = bar->value();
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, pages->viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(pages->viewport(), &event);
    };
    mouse(QEvent::MouseButtonPress, {300, 400}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {300, 250}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {300, 250}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(bar->value(), wheeled + 150);
    mustFind<QPushButton>(&preview, QStringLiteral("cmdLastPage"))->click();
    EXPECT_EQ(label->text(), QStringLiteral("Page %1 of %1").arg(last));
    const int n = preview.pageCount();
    EXPECT_NEAR(bar->value(), double(bar->maximum() + bar->pageStep()) * (n - 1) / n, 1);
    // A zoom keeps the page, from its top.
    mustFind<QPushButton>(&preview, QStringLiteral("cmdPreviousPage"))->click();
    mustFind<QPushButton>(&preview, QStringLiteral("cmdZoomOut"))->click();
    EXPECT_EQ(preview.currentPage(), preview.pageCount() - 1);
    EXPECT_NEAR(preview.zoomPercent(), 80, 0.01);
}

// Each change of the page is announced once, by the buttons, by showPage
// whether the page is whole or not; a fit, a zoom or a resize that keeps the
// page announces nothing.
TEST(ReportPreview, EachChangeOfPageIsAnnouncedOnceAndOnlyThen) {
    ReportPreview preview;
    showAtRealSize(preview, 300);
    auto* pages = mustFind<PageView>(&preview, QStringLiteral("previewPages"));
    auto* label = mustFind<QLabel>(&preview, QStringLiteral("lblPage"));
    int announced = 0;
    QObject::connect(pages, &PageView::currentPageChanged, [&] { ++announced; });
    const int last = preview.pageCount();
    ASSERT_GE(last, 5);
    const auto expectAnnounced = [&](const std::function<void()>& action, int times, int page, const char* what) {
        SCOPED_TRACE(what);
        announced = 0;
        action();
        settlePreview();
        EXPECT_EQ(announced, times);
        EXPECT_EQ(preview.currentPage(), page);
        EXPECT_EQ(label->text(), QStringLiteral("Page %1 of %2").arg(page).arg(last));
    };
    const auto click = [&](const char* button) { mustFind<QPushButton>(&preview, QLatin1String(button))->click(); };
    expectAnnounced([&] { click("cmdNextPage"); }, 1, 2, "next");
    expectAnnounced([&] { preview.showPage(2); }, 0, 2, "the same page");
    expectAnnounced([&] { preview.setZoomPercent(80); }, 0, 2, "zoom");
    expectAnnounced([&] { click("cmdLastPage"); }, 1, last, "last, which cannot scroll to the top");
    expectAnnounced([&] { click("cmdLastPage"); }, 0, last, "last again");
    expectAnnounced([&] { click("cmdFirstPage"); }, 1, 1, "first");
    expectAnnounced([&] { click("cmdWholePage"); }, 0, 1, "whole page");
    expectAnnounced([&] { preview.resize(900, 900); }, 0, 1, "a resize of a whole page");
    expectAnnounced([&] { preview.showPage(3); }, 1, 3, "a whole page shown");
    expectAnnounced([&] { click("cmdNextPage"); }, 1, 4, "the next whole page");
    expectAnnounced([&] { click("cmdWholePage"); }, 0, 4, "whole page again");
}

// The label holds its whole text at every page of a long report, from the
// size the window opens at.
TEST(ReportPreview, ThePageLabelHoldsItsWholeTextOnEveryPage) {
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    auto* preview = new ReportPreview;
    preview->setReport(std::make_shared<Report>(listOfRows(12000), rowsNamed(1991)));
    preview->setZoomPercent(115);
    ASSERT_EQ(preview->pageCount(), 1991);
    area.addSubWindow(preview)->show();   // at the size the viewer asks for
    settlePreview();
    auto* label = mustFind<QLabel>(preview, QStringLiteral("lblPage"));
    for (const int page : {1, 9, 99, 999, 1111, 1991}) {
        preview->showPage(page);
        settlePreview();
        EXPECT_EQ(label->text(), QStringLiteral("Page %1 of 1991").arg(page));
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text())) << page;
        if (!qEnvironmentVariableIsEmpty("REPORT_TEST_PNG"))
            area.grab().save(QStringLiteral("%1/label-%2.png").arg(qEnvironmentVariable("REPORT_TEST_PNG")).arg(page));
    }
}

// A report whose drawing fails says so once, in the standard box after the
// painting, and the window goes on showing blank paper.
TEST(ReportPreview, AReportThatFailsToDrawSaysSoOnce) {
    BoxResponder responder;
    ReportPreview preview;
    preview.resize(900, 700);
    auto report = std::make_shared<Report>(listOfRows(), rowsNamed(10));
    report->setSectionHook(QStringLiteral("D"), [](const RowSource&, int, PictureSet&) {
        throw AppError(53, QStringLiteral("File not found"));
    });
    preview.setReport(report);
    preview.show();
    settlePreview();
    preview.setZoomPercent(150);
    settlePreview();
    const QImage shot = shownPages(preview);
    EXPECT_GT(shot.pixelColor(shot.width() / 2, shot.height() / 2).lightness(), 250);
    ASSERT_EQ(responder.boxes.size(), 1);
    EXPECT_TRUE(responder.last().text.contains(QStringLiteral("File not found")));
}

namespace {

QString pdfTextSqueezed(const QString& path) { return squeezed(pdfText(path, QStringLiteral("-raw"))); }

}

TEST(Report, AGrowingTextPrintsWholeAndPushesWhatLiesBelowIt) {
    QTemporaryDir dir;
    Layout layout = listOfRows();
    Section& detail = layout.sections[1];
    detail.objects[1].grow = true;   // T1
    detail.objects << lineObject(0, 300, 8000, 300, 10);
    const QString longTitle = QStringLiteral("The Extraordinary and Altogether Unabridged Adventures of Sir Bartholomew "
                                             "Fairweather Across the Seven Seas and Back Again Entry %1");
    RowSource rows({QStringLiteral("T1"), QStringLiteral("t2"), QStringLiteral("FromDate")});
    for (int i = 1; i <= 60; ++i)
        rows.addRow(QVariantList{longTitle.arg(i), QStringLiteral("REGISTER"), QStringLiteral("2026-03-05")});
    const Report grown(layout, rows);
    const Report plain(listOfRows(), rowsNamed(60));
    // Each row takes several lines, so the same count of rows needs more pages.
    EXPECT_GT(grown.pageCount(), plain.pageCount() + 1);
    const QString pdf = dir.filePath(QStringLiteral("grown.pdf"));
    grown.writePdf(pdf);
    const QString text = pdfTextSqueezed(pdf);
    for (int i = 1; i <= 60; ++i)
        EXPECT_TRUE(text.contains(squeezed(longTitle.arg(i)))) << "row " << i;
    EXPECT_FALSE(text.contains(QChar(0x2026)));
    // The rule under a row moves down with its grown cell: the row's band is
    // taller than the section, so the rule is found below the first line.
    const QImage page = grown.pageImage(0, 96);
    const double scale = 96.0 / 1440;
    const int x = int((layout.marginLeft + 7900) * scale);
    auto inked = [&](double twips) {
        const int y = int((layout.marginTop + 600 + twips) * scale);
        for (int dy = -1; dy <= 1; ++dy)
            if (page.pixelColor(x, y + dy).lightness() < 128)
                return true;
        return false;
    };
    EXPECT_FALSE(inked(300));
    bool below = false;
    for (double t = 400; t < 1400 && !below; t += 10)
        below = inked(t);
    EXPECT_TRUE(below);
}

// Most values are taken as one line without measuring them: a growing value
// still takes one line exactly when its measured width fits its place, for
// wide and narrow letters, pairs set closer together, accents, other scripts
// and a tab.
TEST(Report, AGrowingValueTakesOneLineExactlyWhenItsMeasuredWidthFits) {
    const QString texts[] = {QStringLiteral("Rahul Menon"), QStringLiteral("WWWWWWWWWW"), QStringLiteral("iiiiiiiiiiiiiiii"),
                             QStringLiteral("AVAVAVAV Tom Yo"), QStringLiteral("\u00c5ngstr\u00f6m M\u00fcller"),
                             QStringLiteral("\u03a9\u03bc\u03ad\u03b3\u03b1 \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"),
                             QStringLiteral("Class 12-A\tB")};
    // 80 rows of one line fill two pages; of two lines, three.
    auto pagesFor = [](const QString& text, double width) {
        Layout layout;
        Section detail;
        detail.name = QStringLiteral("D");
        detail.height = 300;
        detail.objects << fieldObject(QStringLiteral("T1"), QRectF(0, 0, width, 300));
        detail.objects.last().grow = true;
        layout.sections << detail;
        RowSource rows({QStringLiteral("T1")});
        for (int i = 0; i < 80; ++i)
            rows.addRow(QVariantList{text});
        return Report(layout, rows).pageCount();
    };
    const int oneLine = pagesFor(QStringLiteral("x"), 4000);
    ASSERT_EQ(oneLine, 2);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const double measured = textWidth(fieldObject(QStringLiteral("T1"), QRectF()), text);
        EXPECT_EQ(pagesFor(text, measured * 3), oneLine);
        EXPECT_EQ(pagesFor(text, measured + 0.4), oneLine);
        EXPECT_GT(pagesFor(text, measured - 20), oneLine);
    }
}

TEST(Report, AOneLineValueWiderThanItsPlaceIsDrawnSmallerNotCut) {
    QTemporaryDir dir;
    Layout layout = listOfRows();
    layout.sections[1].objects[1].rect.setWidth(900);   // T1, far too narrow
    RowSource rows({QStringLiteral("T1"), QStringLiteral("t2"), QStringLiteral("FromDate")});
    rows.addRow(QVariantList{QStringLiteral("ACCESSION-2026-000123456"), QStringLiteral("R"), QStringLiteral("2026-03-05")});
    const QString pdf = dir.filePath(QStringLiteral("narrow.pdf"));
    Report(layout, rows).writePdf(pdf);
    const QString text = pdfTextSqueezed(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("ACCESSION-2026-000123456"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0x2026)));
}

TEST(Report, ADetailRowWithNothingInItsFieldsIsNotPrintedUnlessTheSectionKeepsIt) {
    Layout layout;
    Section cards;
    cards.name = QStringLiteral("D");
    cards.height = 3800;    // four bands of two to a page
    cards.across = 2;
    cards.acrossStep = 5000;
    cards.objects << boxObject(QRectF(0, 0, 4800, 3600)) << textObject(QStringLiteral("LIBRARY CARD"), QRectF(0, 0, 4000, 300))
                  << fieldObject(QStringLiteral("T1"), QRectF(0, 400, 4000, 300))
                  << textObject(QStringLiteral("Class {=t2}"), QRectF(0, 800, 4000, 300));
    layout.sections << cards;
    RowSource rows({QStringLiteral("T1"), QStringLiteral("t2"), QStringLiteral("FromDate")});
    for (int i = 1; i <= 8; ++i)
        rows.addRow(QVariantList{QStringLiteral("Card %1").arg(i), QStringLiteral("VIII"), QVariant()});
    rows.addRow(QVariantList{QString(QLatin1String("")), QString(QLatin1String("")), QVariant()});   // the blank closing row
    EXPECT_EQ(Report(layout, rows).pageCount(), 1);
    layout.sections[0].keepEmpty = true;
    EXPECT_EQ(Report(layout, rows).pageCount(), 2);
    // A row with one value in it prints.
    layout.sections[0].keepEmpty = false;
    rows.addRow(QVariantList{QString(), QStringLiteral("IX"), QVariant()});
    EXPECT_EQ(Report(layout, rows).pageCount(), 2);
}

TEST(LayoutFile, MistakesAreNamedByTheLineOfTheKeyOrObjectAtFault) {
    // A valid layout, one key to a line, to be spoilt one way at a time.
    const QString good = QStringLiteral(
        "{\n"                                                     // 1
        "  \"name\": \"Slip\",\n"                                 // 2
        "  \"page\": {\"width\": 11906,\n"                        // 3
        "    \"height\": 8419, \"margins\": [720, 720, 720, 720]},\n"   // 4
        "  \"sections\": [\n"                                     // 5
        "    {\n"                                                 // 6
        "      \"kind\": \"detail\",\n"                           // 7
        "      \"height\": 300,\n"                                // 8
        "      \"objects\": [\n"                                  // 9
        "        {\"type\": \"line\", \"x1\": 0, \"y1\": 0, \"x2\": 100, \"y2\": 0},\n"   // 10
        "        {\n"                                             // 11
        "          \"type\": \"field\",\n"                        // 12
        "          \"field\": \"T1\",\n"                          // 13
        "          \"x\": 1500,\n"                                // 14
        "          \"y\": 0,\n"                                   // 15
        "          \"w\": 2000,\n"                                // 16
        "          \"h\": 300,\n"                                 // 17
        "          \"align\": \"left\",\n"                        // 18
        "          \"grow\": true\n"                              // 19
        "        }\n"                                             // 20
        "      ]\n"                                               // 21
        "    }\n"                                                 // 22
        "  ]\n"                                                   // 23
        "}\n");
    const QStringList columns = {QStringLiteral("T1"), QStringLiteral("T2")};
    const Layout read = parseLayout(good.toUtf8(), QStringLiteral("Slip.rpt"), columns);
    ASSERT_EQ(read.sections.size(), 1);
    EXPECT_TRUE(read.sections[0].objects[1].grow);

    struct Case { QString from, to; QString message; };
    for (const Case& c : {
             Case{QStringLiteral("\"height\": 300"), QStringLiteral("\"heigth\": 300"), QStringLiteral("line 8: unknown key \"heigth\"")},
             Case{QStringLiteral("\"x\": 1500"), QStringLiteral("\"x\": \"1500\""), QStringLiteral("line 14: \"x\" must be a number")},
             Case{QStringLiteral("\"w\": 2000"), QStringLiteral("\"w\": -2000"), QStringLiteral("line 16: \"w\" must be more than 0")},
             Case{QStringLiteral("\"h\": 300"), QStringLiteral("\"h\": 0"), QStringLiteral("line 17: \"h\" must be more than 0")},
             Case{QStringLiteral("\"left\""), QStringLiteral("\"middle\""),
                  QStringLiteral("line 18: \"align\" is not left, center or right: \"middle\"")},
             Case{QStringLiteral("\"width\": 11906"), QStringLiteral("\"width\": 0"), QStringLiteral("line 3: \"width\" must be more than 0")},
             Case{QStringLiteral("\"grow\": true"), QStringLiteral("\"grow\": \"yes\""),
                  QStringLiteral("line 19: \"grow\" must be true or false")},
             Case{QStringLiteral("\"x2\": 100"), QStringLiteral("\"x2\": 100, \"colour\": \"#000000\""),
                  QStringLiteral("line 10: unknown key \"colour\"")},
             Case{QStringLiteral("\"field\": \"T1\",\n"), QString(), QStringLiteral("line 11: a field object without \"field\"")},
             Case{QStringLiteral("\"type\": \"field\",\n"), QString(), QStringLiteral("line 11: an object without \"type\"")},
             Case{QStringLiteral("\"y\": 0,"), QStringLiteral("\"y\": 0, \"x\": 5,"), QStringLiteral("line 15: \"x\" is given twice")},
             Case{QStringLiteral("[720, 720, 720, 720]"), QStringLiteral("[720, 720, 720]"),
                  QStringLiteral("line 4: \"margins\" must be four numbers, none negative: left, top, right, bottom")},
             // A letter taller than the page: each slip took its place again and again, smaller each time.
             Case{QStringLiteral("\"grow\": true"), QStringLiteral("\"grow\": true, \"size\": 1000000"),
                  QStringLiteral("line 19: \"size\" must be at most 420.95, the page's height in points")}}) {
        QString text = good;
        ASSERT_TRUE(text.contains(c.from)) << c.from.toStdString();
        text.replace(c.from, c.to);
        try {
            parseLayout(text.toUtf8(), QStringLiteral("Slip.rpt"), columns);
            ADD_FAILURE() << "no error for " << c.to.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), BadLayoutFile);
            EXPECT_EQ(e.description(), QStringLiteral("Invalid report layout Slip.rpt, ") + c.message);
        }
    }
}

// Lists or objects nested deeper than any layout's are refused by the line
// where they pass the bound, before the text is parsed: the map of where each
// key stands once spelt out every level's whole path. Brackets inside a text
// are no nesting.
TEST(LayoutFile, NestingDeeperThanAnyLayoutIsRefusedByItsLine) {
    const QByteArray head = "{\n \"sections\": [\n";
    struct Case { QByteArray text; QString message; };
    for (const Case& c : {
             Case{head + QByteArray(40000, '['), QStringLiteral("line 3: the lists and objects nest deeper than 32 levels")},
             Case{head + QByteArray("{\"objects\": [\n").repeated(5000), QStringLiteral("line 18: the lists and objects nest deeper than 32 levels")}}) {
        try {
            parseLayout(c.text, QStringLiteral("Deep.rpt"));
            ADD_FAILURE() << "no error for " << c.message.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), BadLayoutFile);
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("Invalid report layout Deep.rpt, ") + c.message))
                << e.description().toStdString();
        }
    }
    const QByteArray brackets = "{\"sections\": [{\"kind\": \"detail\", \"height\": 300, \"objects\": [{\"type\": \"text\", "
                                "\"text\": \"" + QByteArray(100, '[') + QByteArray(100, '{') + "\", \"x\": 0, \"y\": 0, \"w\": 100, \"h\": 100}]}]}";
    EXPECT_EQ(parseLayout(brackets, QStringLiteral("Brackets.rpt")).sections[0].objects[0].text,
              QString(QString(100, u'[') + QString(100, u'{')));
}

namespace {

// The first and last pixel rows holding ink (darker than the rule under a
// row) in `image` between columns `left` and `right`, rows `top` and `bottom`.
struct InkRows {
    int top = -1, bottom = -1;
};
InkRows inkRows(const QImage& image, int left, int right, int top, int bottom) {
    InkRows ink;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(0, left); x < std::min(right, image.width()); ++x)
            if (qGray(image.pixel(x, y)) < 110) {
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
                break;
            }
    return ink;
}

}

// The preview keeps each page as a recorded picture and plays it back at its
// zoom. A title in an Indian script, drawn in a fallback font taller than the
// row's own, sits on the row's baseline there as it does on paper, above the
// row's rule.
TEST(Report, TextInEveryScriptSitsOnItsRowInThePreviewAsOnPaper) {
    QTemporaryDir dir;
    constexpr double rowHeight = 270;
    Layout layout;
    layout.name = QStringLiteral("Scripts");
    Section detail;
    detail.name = QStringLiteral("D");
    detail.height = rowHeight;
    const QRectF latin(0, 0, 2400, rowHeight), other(2600, 0, 4400, rowHeight);
    detail.objects << fieldObject(QStringLiteral("T1"), latin, 8) << fieldObject(QStringLiteral("T2"), other, 8);
    detail.objects[0].grow = detail.objects[1].grow = true;
    detail.objects << lineObject(0, rowHeight, 7000, rowHeight, 5);
    detail.objects.last().color = QColor(0xa0, 0xa0, 0xa0);
    // An empty row between two titles, so that the ink found about a row is its own.
    detail.keepEmpty = true;
    layout.sections << detail;
    RowSource rows({QStringLiteral("T1"), QStringLiteral("T2")});
    rows.addRow(QVariantList{QStringLiteral("HELLO 1940"), QStringLiteral("Thirukkural Vilakkam")});
    for (const ScriptTitle& t : indianScriptTitles()) {
        rows.addRow(QVariantList{QString(), QString()});
        rows.addRow(QVariantList{QStringLiteral("HELLO 1940"), t.title});
    }
    const Report report(layout, rows);

    constexpr int dpi = 300;
    const double scale = dpi / 1440.0;
    const QString pdf = dir.filePath(QStringLiteral("scripts.pdf"));
    report.writePdf(pdf);
    const QImage paper = pdfPageImage(pdf, dpi);
    ASSERT_FALSE(paper.isNull());
    // Recorded at the screen's resolution, as the preview's printer draws, and played back larger.
    QPicture recorded;
    {
        QPainter painter(&recorded);
        report.paintPage(painter, 0, 96 / 1440.0, 96 / 1440.0);
    }
    QImage preview(paper.size(), QImage::Format_RGB32);
    preview.fill(Qt::white);
    {
        QPainter painter(&preview);
        painter.scale(dpi / 96.0, dpi / 96.0);
        painter.drawPicture(0, 0, recorded);
    }
    savePicture(preview.copy(0, 0, preview.width() / 2, preview.height() / 3), QStringLiteral("scripts-preview"));
    savePicture(paper.copy(0, 0, paper.width() / 2, paper.height() / 3), QStringLiteral("scripts-paper"));
    const QImage drawn = report.pageImage(0, dpi);
    const struct {
        const char* device;
        const QImage& image;
    } devices[] = {{"paper", paper}, {"preview", preview}, {"image", drawn}};
    for (int row = 0; row < rows.count(); row += 2) {
        SCOPED_TRACE(rows.value(row, 1).toString().toStdString());
        const double top = layout.marginTop + row * rowHeight;
        const int rowTop = int(top * scale), rule = int((top + rowHeight) * scale);
        auto columnInk = [&](const QImage& image, const QRectF& place) {
            return inkRows(image, int((layout.marginLeft + place.left()) * scale),
                           int((layout.marginLeft + place.right()) * scale), rowTop - 20, rule + 20);
        };
        const InkRows latinOnPaper = columnInk(paper, latin), titleOnPaper = columnInk(paper, other);
        for (const auto& d : devices) {
            SCOPED_TRACE(d.device);
            const InkRows a = columnInk(d.image, latin), b = columnInk(d.image, other);
            ASSERT_GE(b.top, 0);
            // A tall script may touch the rule (as it does on paper), never cross it.
            EXPECT_GE(b.top, rowTop);
            EXPECT_LE(b.bottom, rule + 1);
            // Where paper has them, within a pixel or two.
            EXPECT_NEAR(a.bottom, latinOnPaper.bottom, 2);
            EXPECT_NEAR(b.top, titleOnPaper.top, 2);
            EXPECT_NEAR(b.bottom, titleOnPaper.bottom, 2);
        }
        if (row == 0) {   // Latin in both places: one baseline
            EXPECT_EQ(titleOnPaper.bottom, latinOnPaper.bottom);
        }
    }
}
