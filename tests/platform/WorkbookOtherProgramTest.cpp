// A school opens an export in another spreadsheet program: every text and
// number the program wrote must show there as it went out. LibreOffice opens
// our workbook and writes what it holds as CSV, read back here.
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"
#include "support/AwkwardTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The workbook at `path` as LibreOffice holds it: its first sheet as CSV
// (commas, double quotes, UTF-8), a list of cells a row. Empty when it could
// not be written.
QList<QStringList> heldByLibreOffice(const QString& path, const QString& folder) {
    QProcess office;
    // A profile of its own: the person's (or another test's) LibreOffice is never touched.
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(folder + QStringLiteral("/profile")).toString(),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                  QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                  folder + QStringLiteral("/csv"), path});
    // Only a hung program takes this long; a loaded machine takes seconds.
    if (!office.waitForFinished(300000)) {
        office.kill();
        office.waitForFinished();
        return {};
    }
    QFile csv(folder + QStringLiteral("/csv/") + QFileInfo(path).completeBaseName() + QStringLiteral(".csv"));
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

TEST(WorkbookOtherProgram, LibreOfficeShowsEveryValueAsItWentOut) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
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

}
