// Every workbook the project holds, and the shapes other writers leave in
// legacy files, read as LibreOffice reads them: none refused that LibreOffice
// opens, every cell the same value.
#include "WorkbookFiles.h"
#include "support/LegacyShapes.h"
#include "support/OfficeCells.h"

#include <QDir>

namespace {

// Gathers every .xls and .xlsx in the fixtures folder and the samples folder beside it, sorted by
// name within each folder. It then writes the legacy shapes built in memory into `dir` and adds
// their paths. The test reads all these paths once through LibreOffice and once through the
// project's reader, comparing the chosen sheet cell by cell.
QStringList corpus(const QTemporaryDir& dir) {
    QStringList paths;
    for (const QString& folder : {QStringLiteral(TOMEVALE_FIXTURES), QStringLiteral(TOMEVALE_FIXTURES "/../../samples")}) {
        const QDir d(folder);
        for (const QString& name : d.entryList({QStringLiteral("*.xls"), QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name))
            paths << d.filePath(name);
    }
    QList<std::pair<QString, QByteArray>> shapes = legacy::reportWriterWorkbooks();
    shapes << std::pair{QStringLiteral("kind-zero.xls"), legacy::kindZeroRecordsAmongRecords()}
           << std::pair{QStringLiteral("padded-cells.xls"), legacy::cellsPaddedPastTheirKind()};
    for (const auto& [name, bytes] : shapes)
        paths << writeFile(dir, name, bytes);
    return paths;
}

}

TEST(WorkbookCorpus, EveryWorkbookReadsAsLibreOfficeReadsIt) {
    if (!office::present())
        GTEST_SKIP() << "LibreOffice is missing (scripts/deps.sh installs libreoffice-calc-nogui)";
    QTemporaryDir dir;
    const QStringList paths = corpus(dir);
    // A floor of 12 fails the test if the fixture folders yield too few files, rather than letting
    // it pass with little compared.
    ASSERT_GE(paths.size(), 12);
    // The loop pairs `theirs[i]` with `paths[i]` by index, so the result must keep the order of
    // `paths`.
    const QList<QList<office::Table>> theirs = office::read(paths, dir.filePath(QStringLiteral("office")));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString name = QFileInfo(paths[i]).fileName();
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(theirs[i].isEmpty()) << "LibreOffice did not read it";
        wb::NamedSheet ours;
        try {
            ours = wb::readWantedSheet(paths[i], {});
        } catch (const AppError& e) {
            ADD_FAILURE() << "refused: " << e.description().toStdString();
            // One refused file is recorded and skipped, so the remaining workbooks are still
            // compared.
            continue;
        }
        // The project's reader picks one sheet, so LibreOffice's table is found by that sheet's
        // name.
        const auto table = std::find_if(theirs[i].cbegin(), theirs[i].cend(), [&](const office::Table& t) { return t.name == ours.name; });
        ASSERT_NE(table, theirs[i].cend()) << "LibreOffice holds no sheet " << ours.name.toStdString();
        // A sheet read with no cells must fail here.
        EXPECT_GT(ours.sheet.cellCount(), 0);
        const QStringList differ = office::differences(ours.sheet, *table);
        EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
    }
}
