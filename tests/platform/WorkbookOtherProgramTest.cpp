// A school opens an export in another spreadsheet program: every text and
// number the program wrote must show there as it went out. LibreOffice opens
// our workbook and writes what it holds as CSV, read back here.
#include "platform/system/AppError.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"
#include "support/AwkwardTexts.h"
#include "support/XlsxParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Converts `path` with LibreOffice to the kind `to` ("csv:...", "ods") in
// `folder`/out; the file written, or empty when none was.
QString convertedByLibreOffice(const QString& path, const QString& folder, const QString& to) {
    QProcess office;
    // A profile of its own: the person's (or another test's) LibreOffice is never touched.
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(folder + QStringLiteral("/profile")).toString(),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"), to, QStringLiteral("--outdir"),
                  folder + QStringLiteral("/out"), path});
    // Only a hung program takes this long; a loaded machine takes seconds.
    if (!office.waitForFinished(300000)) {
        office.kill();
        office.waitForFinished();
        return {};
    }
    const QString written = folder + QStringLiteral("/out/") + QFileInfo(path).completeBaseName() + QLatin1Char('.') +
                            to.section(QLatin1Char(':'), 0, 0);
    return QFile::exists(written) ? written : QString();
}

// The workbook at `path` as LibreOffice holds it: its first sheet as CSV
// (commas, double quotes, UTF-8), a list of cells a row; with `asShown`, each
// cell as the sheet shows it, its number format applied. Empty when it could
// not be written.
QList<QStringList> heldByLibreOffice(const QString& path, const QString& folder, bool asShown = false) {
    QFile csv(convertedByLibreOffice(path, folder, asShown ? QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true")
                                                           : QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76")));
    if (!csv.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(csv.readAll());
    QList<QStringList> rows{{}};
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted && c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
            cell += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char(',')) {
            rows.last() << cell;
            cell.clear();
        } else if (!quoted && c == QLatin1Char('\n')) {
            rows.last() << cell;
            cell.clear();
            rows << QStringList{};
        } else {
            cell += c;
        }
    }
    if (rows.last().isEmpty() && cell.isEmpty())
        rows.removeLast();
    return rows;
}

bool libreOfficeIsMissing() { return QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(); }

TEST(WorkbookOtherProgram, LibreOfficeShowsEveryValueAsItWentOut) {
    if (libreOfficeIsMissing())
        GTEST_SKIP() << "LibreOffice is missing (scripts/deps.sh installs libreoffice-calc-nogui)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    const QString emoji = QString::fromUtf8("😀");
    // Line breaks are left out: CSV has its own.
    const QStringList texts = awkwardTexts() + QStringList{
        QString(40000, QLatin1Char('r')),
        QStringLiteral("See _x0041_ ") + QString(40000, QLatin1Char('r')),
        QStringLiteral("Bell") + QChar(7) + QString(40000, QLatin1Char('r')),
        QString(32766, QLatin1Char('x')) + emoji,
    };
    {
        wb::WorkbookWriter writer(path);
        writer.setText(1, 1, QStringLiteral("Text"));
        writer.setText(1, 2, QStringLiteral("Number"));
        for (int i = 0; i < texts.size(); ++i) {
            writer.setText(i + 2, 1, texts[i]);
            writer.setValue(i + 2, 2, i % 2 ? QVariant(qint64(1234567890123456789)) : QVariant(2.5 + 10 * i));
        }
        writer.fitColumns();
        writer.save();
    }
    const QList<QStringList> theirs = heldByLibreOffice(path, dir.path());
    const wb::Sheet ours = wb::readActiveSheet(path);
    ASSERT_EQ(theirs.size(), ours.rowCount()) << "LibreOffice did not read the workbook";
    for (int row = 1; row <= ours.rowCount(); ++row)
        for (int column = 1; column <= 2; ++column) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(row).arg(column).toStdString());
            // Long texts by their length and ends: a failure shows what differs, not 32,767 characters.
            const QString a = ours.cell(row, column), b = theirs[row - 1].value(column - 1);
            EXPECT_EQ(b.size(), a.size());
            EXPECT_EQ(b.left(40), a.left(40));
            EXPECT_EQ(b.right(40), a.right(40));
            EXPECT_TRUE(a == b);
        }
}


// Numbers whose format pads them with zeros read as LibreOffice shows them,
// from a package written by hand and from the .xls LibreOffice saves of it.
TEST(WorkbookOtherProgram, LibreOfficeShowsNumbersPaddedWithZerosAsWeReadThem) {
    if (libreOfficeIsMissing())
        GTEST_SKIP() << "LibreOffice is missing (scripts/deps.sh installs libreoffice-calc-nogui)";
    QTemporaryDir dir;
    struct Case { const char* code; double value; };
    const Case cases[] = {{"00000", 123},   {"00000000000", 71234567}, {"000", 7},         {"00000000000", 9876543210},
                          {"00000", -42},   {"00000.00", 123.456},     {"00.##", 1.5},     {"#00", 5},
                          {"00000", 123.5}, {"[Red]000", 0}};
    std::string formats, styles = R"(<xf numFmtId="0"/>)", rows;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        formats += "<numFmt numFmtId=\"" + std::to_string(164 + i) + "\" formatCode=\"" + cases[i].code + "\"/>";
        styles += "<xf numFmtId=\"" + std::to_string(164 + i) + "\" applyNumberFormat=\"1\"/>";
        const std::string r = std::to_string(i + 1);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" s=\"" + std::to_string(i + 1) + "\"><v>" +
                QByteArray::number(cases[i].value, 'g', 17).toStdString() + "</v></c></row>";
    }
    const QString xlsx = dir.filePath(QStringLiteral("padded.xlsx"));
    ASSERT_TRUE(xlsxparts::write(xlsx, xlsxparts::forOtherPrograms(xlsxparts::oneSheet(
                                           rows, {}, "<numFmts>" + formats + "</numFmts><cellXfs>" + styles + "</cellXfs>"))));
    const QList<QStringList> theirs = heldByLibreOffice(xlsx, dir.path(), true);
    ASSERT_EQ(theirs.size(), int(std::size(cases))) << "LibreOffice did not read the workbook";
    const QString xls = convertedByLibreOffice(xlsx, dir.path(), QStringLiteral("xls"));
    ASSERT_FALSE(xls.isEmpty());
    for (const QString& path : {xlsx, xls}) {
        SCOPED_TRACE(path.toStdString());
        const wb::Sheet ours = wb::readActiveSheet(path);
        for (int i = 0; i < int(std::size(cases)); ++i)
            EXPECT_EQ(ours.cell(i + 1, 1), theirs[i].value(0)) << cases[i].code << " " << cases[i].value;
    }
}

// What LibreOffice saves by default (.ods) and as text (.csv) is refused
// saying what it is and what to save it as.
TEST(WorkbookOtherProgram, LibreOfficesOwnSpreadsheetAndItsTextAreRefusedSayingWhatToSaveThemAs) {
    if (libreOfficeIsMissing())
        GTEST_SKIP() << "LibreOffice is missing (scripts/deps.sh installs libreoffice-calc-nogui)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.xlsx"));
    {
        wb::WorkbookWriter writer(path);
        writer.setText(1, 1, QStringLiteral("Card No."));
        writer.setText(1, 2, QStringLiteral("Name"));
        writer.setNumber(2, 1, 7);
        writer.setText(2, 2, QStringLiteral("Asha"));
        writer.save();
    }
    const QString ods = convertedByLibreOffice(path, dir.path(), QStringLiteral("ods"));
    const QString csv = convertedByLibreOffice(path, dir.path(), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"));
    ASSERT_FALSE(ods.isEmpty());
    ASSERT_FALSE(csv.isEmpty());
    const std::pair<QString, const char*> cases[] = {
        {ods, "is an OpenDocument spreadsheet (.ods), as LibreOffice saves one, not an Excel workbook (.xlsx or .xls): open it in "
              "LibreOffice, save it with File, Save As as \"Excel 2007-365 (.xlsx)\" and import that file."},
        {csv, "is a text file (comma- or tab-separated values, such as .csv), not an Excel workbook"}};
    for (const auto& [file, says] : cases) {
        try {
            wb::readActiveSheet(file);
            ADD_FAILURE() << "no error for " << file.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), wb::NotAWorkbook);
            EXPECT_TRUE(e.description().contains(QFileInfo(file).fileName()));
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(says))) << e.description().toStdString();
        }
    }
}

}
