#include "PrintTestData.h"

#include "platform/report/LayoutFile.h"
#include "platform/report/Report.h"
#include "platform/system/ProgramFolder.h"
#include "printing/BuiltInLayouts.h"
#include "printing/PrintTableWriter.h"
#include "printing/frmCRViewer.h"
#include "support/ProgramFolderFixture.h"

#include <QDir>

// Every layout the program ships, drawn over sample rows into PNG files to be
// looked at; the checks here are only that each reads its rows and draws.
namespace {

report::RowSource sampleRows(int count, const std::function<void(QHash<QString, QVariant>&, int)>& fill) {
    report::RowSource rows(printing::printingColumns());
    for (int i = 1; i <= count; ++i) {
        QHash<QString, QVariant> row = {
            {QStringLiteral("c1"), QStringLiteral("Riverside Public School Library")},
            {QStringLiteral("c2"), QStringLiteral("12 Mill Road,")}, {QStringLiteral("c3"), QStringLiteral("Near Clock Tower,")},
            {QStringLiteral("c4"), QStringLiteral("Ashford")}, {QStringLiteral("c5"), QStringLiteral("0123 45678")},
            {QStringLiteral("c6"), QStringLiteral("98765 43210")}, {QStringLiteral("c7"), QStringLiteral("desk@riverside.test")},
        };
        fill(row, i);
        rows.addRow(row);
    }
    return rows;
}

void savePages(const report::Report& report, const QString& name) {
    for (int p = 0; p < std::min(report.pageCount(), 2); ++p)
        EXPECT_TRUE(report.pageImage(p, 110).save(pngFolder() + QStringLiteral("/%1-%2.png").arg(name).arg(p + 1)));
}

const char* kTitles[] = {"The Secret Garden", "A Brief History of Time", "Wings of Fire", "Malgudi Days",
                         "Gitanjali", "The Jungle Book", "Panchatantra Tales", "Discovery of India"};
const char* kNames[] = {"Asha Verma", "Rahul Singh", "Meera Iyer", "John O'Brien", "Fatima Khan", "Arjun Das"};

}

class ReportRenderTest : public ProgramFolderTest {};

TEST_F(ReportRenderTest, BuiltInLayoutsDrawTheirRows) {
    const auto registerRow = [](QHash<QString, QVariant>& r, int i) {
        r[QStringLiteral("T16")] = QStringLiteral("BOOKS ISSUE REGISTER FROM 01-03-2026 TO 31-03-2026");
        r[QStringLiteral("T1")] = QStringLiteral("%1-03-2026").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        r[QStringLiteral("T2")] = QString::number(i);
        r[QStringLiteral("T3")] = QString::number(100 + i);
        r[QStringLiteral("T4")] = QStringLiteral("A-%1").arg(2000 + i);
        r[QStringLiteral("T5")] = QString::fromLatin1(kNames[i % 6]);
        r[QStringLiteral("T6")] = QStringLiteral("X-%1").arg(i);
        r[QStringLiteral("T7")] = QString::fromLatin1(kTitles[i % 8]);
        r[QStringLiteral("T8")] = QStringLiteral("R. K. Narayan");
        r[QStringLiteral("T9")] = QStringLiteral("Fiction");
        r[QStringLiteral("T10")] = QStringLiteral("Penguin");
        r[QStringLiteral("T11")] = QStringLiteral("2nd");
        r[QStringLiteral("T12")] = QStringLiteral("2004");
        r[QStringLiteral("T13")] = QStringLiteral("%1-04-2026").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        r[QStringLiteral("T14")] = QStringLiteral("R%1").arg(i);
    };
    const auto ledgerRow = [](QHash<QString, QVariant>& r, int i) {
        r[QStringLiteral("T16")] = QStringLiteral(" Name : Asha Verma Roll No. 12 CLASS : VIII-B Card No. 104");
        r[QStringLiteral("N1")] = i;
        r[QStringLiteral("T1")] = QStringLiteral("Ruskin Bond");
        r[QStringLiteral("T2")] = QString::fromLatin1(kTitles[i % 8]);
        r[QStringLiteral("T3")] = QStringLiteral("A-%1").arg(2000 + i);
        r[QStringLiteral("N2")] = 150.5 + i;
        r[QStringLiteral("T4")] = QStringLiteral("02-03-2026");
        r[QStringLiteral("T5")] = i % 3 ? QStringLiteral("10-03-2026") : QStringLiteral("---");
        r[QStringLiteral("T6")] = i % 3 ? QStringLiteral("2") : QStringLiteral("---");
        r[QStringLiteral("T7")] = i % 3 ? QStringLiteral("4.00") : QStringLiteral("---");
        r[QStringLiteral("T8")] = i % 3 ? QStringLiteral("F-%1").arg(i) : QStringLiteral("---");
        r[QStringLiteral("T9")] = QStringLiteral("");
    };
    const auto bookRow = [](QHash<QString, QVariant>& r, int i) {
        r[QStringLiteral("N1")] = i;
        r[QStringLiteral("T1")] = QStringLiteral("A-%1").arg(2000 + i);
        r[QStringLiteral("T2")] = QString::fromLatin1(kTitles[i % 8]);
        r[QStringLiteral("T3")] = QStringLiteral("Rabindranath Tagore");
        r[QStringLiteral("T4")] = QStringLiteral("Poetry");
        r[QStringLiteral("T5")] = QStringLiteral("Macmillan");
        r[QStringLiteral("T6")] = QStringLiteral("1st");
        r[QStringLiteral("T7")] = QStringLiteral("1913");
        r[QStringLiteral("T8")] = QStringLiteral("%1").arg(100 + i * 7);
        r[QStringLiteral("T13")] = QStringLiteral("%1.00").arg(90 + i);
        r[QStringLiteral("T15")] = QStringLiteral("VIII");
        r[QStringLiteral("T21")] = QStringLiteral("BC%1").arg(5000 + i);
        r[QStringLiteral("T25")] = QStringLiteral("45");
        r[QStringLiteral("T26")] = QStringLiteral("5,310.00");
        r[QStringLiteral("T27")] = QStringLiteral("891.4 TAG");
    };
    struct Case { QString layout; std::function<void(QHash<QString, QVariant>&, int)> fill; };
    for (const Case& c : {Case{QStringLiteral("crtBookReceiptRegister"), registerRow},
                          Case{QStringLiteral("crtBookIssueRegister"), registerRow},
                          Case{QStringLiteral("crtFeesRegister"), ledgerRow},
                          Case{QStringLiteral("crtBooksList"), bookRow}}) {
        const report::Report report(printing::builtInLayout(c.layout), sampleRows(45, c.fill));
        EXPECT_GE(report.pageCount(), 1) << c.layout.toStdString();
        savePages(report, c.layout);
    }
}

TEST_F(ReportRenderTest, ShippedFilesDrawTheirRows) {
    QImage photo(120, 150, QImage::Format_RGB32);
    photo.fill(QColor(0x9b, 0xb7, 0xd4));
    ASSERT_TRUE(photo.save(file(QStringLiteral("asha.png"))));
    const QString photoPath = file(QStringLiteral("asha.png"));
    const auto slipRow = [](QHash<QString, QVariant>& r, int) {
        r[QStringLiteral("T1")] = QStringLiteral("104");
        r[QStringLiteral("T2")] = QStringLiteral("VIII-B");
        r[QStringLiteral("T3")] = QStringLiteral("12");
        r[QStringLiteral("T4")] = QStringLiteral("Asha Verma");
        r[QStringLiteral("T5")] = QStringLiteral("Suresh Verma");
        r[QStringLiteral("T10")] = QStringLiteral("98100 12345");
        r[QStringLiteral("T15")] = QStringLiteral("A-2031");
        r[QStringLiteral("T16")] = QStringLiteral("A Brief History of Time");
        r[QStringLiteral("T17")] = QStringLiteral("Stephen Hawking");
        r[QStringLiteral("T19")] = QStringLiteral("Bantam");
        r[QStringLiteral("T20")] = QStringLiteral("1st");
        r[QStringLiteral("T27")] = QStringLiteral("Science");
        r[QStringLiteral("T34")] = QStringLiteral("BC5031");
        r[QStringLiteral("T39")] = QStringLiteral("14");
        r[QStringLiteral("T40")] = QStringLiteral("2");
        r[QStringLiteral("T41")] = QStringLiteral("57");
        r[QStringLiteral("FromDate")] = QStringLiteral("2026-03-05");
        r[QStringLiteral("ToDate")] = QStringLiteral("2026-03-19");
    };
    const auto cardRow = [&](QHash<QString, QVariant>& r, int i) {
        r[QStringLiteral("T1")] = QString::number(100 + i);
        r[QStringLiteral("T2")] = QStringLiteral("VIII-B");
        r[QStringLiteral("T3")] = QString::number(10 + i);
        r[QStringLiteral("T4")] = QString::fromLatin1(kNames[i % 6]);
        r[QStringLiteral("T5")] = QStringLiteral("Suresh Verma");
        r[QStringLiteral("T6")] = QStringLiteral("14 Lake View Colony");
        r[QStringLiteral("T7")] = QStringLiteral("Ashford");
        r[QStringLiteral("T9")] = photoPath;
        r[QStringLiteral("T10")] = QStringLiteral("98100 12345");
        r[QStringLiteral("T13")] = QStringLiteral("2026-27");
        r[QStringLiteral("T14")] = QStringLiteral("%1.jpg").arg(100 + i);
        r[QStringLiteral("T15")] = QStringLiteral("31-03-2027");
    };
    const auto pendingRow = [](QHash<QString, QVariant>& r, int i) {
        r[QStringLiteral("T16")] = QStringLiteral("PENDING BOOKS LIST");
        r[QStringLiteral("T1")] = QStringLiteral("A-%1").arg(2000 + i);
        r[QStringLiteral("T2")] = QString::fromLatin1(kTitles[i % 8]);
        r[QStringLiteral("T3")] = QStringLiteral("Ruskin Bond");
        r[QStringLiteral("T4")] = QStringLiteral("Fiction");
        r[QStringLiteral("T5")] = QString::fromLatin1(kNames[i % 6]);
        r[QStringLiteral("T6")] = QString::number(100 + i);
        r[QStringLiteral("T7")] = QStringLiteral("02-03-2026");
    };
    struct Case { QString file; int rows; std::function<void(QHash<QString, QVariant>&, int)> fill; };
    for (const Case& c : {Case{QStringLiteral("IssueSlip.rpt"), 1, slipRow}, Case{QStringLiteral("IdentityCard.rpt"), 5, cardRow},
                          Case{QStringLiteral("Pending Books.rpt"), 30, pendingRow},
                          Case{QStringLiteral("Library Cards List.rpt"), 30, cardRow}}) {
        const report::Layout layout =
            report::readLayoutFile(sys::programFile(c.file), printing::printingColumns());
        report::Report report(layout, sampleRows(c.rows, c.fill));
        if (c.file == QLatin1String("IdentityCard.rpt")) {
            const report::Section section = *layout.section(QStringLiteral("D"));
            report.setSectionHook(QStringLiteral("D"), [section](const report::RowSource& rows, int row,
                                                                 report::PictureSet& pictures) {
                frmCRViewer::sect_Format(section, rows, row, pictures);
            });
        }
        EXPECT_GE(report.pageCount(), 1);
        savePages(report, QString(c.file).replace(QLatin1Char(' '), QLatin1Char('-')));
    }
}
